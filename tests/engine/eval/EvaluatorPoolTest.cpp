// The calling thread's pool of ten evaluators: nested borrowing, the eleventh get, releases
// out of order, what a reborrowed evaluator keeps, binding and the scope guard of callers.
#include "eval/EvaluatorPool.h"

#include <gtest/gtest.h>

#include <memory>

#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "problem/PDEData.h"
#include "support/FnThread.h"
#include "support/Raised.h"

namespace {

// The -1 is the argument the tests also give to get_evaluator, so the entries and top read here
// belong to the pool those calls borrow from.
EvaluatorPool& my_pool() { return *ThreadWorkspace::of_thread(-1).pool; }

// Releases a borrowed evaluator on every way out of a scope.
struct Borrowed {
  Evaluator* e;
  Borrowed() : e(Evaluator::get_evaluator(-1)) {}
  // Locals are destroyed in reverse order of construction, so nested guards release the last
  // borrowed evaluator first, the order release_evaluator demands.
  ~Borrowed() { Evaluator::release_evaluator(e); }
};

}  // namespace

TEST(EvaluatorPoolTest, TenNestedGetsTheEleventhRaises) {
  EvaluatorPool& pool = my_pool();
  // Tests on this thread share one pool, so each has to leave top at 0. One evaluator still
  // borrowed would shift every index checked below, since the first get from an empty pool hands
  // out entries[1].
  ASSERT_EQ(pool.top, 0);
  Evaluator* taken[11] = {};
  for (int i = 1; i <= 10; ++i) {
    taken[i] = Evaluator::get_evaluator(-1);
    EXPECT_EQ(taken[i], pool.entries[i].get());
  }
  EXPECT_EQ(raised([] { Evaluator::get_evaluator(-1); }), "Error: Too many Evaluators\n");
  EXPECT_EQ(pool.top, 10);
  for (int i = 10; i >= 1; --i) Evaluator::release_evaluator(taken[i]);
  EXPECT_EQ(pool.top, 0);
}

TEST(EvaluatorPoolTest, AnOutOfOrderReleaseIsRefused) {
  EvaluatorPool& pool = my_pool();
  Evaluator* a = Evaluator::get_evaluator(-1);
  Evaluator* b = Evaluator::get_evaluator(-1);
  std::string log;
  // With two borrowed, b is the top entry and a lies under it. The refusal leaves top at 2, so
  // both can still be released afterwards, b before a.
  EXPECT_EQ(raised([&] { Evaluator::release_evaluator(a); }, &log), "Error: Illegal Release of Evaluator\n");
  char line[160];
  snprintf(line, sizeof line, "POP_EV[2] release=%p top=%p\n", static_cast<void*>(a), static_cast<void*>(b));
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_NE(log.find("<-Evaluator::release_evaluator"), std::string::npos) << log;
  EXPECT_EQ(pool.top, 2);
  Evaluator::release_evaluator(b);
  Evaluator::release_evaluator(a);
  // On an empty pool the same error is raised and top stays at 0 instead of going negative.
  EXPECT_EQ(raised([&] { Evaluator::release_evaluator(a); }), "Error: Illegal Release of Evaluator\n");
  EXPECT_EQ(pool.top, 0);
}

TEST(EvaluatorPoolTest, AReborrowedEvaluatorKeepsItsBindings) {
  SolutionSet set;
  Evaluator* e = Evaluator::get_evaluator(-1);
  e->set_solution(&set, 2.5);
  e->cell->cell = 7;
  e->power_warnings = 4;
  Evaluator::release_evaluator(e);
  Evaluator* again = Evaluator::get_evaluator(-1);
  EXPECT_EQ(again, e);
  EXPECT_EQ(again->solution, &set);
  EXPECT_EQ(again->time, 2.5);
  EXPECT_EQ(again->cell->cell, 7);
  EXPECT_EQ(again->power_warnings, 0);
  // The evaluator goes back into the pool with its cell number as it stands, so the 7 is cleared
  // for later borrowers.
  again->cell->cell = 0;
  Evaluator::release_evaluator(again);
}

TEST(EvaluatorPoolTest, BindingTakesTheProblemsSolutionAndResetsTheTop) {
  auto problem = std::make_unique<PDEData>();
  SolutionSet uset;
  problem->current_solution = &uset;
  problem->current_time = 4;
  FnThread worker([&] {
    ThreadWorkspace& ws = ThreadWorkspace::of_thread(-1);
    // These two are deliberately left borrowed: top is 2 before the bind, so the 0 checked after
    // it comes from bind itself.
    Evaluator::get_evaluator(-1);
    Evaluator::get_evaluator(-1);
    ws.bind(&problem);
    EXPECT_EQ(ws.pool->top, 0);
    for (int i = 1; i <= EvaluatorPool::size; ++i) {
      Evaluator& e = *ws.pool->entries[i];
      EXPECT_EQ(e.pde(), problem.get());
      EXPECT_EQ(e.solution, &uset);
      EXPECT_EQ(e.time, 4);
      EXPECT_EQ(e.point, &e.cell->point);
      EXPECT_EQ(e.tangent_sign, 1.0);
    }
    // A new problem in the slot is seen without rebinding.
    problem = std::make_unique<PDEData>();
    EXPECT_EQ(ws.pool->entries[1]->pde(), problem.get());
  });
  ASSERT_EQ(worker.start(), 0);
  // The worker's lambda refers to problem and uset by reference, so the thread has to finish
  // before they go out of scope.
  worker.wait();
}

TEST(EvaluatorPoolTest, TheScopeGuardReleasesOnEveryPath) {
  EvaluatorPool& pool = my_pool();
  EXPECT_EQ(raised([] {
              Borrowed outer;
              Borrowed inner;
              throw RTException("failed inside", stop_exec);
            }),
            "failed inside");
  EXPECT_EQ(pool.top, 0);
}

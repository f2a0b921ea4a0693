// Scalar and vector evaluation of expression trees: the operators against known answers,
// domain errors with their texts, field leaves on every basis kind against interpolated
// polynomials, specials (IF, SUM, user functions, FUZZ), roots under signals and the error
// reports with their context.
#include "problem/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "eval/BasisPoint.h"
#include "eval/EvaluatorStore.h"
#include "eval/EvaluatorPool.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "problem/IDRecord.h"
#include "text/TextFile.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/EvalFixtures.h"
#include "support/ParameterDefine.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "symbolic/Formulas.h"

using namespace tb;
using namespace treeop;

namespace {

// A problem in its slot with an analysis record, and a bound evaluator.
struct Bench {
  // Members are built in this order: formulas needs the problem in slot, and ev is bound to the
  // address of slot itself. They are destroyed in reverse, so the evaluator goes before the
  // records and the problem it refers to.
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  Formulas formulas{slot.get()};
  // Adding at the end of a deque leaves references to its earlier elements valid, so records
  // handed out for one parameter survive the definition of the next.
  std::deque<IDRecord> symbols;
  Evaluator ev;
  Bench() {
    slot->formulas = &formulas;
    ev.bind(&slot);
  }
  ~Bench() { formulas.params.release(); }
  int define(const char* name, Tree* body, int kind = ParameterId) {
    return define_parameter(formulas, symbols, name, body, kind);
  }
  // Takes over the tree: Owned holds it for the one evaluation. A tree passed here or to error
  // must not be used again, so tests that evaluate the same tree several times keep their own
  // Owned and call ev directly.
  double value(Tree* t) {
    Owned o(t);
    return ev.eval(t);
  }
  std::string error(Tree* t) {
    Owned o(t);
    return raised([&] { ev.eval(t); });
  }
};

// What index means depends on the operator: it selects the smooth form of FUZZ, marks an IF for
// the discontinuity check, and gives the number of a function, a SUM variable or a common
// subexpression.
Tree* indexed(Tree* t, int index) {
  t->index = index;
  return t;
}

const double nan_value = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(EvaluatorTest, OperatorsGiveTheKnownAnswers) {
  Bench b;
  const double big = 9.999999933815813e36;
  struct Case {
    const char* what;
    std::function<Tree*()> tree;
    double want;
  } cases[] = {
      {"0/0", [] { return dvd(num(0), num(0)); }, 0},
      {"1/0", [] { return dvd(num(1), num(0)); }, big},
      {"-1/0", [] { return dvd(num(-1), num(0)); }, -big},
      {"1/-1e-310", [] { return dvd(num(1), num(-1e-310)); }, -big},
      {"-1/-1e-310", [] { return dvd(num(-1), num(-1e-310)); }, big},
      {"1e-10/1e-301", [] { return dvd(num(1e-10), num(1e-301)); }, 1e-10 / 1e-301},
      {"1e300/0.5", [] { return dvd(num(1e300), num(0.5)); }, 2e300},
      {"1e300/0", [] { return dvd(num(1e300), num(0)); }, std::numeric_limits<double>::max()},
      {"SIGN(0)", [] { return un(signop, num(0)); }, 1},
      {"USTEP(0)", [] { return un(ustepf, num(0)); }, 1},
      {"ROUND(-2.5)", [] { return un(treeop::round, num(-2.5)); }, -2},
      {"ROUND(-1.7)", [] { return un(treeop::round, num(-1.7)); }, -2},
      {"ROUND(2.5)", [] { return un(treeop::round, num(2.5)); }, 3},
      {"ASIN(1.000005)", [] { return un(asinop, num(1.000005)); }, M_PI / 2},
      {"EXP(-700)", [] { return un(expop, num(-700)); }, 0},
      {"LN(0)", [] { return un(logop, num(0)); }, std::log(1e-300)},
      {"LOG10(0)", [] { return un(log10op, num(0)); }, -300},
      {"COTH(1e-40)", [] { return un(cothhop, num(1e-40)); }, 0},
      {"SQRT(-4)", [] { return un(treeop::sqrt, num(-4)); }, -2},
      {"(-8)^3", [] { return bin(powerop, num(-8), num(3)); }, -512},
      {"0^2.5", [] { return bin(powerop, num(0), num(2.5)); }, 0},
      {"1<NaN", [] { return bin(ltnop, num(1), num(nan_value)); }, 0},
      {"1!=NaN", [] { return bin(neqop, num(1), num(nan_value)); }, 1},
      {"MIN(NaN,2)", [] { return bin(minop, num(nan_value), num(2)); }, 2},
      {"MAX(NaN,2)", [] { return bin(maxop, num(2), num(nan_value)); }, 2},
      {"URAMP(1,-1)", [] { return bin(urampf, num(1), num(-1)); }, 0.5},
      {"-1 OR 2", [] { return bin(logor, num(-1), num(2)); }, 1},
      {"-1 AND 2", [] { return bin(logand, num(-1), num(2)); }, 0},
      {"FUZZ(10)", [] { return indexed(un(fuzzop, num(10)), 1); }, 0.5},
      {"hard FUZZ(0.7)", [] { return un(fuzzop, num(0.7)); }, 0.5},
      {"hard FUZZ(-0.2)", [] { return un(fuzzop, num(-0.2)); }, -0.2},
      {"SWAGE below", [] { return tri(swageif, num(1), num(2), num(-0.6)); }, 1},
      {"SWAGE mid", [] { return tri(swageif, num(1), num(3), num(0.25)); }, 0.25 * 1 + 0.75 * 3},
  };
  // The comparison is exact, not within a tolerance. Each case stores a function that builds its
  // tree, because value uses the tree up.
  for (const Case& c : cases) EXPECT_EQ(b.value(c.tree()), c.want) << c.what;
  // With index 1 FUZZ approaches its limit gradually: about 0.408 at 1, 0.4999 at 9.9 and exactly
  // 0.5 at 10. The hard form, index 0, passes -0.2 through unchanged and cuts 0.7 off at 0.5.
  EXPECT_NEAR(b.value(indexed(un(fuzzop, num(1)), 1)), 0.40841776, 5e-9);
  EXPECT_NEAR(b.value(indexed(un(fuzzop, num(9.9)), 1)), 0.49989712, 5e-9);
  EXPECT_NEAR(1 / Evaluator::fuzz_scale(), 0.32503565815499336, 1e-16);
}

// The bounds have some slack: ASIN accepts 1.000005 in the test above as if it were 1, but refuses
// 1.0001 here. ROUND refuses 1e300 and NaN because neither has an integer value to convert to.
TEST(EvaluatorTest, DomainErrorsHaveTheirTexts) {
  Bench b;
  struct Case {
    std::function<Tree*()> tree;
    const char* message;
  } cases[] = {
      {[] { return un(asinop, num(1.0001)); }, "ASIN Argument Out of Range (1.0001)"},
      {[] { return un(acosop, num(-2)); }, "ACOS Argument Out of Range (-2)"},
      {[] { return un(expop, num(700)); }, "Argument of EXP is too large(700)\nMaximum allowed is 690.776"},
      {[] { return un(logop, num(-1)); }, "Log of negative number (-1)"},
      {[] { return un(log10op, num(-1)); }, "Log10 of negative number (-1)"},
      {[] { return un(recipop, num(0)); }, "Reciprocal of Zero"},
      {[] { return un(treeop::gamma, num(-1)); }, "Illegal Function Argument"},
      {[] { return bin(powerop, num(0), num(-1)); }, "Negative Power of Zero"},
      {[] { return un(treeop::round, num(1e300)); }, "Integer value out of range (1e+300)"},
      {[] { return un(treeop::round, num(nan_value)); }, "Integer value out of range (nan)"},
      {[] { return leaf(undef); }, "Expression Evaluator has encountered\nan ILLEGAL OPERATOR (undef)"},
  };
  for (const Case& c : cases) EXPECT_EQ(b.error(c.tree()), std::string("Error: ") + c.message + "\n");
  // The same 1/0 gave a large finite number while DIVTRAP was unset; setting it turns the division
  // into an error.
  b.slot->DIVTRAP = 1;
  EXPECT_EQ(b.error(dvd(num(1), num(0))), "Error: Divide by Zero\n");
}

TEST(EvaluatorTest, FractionalPowersOfNegativeNumbersFailOnTheSixth) {
  Bench b;
  Owned t(bin(powerop, num(-8), dvd(num(1), num(3))));
  std::string log;
  // The count is kept in the evaluator, so all six evaluations must go through b.ev. The first
  // five log the message and return 0, and the sixth raises it.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(raised([&] { EXPECT_EQ(b.ev.eval(t.t), 0); }, &log), "");
  EXPECT_NE(log.find("Fractional Power(0.333333) of Negative Number(-8)\n"), std::string::npos);
  EXPECT_EQ(raised([&] { b.ev.eval(t.t); }), "Error: Fractional Power(0.333333) of Negative Number(-8)\n");
  // A new use of the evaluator starts counting afresh.
  Evaluator* e = Evaluator::get_evaluator(-1);
  e->power_warnings = 9;
  Evaluator::release_evaluator(e);
  // With nothing else borrowed, the second get returns the same entry as e, which is why releasing
  // e below matches the top of the pool.
  EXPECT_EQ(Evaluator::get_evaluator(-1)->power_warnings, 0);
  Evaluator::release_evaluator(e);
}

TEST(EvaluatorTest, FieldLeavesReproduceInterpolatedPolynomials) {
  struct Case {
    int d, order, kind;
  } cases[] = {{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {2, 1, 4}, {2, 2, 5}, {2, 2, 6},
               {2, 3, 7}, {3, 1, 8}, {3, 2, 9}, {3, 3, 10}};
  // Indexed by dimension, so entry 0 is empty. The cells are shifted and skewed rather than unit
  // simplices, so a wrong mapping or a wrong derivative scale would show. Every x is positive,
  // which the second-derivative check relies on.
  const std::vector<DPoint3> cells[4] = {{},
                                         {{0.5, 0, 0}, {2, 0, 0}},
                                         {{0.1, 0.2, 0}, {1.3, 0.1, 0}, {0.4, 1.1, 0}},
                                         {{0.1, 0, 0.1}, {1.2, 0.1, 0}, {0.2, 0.9, 0.1}, {0.1, 0.2, 1.3}}};
  std::mt19937 rng(5);
  // Three draws of at most 0.3 leave at least 0.1 for the last reference coordinate, so each point
  // lies strictly inside the cell in every dimension.
  std::uniform_real_distribution<double> u(0.05, 0.3);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    OneCellElement c(k.d, k.order, cells[k.d], false, k.kind);
    Bench b;
    b.slot->variable_count = 1;
    const int order = k.kind == 6 ? 2 : k.order;  // tri9 spans the quadratics only
    // f = x^order + 0.5 y^order - z + 2 x y (the y and z terms only in their dimensions).
    auto f = [&](const DPoint3& p) {
      return std::pow(p.x, order) + 0.5 * std::pow(p.y, order) - p.z + (order >= 2 ? 2 * p.x * p.y : 0);
    };
    c.mesh.load_element(*b.ev.cell, 1);
    CellElement& e = *b.ev.cell;
    // With a single cell, the local coefficient numbers can serve directly as indices into
    // nodal[1].
    for (int i = 1; i <= e.ncof; ++i) e.ecofix[i] = i;
    DVector values(e.ncof);
    const BasisDescriptor& bd = basis_descriptor(k.kind);
    // The basis points are stored five doubles apart and counted from 1. The values of f there are
    // not yet coefficients; fit_all turns them into the coefficients that the field leaves
    // combine.
    for (int i = 1; i <= e.ncof; ++i) values[i] = f(e.map_point(bd.points + 5 * i));
    SolutionSet set(1, 0, false);
    set.nodal[1].copy(e.fit_all(values));
    b.ev.set_solution(&set, 0);
    Owned u0(var("u")), ux(tagged(var("u"), 1)), uxx(tagged(var("u"), 1, 1));
    Owned uxy(tagged(var("u"), 1, 2)), x(coord(1));
    for (int trial = 0; trial < 3; ++trial) {
      double l[5] = {0, u(rng), u(rng), u(rng), 0}, last = 1;
      for (int m = 1; m <= k.d; ++m) last -= l[m];
      for (int m = k.d + 1; m <= 4; ++m) l[m] = 0;
      // This must follow the loop that clears the unused entries, since that loop starts at k.d +
      // 1 and would wipe the value out. In 1D with l[1] = 0.2 the result is l[2] = 0.8 and zeros
      // after it.
      l[k.d + 1] = last;
      b.ev.point->set_reference(l);
      const DPoint3 p = b.ev.point->point;
      EXPECT_NEAR(b.ev.eval(u0.t), f(p), 1e-12);
      EXPECT_EQ(b.ev.eval(x.t), p.x);
      const double dfx = order * std::pow(p.x, order - 1) + (order >= 2 ? 2 * p.y : 0);
      EXPECT_NEAR(b.ev.eval(ux.t), dfx, 1e-10);
      // For order 1 the factor order - 1 is 0 and the power is 1/x, which is finite as x is
      // positive, so the expected value is 0. For order 3 it is 6x.
      EXPECT_NEAR(b.ev.eval(uxx.t), order * (order - 1) * std::pow(p.x, order - 2), 1e-9);
      if (k.d >= 2) {
        EXPECT_NEAR(b.ev.eval(uxy.t), order >= 2 ? 2 : 0, 1e-9);
      }
    }
    // A region where the variable is absent reads 0; without a located cell it is an error.
    b.slot->varactive.assign(2, {});
    b.slot->varactive[1] = {0, 0};
    EXPECT_EQ(b.ev.eval(u0.t), 0);
    // The variable is still absent at this point, so the error also shows that the missing
    // location is noticed before the absence is considered. A coordinate leaf needs no cell and
    // still evaluates.
    e.cell = 0;
    EXPECT_EQ(raised([&] { b.ev.eval(u0.t); }),
              "Error: A Scalar Evaluation has encountered\na Field value with no Location Specified\n");
    EXPECT_EQ(raised([&] { b.ev.eval(x.t); }), "");
  }
}

TEST(EvaluatorTest, GlobalsStagesAndTimeLeaves) {
  Bench b;
  // Global variables are numbered after the field variables. With two of those, leaf 3 reads
  // global_values[1] and leaf 4 reads global_values[2], while leaf 5 is past the end and gives 0.
  b.slot->variable_count = 2;
  b.slot->stage = 3;
  b.slot->dt_try = 0.25;
  // The step leaves come from these times: 0 is dt_try, 1 is 2 - 1.5 = 0.5, 2 is 1.5 - 1.25 =
  // 0.25, and 3 has no earlier time to use and gives 0. The time leaf, by contrast, reads the
  // evaluator's own 4.5 and not time_now.
  b.slot->time_now = 2, b.slot->time_prev = 1.5, b.slot->time_prev2 = 1.25;
  SolutionSet set(2, 2, true);
  set.global_values[1] = 7, set.global_values[2] = 8;
  set.global_rates[2] = -1;
  b.ev.set_solution(&set, 4.5);
  EXPECT_EQ(b.value(leaf(globalvar, 3)), 7);
  EXPECT_EQ(b.value(leaf(globalvar, 4)), 8);
  EXPECT_EQ(b.value(leaf(globaldot, 4)), -1);
  EXPECT_EQ(b.value(leaf(globalvar, 5)), 0);
  EXPECT_EQ(b.value(leaf(stageval)), 3);
  EXPECT_EQ(b.value(coord(6)), 4.5);
  EXPECT_EQ(b.value(leaf(deltat, 0)), 0.25);
  EXPECT_EQ(b.value(leaf(deltat, 1)), 0.5);
  EXPECT_EQ(b.value(leaf(deltat, 2)), 0.25);
  EXPECT_EQ(b.value(leaf(deltat, 3)), 0);
  // The three definitions must follow one another: stageparam steps from the first by stage - 1,
  // so stage 3 lands on s3 and gives 30. A plain param leaf ignores the stage.
  const int p1 = b.define("s1", num(10));
  b.define("s2", num(20));
  b.define("s3", num(30));
  EXPECT_EQ(b.value(leaf(stageparam, p1)), 30);
  EXPECT_EQ(b.value(leaf(param, p1)), 10);
}

TEST(EvaluatorTest, SumsCallsAndConditionals) {
  Bench b;
  // SUM(i, 1, 4, i*i) = 30; with lo > hi the body (a division error) is never evaluated.
  EXPECT_EQ(b.value(indexed(tri(sumop, num(1), num(4), mul(leaf(sumvar, 1), leaf(sumvar, 1))), 1)), 30);
  EXPECT_EQ(b.value(indexed(tri(sumop, num(5), num(4), un(recipop, num(0))), 1)), 0);
  // The upper bound is refused when it is converted to an integer, before any term is summed.
  EXPECT_EQ(b.error(indexed(tri(sumop, num(1), num(1e12), num(1)), 1)), "Error: Integer value out of range (1e+12)\n");

  // f(n) = IF n > 0 THEN f(n - 1) + 1 ELSE 0: ten nested calls work, eleven do not.
  const int f = b.define("f", nullptr, FunctionParameterId);
  auto call = [&](Tree* arg) { return indexed(bin(function, bin(argchain, arg, nullptr), nullptr), f); };
  // An argument leaf packs the function number and the argument position into one value, function
  // * 16 + position.
  Tree* n = leaf(fargop, f * 16 + 1);
  // The branches come first and the condition last. The condition gets a copy of n because the
  // original already sits in the call's argument, and a node owned by two parents would be freed
  // twice.
  Tree* body = tri(ifthen, add(call(sub(n, num(1))), num(1)), num(0), bin(gtrop, Tree::copy_tree(n), num(0)));
  b.formulas.params.define(f, 0, 0, body);
  // Calls run for n = 9 down to 0, ten in all, and each but the last adds 1. Starting from 10
  // would take eleven.
  EXPECT_EQ(b.value(call(num(9))), 9);
  EXPECT_EQ(b.ev.call_stack.length, 0);
  EXPECT_EQ(b.error(call(num(10))), "Error: Recursive Evaluation\n");
  // Emptied by hand after the failed recursion, so that the argument leaf below is read with no
  // call open.
  b.ev.call_stack.length = 0;
  // An argument with no call open is 0 and marks the evaluation.
  b.ev.unbound_argument = false;
  EXPECT_EQ(b.value(leaf(fargop, f * 16 + 1)), 0);
  EXPECT_TRUE(b.ev.unbound_argument);

  // A NaN condition counts as true; common subexpressions store and read back.
  EXPECT_EQ(b.value(tri(ifthen, num(1), num(2), num(nan_value))), 1);
  // The sum relies on its left operand being evaluated first: subdef stores 3 in slot 2 and
  // returns it, then subref reads it back, giving 6.
  EXPECT_EQ(b.value(add(indexed(un(subdef, num(3)), 2), indexed(leaf(subref), 2))), 6);
  EXPECT_EQ(b.error(indexed(leaf(subref), 9)), "Error: Illegal common subexpression reference\n");
}

TEST(EvaluatorTest, TheDiscontinuityPromptShowsOncePerRun) {
  Bench b;
  // The list of questions outlives a single test, so it is cleared before its size is checked.
  asked_questions().clear();
  Owned t(indexed(tri(ifthen, num(5), num(1), num(1)), 1));
  std::string log;
  EXPECT_EQ(raised([&] { EXPECT_EQ(b.ev.eval(t.t), 5); }, &log), "");
  ASSERT_EQ(asked_questions().size(), 1u);
  EXPECT_EQ(asked_questions()[0],
            "WARNING: A discontinuity has been detected in computing a Jacobian Matrix.\n"
            "This can cause instability or slow execution.\nValues 5::1\n\n\nContinue?\n");
  // Two things silence later prompts: the mark on this node is cleared, and the problem remembers
  // that it has reported. The next tree carries a fresh mark, so there it is the problem's flag
  // that keeps the prompt away.
  EXPECT_EQ(t->index, 0);
  EXPECT_EQ(b.slot->discontinuity_reported, 1);
  Owned again(indexed(tri(ifthen, num(5), num(1), num(0)), 1));
  EXPECT_EQ(b.ev.eval(again.t), 1);
  EXPECT_EQ(asked_questions().size(), 1u);
  // One test for both orders of the magnitudes; near-equal magnitudes never prompt.
  b.slot->discontinuity_reported = 0;
  // Magnitudes are compared, not signed values: 1.0005 and -1 differ by 2.0005 but are nearly
  // equal in size. As nothing is reported, the problem's flag stays 0 and the next tree can still
  // prompt.
  Owned close(indexed(tri(ifthen, num(1.0005), num(-1), num(1)), 1));
  EXPECT_EQ(b.ev.eval(close.t), 1.0005);
  EXPECT_EQ(asked_questions().size(), 1u);
  Owned smaller(indexed(tri(ifthen, num(1), num(5), num(1)), 1));
  EXPECT_EQ(b.ev.eval(smaller.t), 1);
  EXPECT_EQ(asked_questions().size(), 2u);
  // Quiet or batch: only logged.
  b.slot->discontinuity_reported = 0;
  b.slot->quiet = true;
  Owned third(indexed(tri(ifthen, num(-7), num(1), num(1)), 1));
  EXPECT_EQ(raised([&] { b.ev.eval(third.t); }, &log), "");
  EXPECT_EQ(asked_questions().size(), 2u);
  EXPECT_NE(log.find("Values -7::1\n"), std::string::npos) << log;
}

namespace {
// An evaluation that ends in a hardware fault.
struct FaultingEvaluator : Evaluator {
  double eval(const Tree* t) override {
    // raise delivers the signal to the calling thread before it returns, so the fault strikes
    // while eval_root is still on the stack. Other operators go on to the normal evaluation.
    if (t && t->op == treeop::undef) raise(SIGSEGV);
    return Evaluator::eval(t);
  }
};
}  // namespace

TEST(EvaluatorTest, ASignalInARootBecomesARunError) {
  FaultingEvaluator ev;
  Owned bad(leaf(undef)), good(add(num(1), num(2)));
  std::string log;
  try {
    LogCapture capture;
    ev.eval_root(bad.t);
    FAIL() << "no exception";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_exec);
    EXPECT_STREQ(e.message(), " Memory Protection Fault SIGNAL 11 Thread 0\n");
  }
  // The context has to be cleared on the failing way out too, or a later report would point to the
  // tree of this evaluation.
  EXPECT_EQ(ev.context, nullptr);
  EXPECT_EQ(ev.eval_root(good.t), 3);
  LogCapture capture;
  // A second fault is turned into an exception as well, so handling the first one must not leave
  // the signal blocked or its handler removed.
  EXPECT_THROW(ev.eval_root(bad.t), RTException);
  EXPECT_NE(capture.text().find("Error in Evaluator::eval_root:  Memory Protection Fault"), std::string::npos);
}

TEST(EvaluatorTest, ErrorsNameTheFailingNodeAndItsContext) {
  Bench b;
  // A user function whose body fails: the report carries the whole expression as context.
  const int g = b.define("g", un(recipop, num(0)), FunctionParameterId);
  // The node carries the name as well as the number g, since the report prints the call as g( 1).
  Tree* call = Tree::make(function, g, name("g"));
  call->left = bin(argchain, num(1), nullptr);
  Owned equation(add(coord(1), call));
  std::string log;
  // The exception holds just the short text. The log adds the failing node from inside the body of
  // g and then the whole root expression, which shows where the call came from.
  EXPECT_EQ(raised([&] { b.ev.eval_root(equation.t); }, &log), "Error: Reciprocal of Zero\n");
  EXPECT_NE(log.find("Reciprocal of Zero\nEVALUATING: 1/( 0)\nIN CONTEXT: x+(g( 1))\n"), std::string::npos) << log;
  EXPECT_NE(log.find("<-Evaluator::eval_root"), std::string::npos) << log;
  EXPECT_EQ(b.ev.context, nullptr);
  // A node with a script position gives a parse error there.
  TextFile file;
  Owned placed(un(recipop, num(0)));
  // Once the node has a file and a position, the same failure arrives as a category 100 error with
  // line and column, without the "Error: " prefix.
  placed->where.file = &file;
  placed->where.start_line = 12;
  placed->where.start_column = 3;
  EXPECT_EQ(raised([&] { b.ev.eval_root(placed.t); }), "category 100: Line 12 Col 3: Reciprocal of Zero");
}

TEST(EvaluatorTest, VectorsInEveryDimension) {
  for (int d = 1; d <= 3; ++d) {
    SCOPED_TRACE(d);
    const std::vector<DPoint3> cells[4] = {{},
                                           {{0, 0, 0}, {1, 0, 0}},
                                           {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                           {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    OneCellElement c(d, 1, cells[d]);
    Bench b;
    c.mesh.load_element(*b.ev.cell, 1);
    b.ev.point->at_centroid();
    auto vec = [](double x, double y, double z, int n = 3) {
      // Components beyond n stay null and nleaf records how many there are, so a shorter vector
      // has no child to evaluate in those places.
      Tree* v = tri(vector, num(x), n > 1 ? num(y) : nullptr, n > 2 ? num(z) : nullptr);
      v->valclass = Tree::Vector;
      v->nleaf = static_cast<uint8_t>(n);
      return v;
    };
    auto scalar_of = [](int op, Tree* a, Tree* r = nullptr) {
      Tree* n = bin(op, a, r);
      n->valclass = Tree::Scalar;
      return n;
    };
    DPoint3 out;
    Owned v(vec(3, 4, 12));
    EXPECT_EQ(b.ev.eval_vec(out, v.t), Tree::Vector);
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.z, 12);
    Owned s(num(2));
    // A scalar comes back in x with y set to 0, overwriting the vector left in out by the previous
    // call. The returned class tells the caller which of the two it received.
    EXPECT_EQ(b.ev.eval_vec(out, s.t), Tree::Scalar);
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.y, 0);
    // Lengths and dot products count as many components as the cell has dimensions, although
    // eval_vec above fills all three. For (3, 4, 12) that is 3 in 1D, sqrt(9 + 16) = 5 in 2D and
    // sqrt(25 + 144) = 13 in 3D.
    const double len[4] = {0, 3, 5, 13};
    EXPECT_EQ(b.value(scalar_of(vecleng, vec(3, 4, 12))), len[d]);
    EXPECT_EQ(b.value(scalar_of(vecleng2, vec(3, 4, 12))), len[d] * len[d]);
    const double dot[4] = {0, 3, 3 + 8, 3 + 8 + 36};
    EXPECT_EQ(b.value(scalar_of(vdot, vec(3, 4, 12), vec(1, 2, 3))), dot[d]);
    EXPECT_EQ(b.value(scalar_of(vxcomp, vec(3, 4, 12))), 3);
    if (d == 2) {
      EXPECT_EQ(b.value(scalar_of(vcross, vec(3, 4, 0), vec(1, 2, 0))), 3 * 2 - 4 * 1);
      EXPECT_EQ(b.error(scalar_of(vncomp, vec(1, 0, 0))), "Error: NORMAL must be Evaluated on a Boundary.\n");
      // Side 1 is the one opposite the first vertex, from (1, 0) to (0, 1), with unit normal (1,
      // 1)/sqrt(2); its product with (1, 1) is sqrt(2). Clearing normal_valid makes the evaluator
      // work the normal out for this side.
      b.ev.point->side = 1;
      b.ev.point->normal_valid = 0;
      EXPECT_NEAR(b.value(scalar_of(vncomp, vec(1, 1, 0))), std::sqrt(2.0), 1e-15);
      // The two-component vector node in a 2D cell gives its out-of-plane (third) child.
      Tree* three = vec(1, 2, 9);
      three->valclass = Tree::Vector;
      EXPECT_EQ(b.value(three), 9);
    }
    if (d == 3) {
      EXPECT_EQ(b.error(scalar_of(vncomp, vec(1, 0, 0))),
                "Error: NORMAL() has been called, but it is unclear\nwhat reference surface is intended.\n");
      EXPECT_EQ(b.error(scalar_of(vcross, vec(1, 0, 0), vec(0, 1, 0))),
                "Error: Expression Evaluator has encountered\nan ILLEGAL OPERATOR (vcross)\n");
      // Point minus point gives the coordinate differences and the node's class.
      Tree* pa = tri(pointval, num(1), num(2), num(3));
      Tree* pb = tri(pointval, num(0.5), num(1), num(4));
      pa->valclass = pb->valclass = Tree::Point;
      Owned diff(sub(pa, pb));
      diff->valclass = Tree::Point;
      EXPECT_EQ(b.ev.eval_vec(out, diff.t), Tree::Point);
      EXPECT_EQ(out.x, 0.5);
      EXPECT_EQ(out.z, -1);
    }
    // A vector with a non-scalar component is refused.
    Tree* inner = vec(1, 1, 1);
    Owned bad(tri(vector, inner, num(1), num(2)));
    bad->valclass = Tree::Vector;
    EXPECT_EQ(raised([&] { b.ev.eval_vec(out, bad.t); }), "Error: Vector requires scalar components\n");
    // A marked IF with equal branches passes; with different magnitudes it fails at the node.
    Owned same(indexed(tri(ifthen, vec(1, 0, 0), vec(0, 1, 0), num(0)), 1));
    same->valclass = Tree::Vector;
    EXPECT_EQ(b.ev.eval_vec(out, same.t), Tree::Vector);
    EXPECT_EQ(out.y, 1);
    // The check compares lengths, not directions: the two unit vectors above pass although they
    // point different ways, while lengths 2 and 1 fail. Unlike the scalar IF, which asks whether
    // to continue, this is an error at once.
    Owned differ(indexed(tri(ifthen, vec(2, 0, 0), vec(0, 1, 0), num(0)), 1));
    differ->valclass = Tree::Vector;
    EXPECT_EQ(raised([&] { b.ev.eval_vec(out, differ.t); }), "Error: Discontinuous conditional in Jacobian\n");
  }
}

namespace {
// A linear mesh whose loader numbers the coefficients by the vertices, as the computational
// mesh does for linear bases.
struct LinearMesh : TestMesh {
  using TestMesh::TestMesh;
  // Goes straight to CoreMesh's loader and then sets each coefficient index to the node number of
  // that vertex. A nodal array filled by node number therefore serves as the coefficients; the
  // bound on ecofix.length keeps the loop inside the array.
  void load_element(CellElement& e, int cell) override {
    CoreMesh::load_element(e, cell);
    for (int k = 1; k <= nvert && k <= e.ecofix.length; ++k) e.ecofix[k] = nodix(cell, k);
  }
};
}  // namespace

TEST(EvaluatorTest, PointFormsOfTheRootsAndEval) {
  LinearMesh m{nullptr};
  Basis::init_tables();
  fill_square(m, 4);
  m.resolve_nabors2();
  Bench b;
  b.slot->variable_count = 1;
  // u = x + 2y by its vertex values (the linear coefficients).
  SolutionSet set(1, 0, false);
  set.nodal[1].resize(m.nnodes, m.nnodes);
  // Because a linear basis reproduces x + 2y exactly, the checks below can compare with the
  // formula to rounding error.
  for (int n = 1; n <= m.nnodes; ++n) set.nodal[1][n] = m.pos[n].x + 2 * m.pos[n].y;
  b.ev.set_mesh(m);
  b.ev.set_solution(&set, 0);
  m.load_element(*b.ev.cell, 1);
  Owned u(var("u")), x(coord(1));
  // Located in the current cell: the field there; placed without locating: coordinates only.
  const DPoint3 inside = b.ev.cell->center();
  EXPECT_NEAR(b.ev.eval_root_p3(u.t, inside), inside.x + 2 * inside.y, 1e-14);
  EXPECT_EQ(b.ev.eval_root_p2(x.t, DPoint2{0.7, 0.1}), 0.7);
  EXPECT_EQ(b.ev.point->point.z, 0);
  // Starts as true so that the check for false proves the call writes the flag on success as well.
  bool failed = true;
  EXPECT_EQ(b.ev.eval_root_p2_flag(x.t, DPoint2{0.25, 0}, failed), 0.25);
  EXPECT_FALSE(failed);
  Owned bad(un(recipop, num(0)));
  // This form swallows the error: nothing is raised, the result is 0, and the flag is the caller's
  // sign that the 0 is not a real value.
  std::string message = raised([&] { EXPECT_EQ(b.ev.eval_root_p2_flag(bad.t, DPoint2{0, 0}, failed), 0); });
  EXPECT_EQ(message, "");
  EXPECT_TRUE(failed);
  // EVAL(u, (0.3, 0.6)) finds its cell with a second evaluator of the pool, released after.
  Tree* at = tri(pointval, num(0.3), num(0.6), num(0));
  at->valclass = Tree::Point;
  Tree* whole = bin(evalop, var("u"), at);
  // The top is noted beforehand and compared after both a successful and a failing EVAL, since an
  // evaluator left borrowed by either would make later releases fail.
  const int top = ThreadWorkspace::of_thread(-1).pool->top;
  EXPECT_NEAR(b.value(whole), 0.3 + 1.2, 1e-14);
  EXPECT_EQ(ThreadWorkspace::of_thread(-1).pool->top, top);
  EXPECT_EQ(b.error(bin(evalop, var("u"), num(1))), "Error: Coordinate Point Expected\n");
  EXPECT_EQ(ThreadWorkspace::of_thread(-1).pool->top, top);
  // JUMP without a neighbour point.
  std::string log;
  Owned j(leaf(treeop::jump, 1));
  // The exception gives the advice for the user, while the more specific line about the missing
  // pointer goes to the log alone.
  EXPECT_EQ(raised([&] { b.ev.eval(j.t); }, &log),
            "Error: Can't find JUMP Neighbor\nDid you mean to use a CONTACT boundary?\n");
  EXPECT_NE(log.find("Missing Neighbor Pointer In JUMPVAR.\n"), std::string::npos);
}

// MINIMIZE and MAXIMIZE through whole scripts: the record is marked as an optimisation with
// the open-ended stage count, the objective is kept unevaluated (negated for MAXIMIZE) and
// the statement's position is kept for the run's messages.
#include "script/PDEOptimizeActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/Tree.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"

namespace {

std::string script(const char* statement, const char* definitions = "p = 1") {
  return std::string("VARIABLES u\nDEFINITIONS ") + definitions +
         "\nEQUATIONS u: div(grad(u)) + p = 0\nBOUNDARIES\n"
         "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n" +
         statement + "\nEND\n";
}

TEST(PDEOptimizeActions, AnObjectiveMarksTheRecordAsAnOptimisation) {
  const struct {
    const char* statement;
    int maximise;
    const char* objective;  // the kept tree, negated for MAXIMIZE
  } cases[] = {
      {"MINIMIZE p*2 VS p(0, 2)", 0, "P* 2"},
      {"MAXIMIZE p*2 VS p(0, 2)", 1, "-(P* 2)"},
      {"  MAXIMIZE integral(u) VS p(0, 2)", 1, "-(Vintegral#1)"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ASSERT_EQ(s.run(script(c.statement)), "") << c.statement;
    const PDEData& p = s.problem;
    EXPECT_EQ(p.optimise, 1) << c.statement;
    EXPECT_EQ(p.maximise, c.maximise) << c.statement;
    EXPECT_EQ(p.stage_count, 268435455) << c.statement;
    ASSERT_EQ(p.objective.length, 1) << c.statement;
    ASSERT_NE(p.objective[1], nullptr) << c.statement;
    EXPECT_EQ(infix(p.objective[1]), c.objective) << c.statement;
    // The statement starts on line 6, at its keyword.
    EXPECT_EQ(p.objective_location.start_line, 6) << c.statement;
    EXPECT_EQ(p.objective_location.start_column, c.statement[0] == ' ' ? 3 : 1) << c.statement;
  }
}

TEST(PDEOptimizeActions, AScriptWithoutObjectiveIsNoOptimisation) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("")), "");
  EXPECT_EQ(s.problem.optimise, 0);
  EXPECT_EQ(s.problem.stage_count, 0);
  EXPECT_EQ(s.problem.objective.length, 0);
  EXPECT_EQ(s.problem.objective_location.file, nullptr);
}

// VERSUS names, defined or new, become the parameters the search varies: valued at their
// start, with open limits unless the four-value form gives them.
TEST(PDEOptimizeActions, VersusNamesAreParametersValuedAtTheirStart) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("MAXIMIZE integral(u) VERSUS p(1, 0.1), q(3, 0.5, -2, 4)")), "");
  PDEData& p = s.problem;
  IDRecord* rp = s.record("P");
  IDRecord* rq = s.record("Q");
  ASSERT_NE(rp, nullptr);
  ASSERT_NE(rq, nullptr);
  EXPECT_EQ(rp->kind, ParameterId);
  EXPECT_EQ(rq->kind, ParameterId);
  EXPECT_EQ(p.optimised_parameters, (std::vector<int>{rp->index, rq->index}));
  EXPECT_EQ(p.optimise_start, (std::vector<double>{1, 3}));
  EXPECT_EQ(p.optimise_step, (std::vector<double>{0.1, 0.5}));
  EXPECT_EQ(p.optimise_lower, (std::vector<double>{-1e300, -2}));
  EXPECT_EQ(p.optimise_upper, (std::vector<double>{1e300, 4}));
  EXPECT_EQ(p.limited_parameters, (std::vector<int>{1}));
  Formulas& f = s.data.formulas();
  EXPECT_EQ(f.params.entry(rp->index)->optimizer, 1);
  EXPECT_EQ(f.params.entry(rp->index)->global->val, 1);
  EXPECT_EQ(f.params.entry(rq->index)->global->val, 3);
  // The objective is kept negated; the names' values are constants the equations read.
  EXPECT_EQ(infix(p.objective[1]), "-(Vintegral#1)");
}

// On a later stage's reading the search is running: a name takes its current point and the
// lists stay as they were.
TEST(PDEOptimizeActions, ARunningSearchGivesTheCurrentPoint) {
  ScriptRun s;
  PDEData& p = s.problem;
  ASSERT_EQ(s.run(script("MINIMIZE integral(u) VERSUS p(1, 0.1, 0, 2)")), "");
  p.optimisation_running = 1;
  p.optimise_point[0] = 1.75;
  ScriptRun again;
  again.problem.optimisation_running = 1;
  again.problem.optimised_parameters = p.optimised_parameters;
  again.problem.optimise_point = p.optimise_point;
  again.problem.optimise_lower = p.optimise_lower;
  ASSERT_EQ(again.run(script("MINIMIZE integral(u) VERSUS p(1, 0.1, 0, 2)")), "");
  EXPECT_EQ(again.problem.optimised_parameters.size(), 1u);
  EXPECT_TRUE(again.problem.limited_parameters.empty());
  EXPECT_EQ(again.data.formulas().params.entry(again.record("P")->index)->global->val, 1.75);
}

TEST(PDEOptimizeActions, OnlyParametersCanBeVaried) {
  ScriptRun s;
  EXPECT_EQ(s.run(script("MINIMIZE integral(u) VERSUS u(1, 0.1)")),
            "category 100: Line 6 Col 29: Bad Identifier Class");
}

}  // namespace

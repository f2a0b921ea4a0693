// MINIMIZE and MAXIMIZE through whole scripts: the record is marked as an optimisation with
// the open-ended stage count, the objective is kept unevaluated (negated for MAXIMIZE) and
// the statement's position is kept for the run's messages.
#include "script/PDEOptimizeActions.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"

namespace {

std::string script(const char* statement) {
  return std::string("VARIABLES u\nDEFINITIONS p = 1\nEQUATIONS u: div(grad(u)) + p = 0\nBOUNDARIES\n"
                     "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n") +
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

}  // namespace

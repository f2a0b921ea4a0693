// REPEAT loops through whole scripts: the body read once per loop value (seen in the joints
// a path makes from the loop variable), steps, nesting, the scope of the loop variable and of
// the body's names, and the exact messages of broken loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/DomainRecords.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"

namespace {

// A region whose path starts at (0,0), steps to (10 + i, i) once per pass of the loop given
// by header (... ENDREPEAT), then to (0, 50) and closes.
std::string path_script(const std::string& header, const std::string& head = "") {
  return "VARIABLES u\n" + head + "BOUNDARIES\nREGION 1 START(0,0)\n" + header +
         "\n LINE TO (10 + i, i)\nENDREPEAT\nLINE TO (0, 50) TO CLOSE\nEND";
}

// The y coordinates of the joints between the start and the last point.
std::vector<double> pass_values(ScriptRun& s) {
  std::vector<double> out;
  const Domain& d = *s.problem.domain;
  for (int k = 2; k < d.joints->count; ++k) out.push_back((*d.joints)[k].position.y);
  return out;
}

TEST(PDERepeatActions, BodyIsReadOncePerLoopValue) {
  const struct {
    const char* header;
    std::vector<double> values;
  } cases[] = {
      {"REPEAT i = 1 TO 3", {1, 2, 3}},
      {"REPEAT i = 3 TO 1 BY -1", {3, 2, 1}},
      {"REPEAT i = 1 TO 3 BY -1", {1}},
      {"REPEAT i = 1 BY 2 TO 6", {1, 3, 5}},
      {"REPEAT i = 1 TO 5 BY 2", {1, 3, 5}},
      {"REPEAT i = 2*1 TO 2+1", {2, 3}},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ASSERT_EQ(s.run(path_script(c.header)), "") << c.header;
    EXPECT_EQ(pass_values(s), c.values) << c.header;
    EXPECT_EQ(s.problem.formulas->repeats.count(), 0) << c.header;
  }
}

TEST(PDERepeatActions, InexactStepStillReachesTheEnd) {
  ScriptRun s;
  ASSERT_EQ(s.run(path_script("REPEAT i = 0 TO 1 BY 0.1")), "");
  const std::vector<double> values = pass_values(s);
  ASSERT_EQ(values.size(), 11u);
  EXPECT_NEAR(values.back(), 1.0, 1e-12);
}

TEST(PDERepeatActions, NestedLoopsAndReuseOfTheName) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u\nBOUNDARIES\nREGION 1 START(0,0)\n"
                  "REPEAT i = 1 TO 2 REPEAT j = 1 TO 2 LINE TO (10*i + j, 10*i + j) ENDREPEAT "
                  "ENDREPEAT\n"
                  "REPEAT i = 7 TO 7 LINE TO (50, i) ENDREPEAT LINE TO (0, 60) TO CLOSE\nEND"),
            "");
  EXPECT_EQ(pass_values(s), (std::vector<double>{11, 12, 21, 22, 7}));
  // The loop variables went with their loops.
  EXPECT_EQ(s.record("I"), nullptr);
  EXPECT_EQ(s.record("J"), nullptr);
}

TEST(PDERepeatActions, NamesDefinedInTheBodyOutliveTheLoop) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u\nDEFINITIONS\nREPEAT i = 1 TO 1 k = 2*i ENDREPEAT\nm = k + 1\n"
                  "EQUATIONS u: div(grad(u)) = m\nBOUNDARIES\n"
                  "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE\nEND"),
            "");
  ASSERT_NE(s.record("K"), nullptr);
  EXPECT_EQ(s.record("K")->kind, ParameterId);
  ASSERT_NE(s.record("M"), nullptr);
  EXPECT_EQ(s.record("I"), nullptr);
}

TEST(PDERepeatActions, BrokenLoopsAreReportedAtTheirItem) {
  const struct {
    std::string script;
    const char* message;
  } cases[] = {
      {path_script("REPEAT i = 1 TO 5 BY 0"), "Line 4 Col 22: Loop Increment is ZERO"},
      {path_script("REPEAT i = 1 TO 1e9"),
       "Line 4 Col 17: A REPEAT loop may run at most 100000 passes"},
      {path_script("REPEAT j = 1 TO 1000 REPEAT i = 1 TO 1000"),
       "Line 4 Col 38: A REPEAT loop may run at most 100000 passes"},
      {path_script("REPEAT i = 1 TO 2 REPEAT i = 1 TO 2"),
       "Line 4 Col 26: Name has already been defined"},
      {path_script("REPEAT u = 1 TO 2"), "Line 4 Col 8: Name has already been defined"},
      {path_script("REPEAT i = 1 TO k", "DEFINITIONS k = x\n"),
       "Line 5 Col 17: A Constant value is required"},
      {"VARIABLES u\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) ENDREPEAT TO CLOSE\nEND",
       "Line 3 Col 35: ENDREPEAT has no matching REPEAT"},
      {"VARIABLES u\nDEFINITIONS\nREPEAT i = 1 TO 2 k = i ENDREPEAT\nBOUNDARIES\n"
       "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE\nEND",
       "Line 3 Col 19: Name has already been defined"},
      {"VARIABLES u\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE\n"
       "PLOTS\n  REPEAT i = 1 TO 2\n  CONTOUR(u)\nEND",
       "Line 5 Col 3: Unclosed REPEAT loop"},
  };
  // A long body read again and again exhausts the parse's budget.
  const std::string comment = "{" + std::string(5000, ' ') + "}";
  ScriptRun budget;
  budget.run(path_script("REPEAT j = 1 TO 3 REPEAT k = 1 TO 3000 " + comment + " ENDREPEAT ENDREPEAT"));
  EXPECT_EQ(budget.message,
            "category 100: Line 4 Col 5043: REPEAT loops may read at most 20000000 characters again");
  for (const auto& c : cases) {
    ScriptRun s;
    s.run(c.script);
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.script;
  }
}

}  // namespace

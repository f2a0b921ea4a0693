// DELAY in SELECT: the problem's stage delay in whole seconds, never below one.
#include "script/PDEDelayActions.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ParsedProblem.h"

namespace {

std::string script(const std::string& value) {
  return "TITLE 't'\nSELECT\n DELAY = " + value +
         "\nVARIABLES u\nEQUATIONS\n u: div(grad(u)) = 0\nBOUNDARIES\n REGION 1\n  START(0,0) LINE TO (1,0) TO "
         "(1,1) TO (0,1) TO CLOSE\nEND\n";
}

TEST(PDEDelayActions, DelayIsWholeSecondsAtLeastOne) {
  const struct {
    const char* value;
    // Fractions are cut off, not rounded (2.7 gives 2), then the value is held between 1 and the
    // largest 32-bit integer: 0.2 and -5 give 1, 1e30 gives 2147483647.
    int delay;
  } cases[] = {{"3", 3}, {"2.7", 2}, {"0.2", 1}, {"-5", 1}, {"1e30", 2147483647}, {"2*3", 6}};
  for (const auto& c : cases) {
    ParsedProblem pp(script(c.value));
    ASSERT_EQ(pp.message, "") << c.value;
    EXPECT_EQ(pp.p().DELAY, c.delay) << c.value;
  }
  ParsedProblem absent("TITLE 't'\nVARIABLES u\nEQUATIONS\n u: div(grad(u)) = 0\nBOUNDARIES\n REGION 1\n  START(0,0) "
                       "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n");
  // Without DELAY the value stays 0, which no written DELAY in the table yields.
  EXPECT_EQ(absent.p().DELAY, 0);
}

TEST(PDEDelayActions, DelayMustBeAValue) {
  // x is a coordinate, so it has no constant value to use as a delay.
  ParsedProblem pp(script("x"));
  EXPECT_NE(pp.message.find("Line 3 "), std::string::npos) << pp.message;
}

}  // namespace

// The end of an unconverged steady iteration: the run error names the iteration, the active
// set's variables, the error reached, the steps and the limit; a converged one passes.
#include <gtest/gtest.h>

#include <string>

#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "support/Raised.h"

TEST(IterationOutcomeTest, AnUnconvergedIterationEndsTheRunWithItsNumbers) {
  struct Case {
    CGSolve::Outcome outcome;
    bool nonlinear;
    std::vector<int> set;  // the active set's variables
    const char* message;
  };
  const Case cases[] = {
      {{false, 40, 1.5, 2e-6}, true, {1},
       "Newton iteration for U did not converge: Error= 1.500000 after 40 steps, limit 2e-06 (SELECT NEWTON sets "
       "the steps)"},
      {{false, 1, 0.25, 1e-5}, false, {2, 1},
       "Linear iteration for V, U did not converge: Error= 0.250000 after 1 step, limit 1e-05 (SELECT LINUPDATE "
       "sets the steps)"},
      {{true, 40, 1.5, 2e-6}, true, {1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PDEData p;
    p.variables.add(BString("U"), 1);
    p.variables.add(BString("V"), 1);
    for (int v : c.set) p.group_variables.push(v);
    EXPECT_EQ(raised([&] { CGSolve::check_outcome(p, c.outcome, c.nonlinear); }), c.message);
  }
}

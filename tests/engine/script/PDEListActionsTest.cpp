// Expression lists through EXPORT ONLY: the values in order, BY ... TO runs with their end
// value, and the refusals of empty and oversized runs.
#include "script/PDEListActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/Plot.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"

namespace {

// The head is 84 characters long, so a list starts at column 85; the columns in the messages below
// count from there.
constexpr const char head[] =
    "VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 BOUNDARIES PLOTS TABLE(u) EXPORT ONLY(";

// A run steps from its start and closes with the end value even when the step misses it: 1 BY 2 TO
// 6 gives 1, 3, 5 and then 6. An end that is hit, as in 1 BY 1 TO 5, is not repeated.
TEST(PDEListActions, ListsAndRuns) {
  struct Case {
    const char* list;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {"3, 1+1, 7", {3, 2, 7}},
      {"1 BY 2 TO 6", {1, 3, 5, 6}},
      {"1 BY 1 TO 5", {1, 2, 3, 4, 5}},
      {"1 BY 1 TO 1.5", {1, 1.5}},
      {"0, 10 BY -5 TO 0", {0, 10, 5, 0}},
  };
  for (const Case& c : cases) {
    ScriptRun s;
    ASSERT_EQ(s.run(std::string(head) + c.list + ") END"), "") << c.list;
    const DVector& v = (*s.problem.plot_list)[1]->plot_times;
    std::vector<double> got;
    for (int i = 1; i <= v.length; ++i) got.push_back(v[i]);
    // Exact comparison works because these values and steps have exact binary forms.
    EXPECT_EQ(got, c.values) << c.list;
  }
}

// A run that ends at or before its start is refused at its end value, column 95. A step of 1e-9
// would need a billion values, far over the limit.
TEST(PDEListActions, BadRuns) {
  struct Case {
    const char* list;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"5 BY 1 TO 1", "category 100: Line 1 Col 95: Empty List"},
      {"1 BY 1 TO 1", "category 100: Line 1 Col 95: Empty List"},
      {"0 BY 1e-9 TO 1", "category 100: Line 1 Col 98: A BY ... TO list may hold at most 100000 values"},
      {"0 BY u TO 1", "category 100: Line 1 Col 90: A Constant value is required"},
  };
  for (const Case& c : cases) {
    ScriptRun s;
    EXPECT_EQ(s.run(std::string(head) + c.list + ") END"), c.message) << c.list;
  }
}

}  // namespace

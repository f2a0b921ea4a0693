// The grid lines of the common surface table grid: the bounds refined to steps of at most
// 1.2 grid steps, table lines inserted inside the bounds once, and the thinning rule.
#include <gtest/gtest.h>

#include <vector>

#include "domain/SheetGridLines.h"

TEST(SheetGridLines, BoundsRefineTableLinesInsertAndCrowdedLinesThin) {
  const struct {
    const char* name;
    std::vector<double> table_lines;  // offered to the axis over [0, 1]
    double step;
    std::vector<double> expected;
  } cases[] = {
      // int(1 / 0.3) = 3 inner lines.
      {"no tables", {}, 0.25, {0, 0.25, 0.5, 0.75, 1}},
      // int(1 / 0.48) = 2 inner lines, evenly spaced.
      {"thirds", {}, 0.4, {0, 1.0 / 3, 2.0 / 3, 1}},
      // A gap below 1.2 steps is not split.
      {"wide step", {}, 0.9, {0, 1}},
      // Lines outside or on the bounds and repeats are not taken; 0.5 splits the axis.
      {"table lines", {0.5, -1, 0, 1, 0.5, 2}, 0.5, {0, 0.5, 1}},
      // 0.52 is dropped: the line after it, 0.55, lies within 0.1 x 1 of 0.5. 0.55 stays:
      // the last line lies beyond it.
      {"thinning", {0.5, 0.52, 0.55}, 1, {0, 0.5, 0.55, 1}},
  };
  for (const auto& c : cases) {
    std::vector<double> lines{0, 1};
    for (double x : c.table_lines) add_grid_line(lines, x, 0, 1);
    refine_grid_lines(lines, c.step);
    thin_grid_lines(lines, c.step);
    ASSERT_EQ(lines.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], c.expected[i], 1e-12) << c.name << " " << i;
  }
}

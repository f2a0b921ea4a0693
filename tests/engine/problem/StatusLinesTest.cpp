// The status lines: appends and replacements by line number, clearing from a line, and the
// font fit's line height with its growing fitted count.
#include "problem/StatusLines.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusLines, SetLineAppendsReplacesAndRefusesOtherNumbers) {
  StatusLines pad;
  EXPECT_EQ(pad.set_line(0, "Grid", "1"), 1);
  EXPECT_EQ(pad.set_line(0, "Nodes", nullptr), 2) << "a null text appends an empty one";
  EXPECT_EQ(pad.value(2), "");
  EXPECT_EQ(pad.set_line(0, "Cells", "7"), 3);
  pad.changed = false;
  EXPECT_EQ(pad.set_line(5, "X", "Y"), 0);
  EXPECT_EQ(pad.set_line(-1, "X", "Y"), 0);
  EXPECT_FALSE(pad.changed) << "a refused line leaves the pad unmarked";
  EXPECT_EQ(pad.set_line(2, nullptr, "41"), 2);
  EXPECT_EQ(pad.label(2), "Nodes") << "a null label keeps the label";
  EXPECT_EQ(pad.value(2), "41");
  EXPECT_TRUE(pad.changed);
  // A null text on an existing line keeps its value, whereas on an append it becomes an empty one.
  EXPECT_EQ(pad.set_line(1, "Stage", nullptr), 1);
  EXPECT_EQ(pad.label(1), "Stage");
  EXPECT_EQ(pad.value(1), "1");
}

TEST(StatusLines, ClearingFromALine) {
  struct Case {
    int from, lines_left;
    bool marked;
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, true}, Case{2, 1, true}, Case{3, 2, true}, Case{4, 3, false},
                        Case{7, 3, false}}) {
    StatusLines pad;
    for (const char* label : {"a", "b", "c"}) pad.set_line(0, label, "v");
    pad.changed = false;
    pad.clear_lines(c.from);
    EXPECT_EQ(pad.count(), c.lines_left) << "from " << c.from;
    EXPECT_EQ(pad.changed.load(), c.marked) << "from " << c.from;
  }
}

TEST(StatusLines, LineHeightFitsTheLinesHeldAtMost) {
  struct Case {
    int lines, client_height, height;
  };
  // (h - 10) / (max(10, min(18, lines)) + 1), clamped to 4..18.
  for (const Case& c : {Case{3, 220, 18}, Case{18, 220, 11}, Case{25, 220, 11}, Case{12, 150, 10},
                        Case{18, 40, 4}, Case{0, 5, 4}}) {
    StatusLines pad;
    for (int i = 0; i < c.lines; ++i) pad.set_line(0, "l", "v");
    EXPECT_EQ(pad.fit(c.client_height), c.height) << c.lines << " lines in " << c.client_height;
  }
  StatusLines pad;
  EXPECT_EQ(pad.fitted(), 10);
  for (int i = 0; i < 14; ++i) pad.set_line(0, "l", "v");
  EXPECT_EQ(pad.fit(220), 210 / 15);
  pad.clear_lines(1);
  // A recount after clearing would give 210 / 11, clamped to 18, so 14 shows the old count is
  // still used.
  EXPECT_EQ(pad.fit(220), 210 / 15) << "the fitted count never shrinks";
  EXPECT_EQ(pad.fitted(), 14);
}

}  // namespace

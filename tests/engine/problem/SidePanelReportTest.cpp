// The side panel's report forms as the stub keeps them: labels and values, the integer,
// integer-pair and real texts (seven significant characters after a sign column, trailing
// zeros dropped), null labels that keep the label, clearing, and the lock held
// across a table of lines.
#include <gtest/gtest.h>

#include "problem/FrontEnd.h"
#include "support/DialogRecord.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST(SidePanelReport, EachFormWritesItsText) {
  side_panel_rows().clear();
  int panel = 0;
  void* p = &panel;
  EXPECT_EQ(SidePanel::report(p, 0, "square", "", false), 1);
  EXPECT_EQ(SidePanel::report(p, 0, "Grid", 3, false), 2);
  EXPECT_EQ(SidePanel::report(p, 0, "Range", 4, -7, false), 3);
  EXPECT_EQ(SidePanel::report(p, 0, "RMS Xerr", 1.25e-4, false), 4);
  EXPECT_EQ(SidePanel::report(p, 0, "Big", 1234567.89, false), 5);
  EXPECT_EQ(SidePanel::report(p, 0, "Mem(KiB)", int64_t{8589934592}, false), 6);
  EXPECT_EQ(SidePanel::report(p, 0, "Half", 0.5, false), 7);
  EXPECT_EQ(side_panel_rows(), (Rows{{"square", ""},
                                     {"Grid", "3"},
                                     {"Range", "4,-7"},
                                     {"RMS Xerr", " 1.25e-4"},
                                     {"Big", " 1.23e+6"},
                                     {"Mem(KiB)", "8589934592"},
                                     {"Half", " 0.5"}}));
  // The value forms keep each label.
  EXPECT_EQ(SidePanel::report(p, 2, 4, false), 2);
  EXPECT_EQ(SidePanel::report(p, 3, 5, 6, false), 3);
  EXPECT_EQ(SidePanel::report(p, 4, 2.5, false), 4);
  EXPECT_EQ(SidePanel::report(p, 9, 1, false), 0) << "past the last line";
  EXPECT_EQ(side_panel_rows()[1], (std::pair<std::string, std::string>{"Grid", "4"}));
  EXPECT_EQ(side_panel_rows()[2], (std::pair<std::string, std::string>{"Range", "5,6"}));
  EXPECT_EQ(side_panel_rows()[3], (std::pair<std::string, std::string>{"RMS Xerr", " 2.5"}));
  SidePanel::lock(p, "test");
  SidePanel::clear_lines(p, 3, true);
  EXPECT_EQ(SidePanel::report(p, 0, "after", "x", true), 3);
  SidePanel::unlock(p, "test");
  EXPECT_EQ(side_panel_rows().size(), 3u);
  SidePanel::clear_lines(p, 0, false);
  EXPECT_TRUE(side_panel_rows().empty());
}

}  // namespace

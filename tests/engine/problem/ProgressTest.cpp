// The progress gauge: the operations' effects on its state, the skip rules that queue no
// call, and the plain forms of a gauge bound to a side panel (the stub records each call).
#include "problem/Progress.h"

#include <gtest/gtest.h>

#include "support/DialogRecord.h"

namespace {

// Drives a gauge through its operations and reads its public state after them. A gauge without a
// panel changes its own label, counts and mode flags, and a start must come before counts take
// effect. Once a panel is set, the same calls are passed on as coded operations and the gauge's
// own state stays as it was.
TEST(Progress, PercentModeShowsTheShareOfTheMaximum) {
  Progress g;
  g.start("Reading...", 50, true);
  EXPECT_EQ(g.maximum, 50);
  EXPECT_TRUE(g.percent_mode);
  EXPECT_TRUE(g.shown);
  EXPECT_FALSE(g.busy_mode) << "a start ends busy";
  EXPECT_EQ(g.label, "Reading...");
  g.update(25);
  EXPECT_EQ(g.shown_value, 25);
  EXPECT_EQ(static_cast<int>(g.percentage), 50) << "(25 x 100 + 1) / 50 = 50.02";
}

TEST(Progress, CountModeClampsTheShownValue) {
  Progress g;
  g.start("Build Matrix", 10);
  // Three steps of 4 make 12 against a maximum of 10, so the raw count and the shown value must
  // part here.
  for (int i = 0; i < 3; ++i) g.increment(4);
  EXPECT_EQ(g.shown_value, 10);
  EXPECT_EQ(g.steps, 12) << "the raw count";
  EXPECT_FALSE(g.percent_mode);
}

TEST(Progress, SkipRules) {
  Progress g;
  g.start("x", 10);
  g.update(3);
  EXPECT_TRUE(g.skipped(Progress::op_set, 3)) << "the count it already has";
  EXPECT_FALSE(g.skipped(Progress::op_set, 4));
  EXPECT_TRUE(g.skipped(Progress::op_add, 0)) << "an increment by less than one";
  EXPECT_FALSE(g.skipped(Progress::op_add, 1));
  // From here even a new count is skipped, while start and idle still get through; otherwise an
  // idle gauge could not be started again.
  g.idle();
  EXPECT_EQ(g.label, "");
  EXPECT_EQ(g.maximum, 0);
  EXPECT_TRUE(g.skipped(Progress::op_set, 5)) << "after idle";
  EXPECT_TRUE(g.skipped(Progress::op_add, 5));
  EXPECT_FALSE(g.skipped(Progress::op_start, 0));
  EXPECT_FALSE(g.skipped(Progress::op_idle, 0));
  g.update(5);
  EXPECT_EQ(g.steps, 0) << "a skipped update changes nothing";
}

TEST(Progress, BusyAndItsEnd) {
  Progress g;
  EXPECT_TRUE(g.busy_mode) << "busy after construction";
  g.start("x", 4);
  g.busy("Writing");
  EXPECT_TRUE(g.busy_mode);
  EXPECT_EQ(g.label, "Writing");
  EXPECT_EQ(g.maximum, 0);
  // Cleared by hand so that the check below proves reset set the flag, not the busy call before
  // it.
  g.label_changed = false;
  g.reset();
  EXPECT_FALSE(g.busy_mode);
  EXPECT_TRUE(g.label_changed) << "the busy label shows at the next paint";
  g.GUIprogress(5, "ignored", 3);
  g.GUIprogress(9, "ignored", 3);
  EXPECT_EQ(g.label, "Writing") << "codes 5 and above 7 do nothing";
}

TEST(Progress, ABoundGaugeSendsEveryPlainFormToItsPanel) {
  side_panel_calls().clear();
  int panel = 0;
  Progress g;
  g.panel = &panel;
  g.start("Start SS", 10);
  g.start("Percent", 50, true);
  g.update(3);
  g.increment();
  g.idle();
  g.busy("Busy");
  g.reset();
  // A start packs maximum and mode into one number, twice the maximum plus 1 for percent mode: 10
  // gives 20, and 50 in percent mode gives 101.
  const std::vector<std::string> expected = {"progress 1 Start SS 20", "progress 1 Percent 101", "progress 2 - 3",
                                             "progress 3 - 1",         "progress 4 - 0",         "progress 6 Busy 0",
                                             "progress 7 - 0"};
  EXPECT_EQ(side_panel_calls(), expected);
  EXPECT_EQ(g.maximum, 0) << "the bound gauge's own state is the panel's";
  side_panel_calls().clear();
}

}  // namespace

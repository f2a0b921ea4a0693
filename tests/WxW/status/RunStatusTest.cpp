// A script run from its tab writes the run page's side panel: the status lines of the steady
// driver with the values the run reached, "--DONE--" at the end, the history plots of the
// run, and a gauge that was started and shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "job/PDEThread.h"
#include "problem/StatusPlot.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/RunPage.h"
#include "status/ProgressGauge.h"
#include "status/SidePanelWindow.h"
#include "status/StatusPlotView.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"

namespace {

// Tests get the tab back through the item reference. It is null when the tab did not open, and
// then the lines are empty too, so a test asserts on it before it touches the panel.
struct RunStatusTest : job_tabs::JobTabsTest {
  // Runs an example from its tab to the end and gives back the pad's lines as "label|value".
  std::vector<std::string> finished_lines(const std::string& example, PageItem*& item);
};

std::string value_of(StatusLines& lines, const std::string& label) {
  Locker hold(lines.lock, "RunStatusTest", 0);
  for (int i = 1; i <= lines.count(); ++i)
    if (lines.label(i) == label) return lines.value(i);
  return "<none>";
}

TEST_F(RunStatusTest, ThePoissonExampleFillsTheSidePanel) {
  const std::string path = file("poisson_square.pde",
                                job_tabs::read_all(std::string(VARNOKE_SOURCE_DIR) + "/examples/poisson_square.pde"));
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  wxw::SidePanelWindow* panel = item->run_page->side_panel();
  ASSERT_NE(panel, nullptr);
  wxw::ProgressGauge& gauge = *panel->gauge();
  std::set<std::string> labels_seen;
  book_->runjob(item, false);
  // The wait doubles as a sampler: each poll notes the gauge's current label. A stage shorter than
  // a poll can be missed, so the test asks only that some label was seen, not which ones.
  ASSERT_TRUE(run_until([&] {
    {
      // The inner braces let go of the gauge's lock before the job's state is read, so the lock is
      // held just for the copy of the label.
      Locker hold(gauge.state().lock, "RunStatusTest", 0);
      if (!gauge.state().label.empty()) labels_seen.insert(gauge.state().label);
    }
    // An outcome alone does not end the wait: the job must be idle again and the tab must have
    // reached its own end code, since the checks below read what both leave behind.
    return item->job->outcome.load() >= 0 && item->job->state.load() == PDEIdle && item->state_code == 389;
  }, 60));
  // The condition is never true, so this turns the event loop for the full 0.3 seconds. Without it
  // the last lines could still be marked as changed when the pad is checked.
  run_until([] { return false; }, 0.3);  // a status tick or two
  StatusLines& lines = panel->lines();
  ASSERT_GE(lines.count(), 10);
  EXPECT_EQ(lines.label(1), "poisson_square") << "the job's name first";
  // The expected values come from the job's own summary, not from fixed numbers, so a change in
  // the mesh does not break the test as long as pad and job agree.
  EXPECT_EQ(value_of(lines, "Grid"), std::to_string(item->job->summary_grid));
  EXPECT_EQ(value_of(lines, "Nodes"), std::to_string(item->job->summary_nodes));
  EXPECT_EQ(value_of(lines, "Cells"), std::to_string(item->job->summary_cells));
  EXPECT_NE(value_of(lines, "RMS Xerr"), "<none>");
  std::string all;
  // Gathers the whole pad as text for the failure message.
  for (int i = 1; i <= lines.count(); ++i) all += lines.label(i) + "|" + lines.value(i) + "\n";
  EXPECT_NE(value_of(lines, "Elapsed Time"), "<none>") << all;
  EXPECT_EQ(lines.label(lines.count()), "--DONE--");
  EXPECT_FALSE(lines.changed) << "the tick repainted the pad";
  EXPECT_FALSE(labels_seen.empty()) << "a gauge was seen running";
  EXPECT_GE(item->job->problem->progress.starts.load(), 3) << "analysis, the steady driver, the matrix builds";
  EXPECT_TRUE(panel->gauge()->IsShown());
  for (StatusPlot::Kind kind : {StatusPlot::nodes_plot, StatusPlot::conv_plot, StatusPlot::error_plot})
    EXPECT_TRUE(panel->plot_view(kind)->IsShown()) << kind;
  EXPECT_FALSE(panel->plot_view(StatusPlot::time_plot)->IsShown()) << "a steady run";
  StatusPlot& error = *panel->plot(StatusPlot::error_plot);
  Locker hold(error.lock, "RunStatusTest", 0);
  // A run that ends on grid 3 must have 4 points on curve 0. The plot's lock is held while they
  // are counted.
  EXPECT_EQ(error.points(0), item->job->summary_grid + 1) << "the start point and one per grid";
}

// Runs the example without review pauses and copies the pad once the job is idle. The result of
// the wait is not handed back: callers notice a run that did not end in 60 seconds by their check
// for "--DONE--" as the last line.
std::vector<std::string> RunStatusTest::finished_lines(const std::string& example, PageItem*& item) {
  const std::string path = file(example, job_tabs::read_all(std::string(VARNOKE_SOURCE_DIR) + "/examples/" + example));
  item = open_idle(path);
  if (!item) return {};
  book_->runjob(item, false);
  run_until([&] {
    return item->job->outcome.load() >= 0 && item->job->state.load() == PDEIdle && item->state_code == 389;
  }, 60);
  run_until([] { return false; }, 0.3);
  StatusLines& lines = item->run_page->side_panel()->lines();
  Locker hold(lines.lock, "RunStatusTest", 0);
  std::vector<std::string> out;
  // The bar is written even when the value is empty, which is why the tests compare with
  // "heat_rod|" and "--DONE--|".
  for (int i = 1; i <= lines.count(); ++i) out.push_back(lines.label(i) + "|" + lines.value(i));
  return out;
}

// Matches the whole label at the start of a line. The bar closes it, and the search is tied to
// position 0, so "Time" finds "Time|0.5" but not "Elapsed Time|0:01".
bool has_label(const std::vector<std::string>& lines, const std::string& label) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(label + "|", 0) == 0; });
}

// One pad line per text line, for failure messages.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// A time run's table: its title, the step lines with the values the run ended on, the
// spatial and time errors, the time-step plot shown; no export's "Writing:" lines left.
TEST_F(RunStatusTest, TheHeatRodExampleShowsItsSteps) {
  PageItem* item = nullptr;
  const std::vector<std::string> lines = finished_lines("heat_rod.pde", item);
  ASSERT_NE(item, nullptr);
  // Must stop the test when it fails, because the fixed index 3 and the last line are read below.
  ASSERT_GE(lines.size(), 12u) << joined(lines);
  EXPECT_EQ(lines[0], "heat_rod|") << joined(lines);
  for (const char* label : {"Elapsed Time", "Cycle", "Time", "Dt", "Nodes", "RMS Xerr", "RMS Terr"})
    EXPECT_TRUE(has_label(lines, label)) << label << "\n" << joined(lines);
  EXPECT_FALSE(has_label(lines, "Grid")) << "not the steady table";
  EXPECT_FALSE(has_label(lines, "Writing:")) << joined(lines);
  EXPECT_EQ(lines.back(), "--DONE--|");
  // The fourth line, after the job's name and two others. "Cycle|" is six characters, so for
  // "Cycle|42" the number is read from "42".
  const std::string cycle = lines[3];
  EXPECT_EQ(cycle.substr(0, 6), "Cycle|");
  EXPECT_GT(std::stoi(cycle.substr(6)), 5) << "the cycle the run ended on";
  EXPECT_TRUE(item->run_page->side_panel()->plot_view(StatusPlot::time_plot)->IsShown());
}

// An eigenvalue run's table: grid, mesh counts and its own error lines.
TEST_F(RunStatusTest, TheStringEigenExampleShowsItsTable) {
  PageItem* item = nullptr;
  // Fills item as well as the lines, so the null check can only follow the call.
  const std::vector<std::string> lines = finished_lines("eigen_string.pde", item);
  ASSERT_NE(item, nullptr);
  ASSERT_GE(lines.size(), 10u) << joined(lines);
  EXPECT_EQ(lines[0], "eigen_string|") << joined(lines);
  for (const char* label : {"Elapsed Time", "Grid", "Nodes", "Cells", "DOF", "RMS Error", "Max Error"})
    EXPECT_TRUE(has_label(lines, label)) << label << "\n" << joined(lines);
  EXPECT_FALSE(has_label(lines, "RMS Xerr")) << "not the steady table";
  EXPECT_EQ(lines.back(), "--DONE--|");
}

}  // namespace

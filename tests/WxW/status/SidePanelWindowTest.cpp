// The run-status side panel on a real window: the layout of its widgets, the pad's lines and
// line height, the worker-count image, the widget flags from a worker thread (task 35 waits
// for the re-layout), the gauge through task 41, the repaint of marked widgets, and the
// legend window of a plot opened and closed by clicks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/BString.h"
#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"
#include "problem/Progress.h"
#include "problem/TaskList.h"
#include "status/ProgressGauge.h"
#include "status/SidePanelWindow.h"
#include "status/StatusImages.h"
#include "status/StatusPad.h"
#include "status/StatusPlotView.h"
#include "support/GuiLoop.h"
#include "support/SidePanelFrame.h"
#include "view/PlotPane.h"
#include "view/RotateControls.h"

namespace {

using wxw::SidePanelWindow;

using SidePanelWindowTest = SidePanelFrame;

TEST_F(SidePanelWindowTest, WidgetsInTheirSizerOrderAndProportions) {
  wxSizer* sizer = panel_->GetSizer();
  ASSERT_EQ(sizer->GetItemCount(), 11u);
  // Shares of the spare height, item by item: pad, image, gauge, the four plots, the spacer, then
  // the two panes and the rotation controls. Items with 0 keep their own size. With everything
  // shown the shares add up to 38, of which the pad takes 15; a hidden item takes none.
  const std::vector<int> proportions = {15, 0, 2, 5, 5, 5, 5, 1, 0, 0, 0};
  for (size_t i = 0; i < proportions.size(); ++i)
    EXPECT_EQ(sizer->GetItem(i)->GetProportion(), proportions[i]) << "item " << i;
  // The index is spelled as size_t because GetItem also takes a window or a sizer pointer, and a
  // bare 0 would fit those as well.
  EXPECT_EQ(sizer->GetItem(size_t{0})->GetWindow(), panel_->pad());
  EXPECT_EQ(sizer->GetItem(size_t{1})->GetWindow(), panel_->image());
  EXPECT_EQ(sizer->GetItem(size_t{2})->GetWindow(), panel_->gauge());
  // The order on screen, and names runs parallel to it. Plot i is sizer item 3 + i, after the pad,
  // the image and the gauge.
  const StatusPlot::Kind order[] = {StatusPlot::nodes_plot, StatusPlot::conv_plot, StatusPlot::error_plot,
                                    StatusPlot::time_plot};
  const char* names[] = {"Nodes/Cells", "log Convergence", "log Error", "log Timestep"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sizer->GetItem(size_t(3 + i))->GetWindow(), panel_->plot_view(order[i]));
    EXPECT_EQ(panel_->plot(order[i])->name(), names[i]);
    // This is the wish kept in the plot's data, not whether its view is on screen.
    EXPECT_TRUE(panel_->plot(order[i])->shown) << "a plot's wish starts true";
  }
  EXPECT_TRUE(sizer->GetItem(size_t{7})->IsSpacer());
  EXPECT_EQ(sizer->GetItem(size_t{8})->GetWindow(), panel_->mesh_pane());
  EXPECT_EQ(sizer->GetItem(size_t{9})->GetWindow(), panel_->view_pane());
  EXPECT_EQ(sizer->GetItem(size_t{10})->GetWindow(), panel_->rotation_controls());
  EXPECT_EQ(sizer->GetMinSize(), wxSize(180, 600));
  EXPECT_FALSE(panel_->image()->IsShown());
  EXPECT_FALSE(panel_->gauge()->IsShown()) << "the gauge's wish starts false";
  EXPECT_TRUE(panel_->pad()->IsShown());
}

TEST_F(SidePanelWindowTest, PadLinesAndTheirLineHeight) {
  void* p = panel_;
  // Index 0 appends a line and returns its number, counted from 1.
  EXPECT_EQ(SidePanel::report(p, 0, "square", "", false), 1);
  EXPECT_EQ(SidePanel::report(p, 0, "Grid", 1, false), 2);
  EXPECT_EQ(SidePanel::report(p, 0, "Nodes", 41, false), 3);
  EXPECT_EQ(SidePanel::report(p, 5, "No", "line", false), 0);
  panel_->pad()->set_size(180, 220);
  EXPECT_EQ(panel_->pad()->line_height(), 18) << "3 lines in 220: 19, clamped to 18";
  EXPECT_EQ(panel_->pad()->GetFont().GetPixelSize().GetHeight(), 18);
  // Fifteen more lines make eighteen. The same 180 by 220 size is then set again, so only the
  // count accounts for the fall from 18 to 11.
  for (int i = 4; i <= 18; ++i) SidePanel::report(p, 0, "l", i, false);
  panel_->pad()->set_size(180, 220);
  EXPECT_EQ(panel_->pad()->line_height(), 11);
  panel_->pad()->set_size(180, 30);
  EXPECT_EQ(panel_->pad()->line_height(), 4) << "never below 4";
  SidePanel::clear_lines(p, 0, false);
  EXPECT_EQ(panel_->lines().count(), 0);
  // The pad is empty now, yet the height stays at the 11 fitted for eighteen lines and does not
  // return to the 18 it had with three.
  panel_->pad()->set_size(180, 220);
  EXPECT_EQ(panel_->pad()->line_height(), 11) << "the fitted count only grows";
  // A marked pad is repainted at the tick and unmarked.
  SidePanel::report(p, 0, "again", 1.5, false);
  EXPECT_TRUE(panel_->lines().changed);
  panel_->check_refresh();
  EXPECT_FALSE(panel_->lines().changed);
}

TEST_F(SidePanelWindowTest, FlagsFromAWorkerChooseTheWidgetsAndTheImage) {
  std::atomic<bool> returned{false};
  // The call has to come from another thread: on the GUI thread the re-layout would run at once
  // and there would be no wait to see.
  std::thread worker([&] {
    SidePanel::resizesidepanel(panel_, SidePanel::show_gauge, 12);
    returned = true;
  });
  // The worker waits for the GUI thread: it does not return before the task ran.
  run_until([] { return false; }, 0.2);
  // Turning the event loop has left the task waiting; it takes serve_until below to run it.
  EXPECT_FALSE(returned) << "task 35 waits for the re-layout";
  EXPECT_TRUE(serve_until([&] { return returned.load(); }));
  // Joining is possible only after the task was served. Earlier, the worker would wait for this
  // thread and this thread for the worker.
  worker.join();
  EXPECT_TRUE(panel_->gauge()->IsShown());
  // Only the gauge's flag was passed, so each of the four plots is hidden although its own wish is
  // true.
  for (int kind = 0; kind < 4; ++kind) EXPECT_FALSE(panel_->plot_view(kind)->IsShown()) << kind;
  EXPECT_TRUE(panel_->image()->IsShown());
  EXPECT_EQ(panel_->image_number(), 9) << "12 workers: seven bolts and dots";
  EXPECT_EQ(panel_->image()->GetBitmap().GetWidth(), 128);
  // The value 15 asks for the three plots of a steady run and leaves the time-step plot out, as
  // the checks below show.
  SidePanel::resizesidepanel(panel_, 15, 0);  // on the GUI thread: at once
  EXPECT_EQ(panel_->image_number(), 9) << "n = 0 leaves the image";
  EXPECT_TRUE(panel_->image()->IsShown());
  for (int kind : {StatusPlot::nodes_plot, StatusPlot::conv_plot, StatusPlot::error_plot})
    EXPECT_TRUE(panel_->plot_view(kind)->IsShown()) << kind;
  EXPECT_FALSE(panel_->plot_view(StatusPlot::time_plot)->IsShown());
  SidePanel::resizesidepanel(panel_, 31, 3);
  // The image number is not always the worker count: 3 workers give image 3, but 12 gave image 9.
  // The widths are no plain multiple either: images 3 and 7 are 48 and 112 wide, image 1 is 18 and
  // image 9 is 128.
  EXPECT_EQ(panel_->image_number(), 3);
  EXPECT_EQ(panel_->image()->GetBitmap().GetWidth(), 48);
  EXPECT_EQ(wxw::status_image(1).GetWidth(), 18);
  EXPECT_EQ(wxw::status_image(1).GetHeight(), 18);
  EXPECT_EQ(wxw::status_image(7).GetWidth(), 112);
}

TEST_F(SidePanelWindowTest, TheGaugeThroughItsTask) {
  SidePanel::resizesidepanel(panel_, SidePanel::show_gauge, 0);
  wxw::ProgressGauge& gauge = *panel_->gauge();
  Progress engine;  // an engine stage's gauge, bound to the panel
  engine.panel = panel_;
  std::atomic<int> step{0};
  std::thread worker([&] {
    // In percent mode the gauge runs to 100 whatever the total: 25 of 50 must show as 50. Both
    // calls come from the worker and need this thread to serve their tasks, so step turns 1 only
    // after both have returned.
    engine.start("Reading...", 50, true);
    engine.update(25);
    step = 1;
  });
  ASSERT_TRUE(serve_until([&] { return step.load() == 1; }));
  worker.join();
  EXPECT_EQ(gauge.gauge_range(), 100) << "percent mode";
  EXPECT_TRUE(gauge.IsShown());
  // The refresh is called by hand in the loop, as the status tick would, because the widget takes
  // over label and value when it is repainted.
  EXPECT_TRUE(run_until([&] {
    panel_->check_refresh();
    return gauge.gauge_value() == 50 && gauge.frame_label() == "Reading...";
  }, 5));
  // Count mode, on the GUI thread itself: the body runs at once.
  engine.start("Build", 10);
  for (int i = 0; i < 3; ++i) engine.increment(4);
  // Three increments of 4 make 12 steps in a range of 10. The count keeps all 12, while the value
  // shown stops at 10.
  EXPECT_EQ(gauge.state().shown_value, 10);
  EXPECT_EQ(gauge.state().steps, 12);
  EXPECT_EQ(gauge.gauge_range(), 10);
  EXPECT_TRUE(run_until([&] {
    panel_->check_refresh();
    return gauge.gauge_value() == 10;
  }, 5));
  // While busy a paint leaves the label and the value.
  engine.busy("Busy stage");
  // Refresh only marks the window and Update paints it now, so the checks below follow a real
  // paint and not merely a lack of one.
  gauge.Refresh();
  gauge.Update();
  run_until([] { return false; }, 0.1);
  EXPECT_EQ(gauge.frame_label(), "Build");
  EXPECT_EQ(gauge.gauge_value(), 10);
  // The new label was kept back during the busy stage and appears with the first repaint after the
  // reset.
  engine.reset();
  EXPECT_TRUE(run_until([&] {
    panel_->check_refresh();
    return gauge.frame_label() == "Busy stage";
  }, 5));
  // After idle, updates and increments queue nothing.
  engine.idle();
  // Taken before the thread starts, so anything it queued would show as a higher count.
  const int count = task_list().count();
  std::thread skipper([&] {
    engine.update(3);
    engine.increment(2);
    step = 2;
  });
  // Nothing serves tasks here on purpose: the join returns only if neither call waits for the GUI
  // thread.
  skipper.join();
  EXPECT_EQ(step.load(), 2) << "returned without the GUI thread";
  EXPECT_EQ(task_list().count(), count);
}

TEST_F(SidePanelWindowTest, AClickOpensTheLegendAndASecondHidesIt) {
  SidePanel::resizesidepanel(panel_, 15, 0);
  wxw::StatusPlotView& view = *panel_->plot_view(StatusPlot::error_plot);
  // Gives the plot its error setup before the refresh, so the legend has lines to be sized to.
  view.plot().setup_error(3, 1e-3, 1e-4);
  panel_->check_refresh();
  run_until([] { return false; }, 0.1);
  wxMouseEvent click(wxEVT_LEFT_DOWN);
  click.SetEventObject(view.area());
  // The handler runs inside this call, so the legend can be checked right after it. The same event
  // object serves for the later clicks too.
  view.area()->GetEventHandler()->ProcessEvent(click);
  ASSERT_TRUE(view.help()->IsShown());
  run_until([] { return false; }, 0.2);
  // Read after the loop has turned for a moment, so the window has had time to be placed. Both
  // positions are in screen coordinates, as the legend is a window of its own.
  const wxPoint help = view.help()->GetScreenPosition();
  EXPECT_GT(help.x, view.GetScreenPosition().x + view.GetSize().GetWidth()) << "opens to the right of the plot";
  EXPECT_TRUE(run_until([&] { return view.help()->GetSize().GetHeight() > 40; }, 5))
      << "sized to its four lines at its paint: " << view.help()->GetSize().GetHeight();
  view.area()->GetEventHandler()->ProcessEvent(click);
  EXPECT_FALSE(view.help()->IsShown());
  // Opens the legend a third time, so the click on it has something to hide.
  view.area()->GetEventHandler()->ProcessEvent(click);
  wxMouseEvent on_help(wxEVT_LEFT_DOWN);
  on_help.SetEventObject(view.help());
  view.help()->GetEventHandler()->ProcessEvent(on_help);
  EXPECT_FALSE(view.help()->IsShown()) << "a click on the legend hides it";
  // Opens it once more for the panel's own way of hiding legends.
  view.toggle_help();
  panel_->hide_help();
  EXPECT_FALSE(view.help()->IsShown());
}

// Eight writers of lines and plot points while the GUI thread paints at every tick.
TEST_F(SidePanelWindowTest, WritersWhilePainting) {
  SidePanel::resizesidepanel(panel_, 31, 8);
  for (int i = 0; i < 8; ++i) SidePanel::report(panel_, 0, "w", 0, false);
  std::atomic<int> done{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&, w] {
      for (int i = 1; i <= 400; ++i) {
        SidePanel::report(panel_, w + 1, static_cast<double>(i) / 7, false);
        // Two writers share each plot but never a curve: writers 0 and 4 both write to plot 0, on
        // curves 0 and 4, and writers 1 and 5 to plot 1, on curves 1 and 0.
        panel_->plot(w % 4)->push_xy(w % 5, i, i * 0.5);
        // Eight syncs per writer, at points 50, 100 and so on to 400, fall between the other
        // writers' points and the paints.
        if (i % 50 == 0) panel_->plot(w % 4)->sync();
      }
      ++done;
    });
  EXPECT_TRUE(run_until([&] {
    panel_->check_refresh();
    return done.load() == 8;
  }, 30));
  // After the join nobody writes any more, so the lines can be read without a lock.
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(panel_->lines().count(), 8);
  BString last;
  format_significant(last, 7, true, false, 400.0 / 7);
  EXPECT_EQ(panel_->lines().value(1), last.c_str());
}

}  // namespace

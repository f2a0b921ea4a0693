// The history plot: log-mode storage, the window trimming of sync with its interpolated
// crossing point, the set-ups' bounds, limits, start points and legends, and the pixel
// mapping of the paint.
#include "problem/StatusPlot.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Feeds points to the plot and reads back what it stores, trims and maps to pixels. A set-up fixes
// the trace count, the log mode and possibly the bounds; pushes then add points and widen the
// bounds that are not fixed. Sync cuts the traces to a common x window, and frame and decades
// derive the drawing from the resulting ranges. Traces and points are numbered from 0.
TEST(StatusPlot, LogModeStoresTheLogarithmAndAFloor) {
  StatusPlot plot(StatusPlot::error_plot);
  // Zero for both bounds leaves them free to follow the data, which is why the floor of -50
  // becomes the minimum below.
  plot.setup(nullptr, 1, true, 0, 0);
  plot.push_xy(0, 1, std::exp(2.0));
  plot.push_xy(0, 2, 0);
  plot.push_xy(0, 3, -4);
  EXPECT_DOUBLE_EQ(plot.y(0, 0), 2.0);
  EXPECT_EQ(plot.y(0, 1), -50);
  EXPECT_EQ(plot.y(0, 2), -50);
  EXPECT_EQ(plot.ymin(), -50);
  EXPECT_DOUBLE_EQ(plot.ymax(), 2.0);
  EXPECT_EQ(plot.xmin(), 1);
  EXPECT_EQ(plot.xmax(), 3);
  EXPECT_TRUE(plot.changed);
}

TEST(StatusPlot, SyncKeepsTheLast201PointsOfTheLongestTrace) {
  StatusPlot plot(StatusPlot::nodes_plot);
  plot.setup(nullptr, 2, false, 0, 0);
  for (int x = 1; x <= 250; ++x) plot.push_xy(0, x, 2.0 * x);
  // The short trace crosses the new minimum between x = 48 and x = 52.
  plot.push_xy(1, 10, 1);
  // The points at 48 and 52 straddle the coming minimum of 50, so the cut falls inside a segment.
  plot.push_xy(1, 48, 4);
  plot.push_xy(1, 52, 12);
  plot.push_xy(1, 60, 20);
  plot.sync();
  ASSERT_EQ(plot.points(0), 201);
  // Of 250 points the last 201 stay, x = 50 to 250, and this trace sets the minimum for the other
  // one as well.
  EXPECT_EQ(plot.x(0, 0), 50);
  EXPECT_EQ(plot.x(0, 200), 250);
  EXPECT_EQ(plot.y(0, 0), 100);
  EXPECT_EQ(plot.xmin(), 50);
  EXPECT_EQ(plot.xmax(), 250) << "the x maximum is not recomputed";
  // The points at 10 and 48 give way to one at the minimum, so four points become three.
  ASSERT_EQ(plot.points(1), 3);
  EXPECT_EQ(plot.x(1, 0), 50);
  // The line through (48, 4) and (52, 12) gives 4 + 2 x 8 / 4 = 8 at x = 50.
  EXPECT_DOUBLE_EQ(plot.y(1, 0), 4 + (50.0 - 48) * (12 - 4) / (52 - 48));
  EXPECT_EQ(plot.x(1, 1), 52);
  EXPECT_EQ(plot.x(1, 2), 60);
  EXPECT_TRUE(plot.changed) << "sync leaves the plot marked";
}

TEST(StatusPlot, SyncMovesALastPointBelowTheMinimumOntoIt) {
  StatusPlot plot(StatusPlot::nodes_plot);
  plot.setup(nullptr, 2, false, 0, 0);
  // With 210 points the window starts at x = 10, beyond both points of the second trace. No
  // segment crosses it, so nothing can be interpolated.
  for (int x = 1; x <= 210; ++x) plot.push_xy(0, x, 1);
  plot.push_xy(1, 2, 7);
  plot.push_xy(1, 3, 9);
  plot.sync();
  // The trace is not left empty: its last value, 9, is kept and moved to x = 10.
  ASSERT_EQ(plot.points(1), 1);
  EXPECT_EQ(plot.x(1, 0), 10);
  EXPECT_EQ(plot.y(1, 0), 9);
  StatusPlot short_plot(StatusPlot::nodes_plot);
  short_plot.setup(nullptr, 1, false, 0, 0);
  for (int x = 1; x <= 200; ++x) short_plot.push_xy(0, x, 1);
  short_plot.sync();
  EXPECT_EQ(short_plot.points(0), 200) << "200 points fit the window";
}

TEST(StatusPlot, SetUpsFixBoundsSetLimitsAndStartPoints) {
  StatusPlot error(StatusPlot::error_plot);
  // The second argument becomes the limit of trace 1 and the third the lower bound, both stored as
  // natural logarithms because the plot is in log mode.
  error.setup_error(3, 1e-3, 1e-4);
  EXPECT_EQ(error.traces(), 3);
  EXPECT_TRUE(error.log_mode());
  EXPECT_TRUE(error.has_limit(1));
  EXPECT_FALSE(error.has_limit(2));
  EXPECT_DOUBLE_EQ(error.limit(1), std::log(1e-3));
  EXPECT_DOUBLE_EQ(error.ymin(), std::log(1e-4));
  EXPECT_DOUBLE_EQ(error.ymax(), std::log(10.0));
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(error.points(k), 1);
    EXPECT_EQ(error.x(k, 0), 1);
    EXPECT_EQ(error.y(k, 0), 0) << "the start point is 1, stored as ln 1";
  }
  // An index past the last trace answers 0 points.
  EXPECT_EQ(error.points(3), 0);
  EXPECT_EQ(error.legend(2), "--- RMS Front or Resolve error");
  StatusPlot five(StatusPlot::error_plot);
  // The legend texts depend on the number of traces: with five, index 2 names the time error and
  // the text it had with three moves to index 4.
  five.setup_error(5, 1e-3, 1e-4);
  EXPECT_EQ(five.legend(2), "--- Largest time error");
  EXPECT_EQ(five.legend(4), "--- RMS Front or Resolve error");

  StatusPlot both(StatusPlot::error_plot);
  // Two pairs of limit and lower bound: the smaller bound, 1e-5, wins for the shared axis, and the
  // second limit goes to trace 2.
  both.setup_errors(4, 1e-3, 1e-4, 1e-2, 1e-5);
  EXPECT_DOUBLE_EQ(both.ymin(), std::log(1e-5));
  EXPECT_DOUBLE_EQ(both.limit(2), std::log(1e-2));

  StatusPlot conv(StatusPlot::conv_plot);
  conv.setup_conv(2, 1e-6);
  EXPECT_EQ(conv.title(), "log Convergence");
  EXPECT_EQ(conv.points(0), 1);
  EXPECT_EQ(conv.points(1), 1);
  // The x value is chosen by the plot, one past the start point at 1.
  conv.push_next(1, 0.5);
  EXPECT_EQ(conv.x(1, 1), 2);
  conv.rename("log Convergence(2)");
  EXPECT_EQ(conv.title(), "log Convergence(2)");

  StatusPlot time(StatusPlot::time_plot);
  time.setup(nullptr, 1, true, 1e-3, 1e2);
  time.setup_time(1);
  EXPECT_DOUBLE_EQ(time.ymin(), std::log(1e-3)) << "earlier fixed bounds stay in force";
  EXPECT_DOUBLE_EQ(time.ymax(), std::log(1e2));
  // A value far below the fixed minimum must not widen the axis.
  time.push_xy(0, 1, 1e-6);
  EXPECT_DOUBLE_EQ(time.ymin(), std::log(1e-3));
}

TEST(StatusPlot, ClearEmptiesTheRangesOfUnfixedBounds) {
  StatusPlot plot(StatusPlot::nodes_plot);
  plot.reset(2);
  // The empty range is inverted, minimum high and maximum low, so the first point pushed can
  // replace both.
  EXPECT_EQ(plot.xmin(), StatusPlot::empty_bound);
  EXPECT_EQ(plot.xmin(), 9.999999933815813e+36);
  EXPECT_EQ(plot.xmax(), -StatusPlot::empty_bound);
  EXPECT_EQ(plot.traces(), 2);
  EXPECT_TRUE(plot.decades().empty()) << "nothing to label without data";
}

TEST(StatusPlot, PixelMappingUsesEachAxisItsOwnScale) {
  StatusPlot flat(StatusPlot::nodes_plot);
  flat.setup(nullptr, 1, false, 0, 0);
  // Equal y values give a range of zero height, which could not be divided by; the span falls back
  // to 0.1 x (5 + 5) = 1.
  flat.push_xy(0, 0, 5);
  flat.push_xy(0, 10, 5);
  StatusPlot::Frame f = flat.frame(100, 40);
  EXPECT_DOUBLE_EQ(f.span, 1.0) << "0.1 (|5| + |5|)";
  EXPECT_EQ(f.py(5), 0) << "the data row lies at the top";
  EXPECT_EQ(f.px(10), 100);

  StatusPlot plot(StatusPlot::nodes_plot);
  plot.setup(nullptr, 1, false, 0, 0);
  plot.push_xy(0, 0, 0);
  plot.push_xy(0, 4, 100);
  f = plot.frame(200, 50);
  // x runs 0 to 4 over 200 pixels, so 2 lands at 100. y runs 0 to 100 over 50 pixels counted from
  // the top, so 50 lands at 25 and 0 at the bottom.
  EXPECT_EQ(f.px(2), 100);
  EXPECT_EQ(f.py(50), 25) << "y maps by the y scale, not the x scale";
  EXPECT_EQ(f.py(0), 50);
  const auto decades = plot.decades();
  ASSERT_EQ(decades.size(), 2u) << "10 and 100";
  EXPECT_EQ(decades[0].first, 1);
  EXPECT_EQ(decades[1].first, 2);
}

TEST(StatusPlot, LogDecadesRunFromTheMinimum) {
  StatusPlot plot(StatusPlot::conv_plot);
  plot.setup(nullptr, 1, true, 0, 0);
  plot.push_xy(0, 1, 2e-3);
  plot.push_xy(0, 2, 2);
  const auto decades = plot.decades();
  // log10(2e-3) is about -2.7 and truncates to -2, giving the exponents -2, -1 and 0.
  ASSERT_EQ(decades.size(), 3u);
  EXPECT_EQ(decades.front().first, -2) << "trunc toward zero of log10(2e-3)";
  EXPECT_EQ(decades.back().first, 0) << "ln 10 lies above ln 2";
}

// Eight writers push and sync while a reader walks the points under the lock, as the paint
// does: every point it sees is whole, and the counts add up at the end.
TEST(StatusPlot, WritersAndAPainterShareTheLock) {
  StatusPlot plot(StatusPlot::error_plot);
  plot.setup(nullptr, 5, false, 0, 0);
  std::atomic<bool> over{false};
  std::atomic<int> bad{0};
  std::thread painter([&] {
    while (!over.load()) {
      // The lock spans both loops because the count and the point are read by separate calls; a
      // sync between them could trim the trace and leave the index past its end.
      Locker hold(plot.lock, "painter", 0);
      for (int k = 0; k < plot.traces(); ++k)
        for (int j = 0; j < plot.points(k); ++j)
          if (plot.y(k, j) != 2 * plot.x(k, j)) ++bad;
      plot.changed = false;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&, w] {
      for (int i = 1; i <= 100; ++i) {
        // With y = 2x a torn or mixed point shows up as a mismatch. Eight writers over five traces
        // put two on traces 0 to 2, 200 points each, and one on traces 3 and 4.
        plot.push_xy(w % 5, i, 2.0 * i);
        if (i % 20 == 0) plot.sync();
      }
    });
  for (std::thread& t : writers) t.join();
  // Raised after the writers have ended, so the painter overlaps their work; joining it makes the
  // unlocked reads below free of races.
  over = true;
  painter.join();
  EXPECT_EQ(bad.load(), 0);
  int total = 0;
  for (int k = 0; k < 5; ++k) total += plot.points(k);
  EXPECT_EQ(total, 8 * 100) << "at most 200 points per trace: nothing trimmed";
}

}  // namespace

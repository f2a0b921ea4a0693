// The time driver's choice of the next plot time: the earliest listed time strictly after t
// over the time lists (cycle lists take no part), the end time when none is earlier; each
// list's index moves past the times already reached.
#include <gtest/gtest.h>

#include "plot/PlotTimeList.h"
#include "problem/PDEData.h"
#include "solve/TimeSolve.h"

namespace {

void add_times(PDEData& p, std::initializer_list<double> times, int cycle = 0) {
  if (!p.plottime_list) p.plottime_list.reset(new PlotTimeList);
  const int i = p.plottime_list->add_record(0);
  PlotTime& r = (*p.plottime_list)[i];
  r.cycle = cycle;
  for (double t : times) r.times.push(t);
}

}  // namespace

TEST(TimeDriverTest, TheNextPlotTimeIsTheEarliestLaterOneOrTheEnd) {
  PDEData p;
  p.end_time = 1.0;
  EXPECT_EQ(TimeSolve::next_plot_time(p, 0.0), 1.0);  // no lists: the end time
  add_times(p, {0.1, 0.5, 2.0});
  add_times(p, {0.3});
  add_times(p, {0.05}, 10);  // a cycle list: its times are not plot times
  struct Case {
    double t, next;
    int first_index;  // the first list's index after the call
  } cases[] = {
      {0.0, 0.1, 1},  {0.1, 0.3, 2},  // a time equal to t is passed
      {0.2, 0.3, 2},  {0.3, 0.5, 2},  {0.5, 1.0, 3},  // 2.0 lies beyond the end
      {2.5, 1.0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TimeSolve::next_plot_time(p, c.t), c.next) << c.t;
    EXPECT_EQ((*p.plottime_list)[1].next_time, c.first_index) << c.t;
  }
  EXPECT_EQ((*p.plottime_list)[3].next_time, 0);  // the cycle list is left alone
}

// The plot list: growth with stable indices, deletion of every plot once, and a make and
// release cycle that leaves the thread's storage tally where it started.
#include "plot/PlotList.h"

#include <gtest/gtest.h>

#include "base/ThreadTable.h"
#include "draw/Palette.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotKinds.h"
#include "plot/PlotTimeList.h"
#include "problem/PDEData.h"
#include "support/TreeBuild.h"

namespace {

// Counts its own destructions.
class CountedPlot : public SummaryPlot {
public:
  explicit CountedPlot(int* deaths) : SummaryPlot(11, nullptr), deaths_(deaths) {}
  ~CountedPlot() override { ++*deaths_; }

private:
  int* deaths_;
};

TEST(PlotList, GrowsBy32WithStableIndicesAndDeletesEachPlotOnce) {
  int deaths = 0;
  Plot* first = nullptr;
  {
    PlotList list;
    EXPECT_EQ(list.capacity, 0);
    for (int i = 1; i <= 33; ++i) {
      auto* plot = new CountedPlot(&deaths);
      if (i == 1) first = plot;
      EXPECT_EQ(Plot::push(list, plot), i);
      EXPECT_EQ(list.capacity, i <= 32 ? 32 : 64) << i;
    }
    EXPECT_EQ(list[1], first);
    EXPECT_EQ(list.count, 33);
    EXPECT_EQ(list[34], nullptr);
  }
  EXPECT_EQ(deaths, 33);
}

TEST(PlotList, ResizeNeverDropsSlots) {
  int deaths = 0;
  PlotList list;
  Plot::push(list, new CountedPlot(&deaths));
  Plot::resize(list, 1, 5);  // smaller than the capacity: nothing moves
  EXPECT_EQ(list.capacity, 32);
  Plot::resize(list, 40, 10);  // the count wins
  EXPECT_EQ(list.capacity, 40);
  EXPECT_EQ(list.count, 40);
  EXPECT_NE(list[1], nullptr);
  EXPECT_EQ(list[40], nullptr);  // null slots are skipped when the list goes
}

TEST(PlotList, AParseAndReleaseCycleLeavesNoStorage) {
  ThreadRecord* thread = find_thread_record(-1);
  process_palette();  // built once for the process by its first use
  const int64_t before = thread->bytes_in_use;
  {
    PDEData problem;
    make_plot_lists(&problem);
    for (int kind : {1, 6, 10, 15}) {
      Plot* plot = Plot::make_plot(kind, &problem);
      plot->exprs.push(tb::var("u"));
      plot->titles.push_text("title");
      plot->level_list.push(1.0);
      plot->plotbase = PlotBase::push(*problem.plotbase_list, &problem);
      plot->plotbase->OnRegion.push(2);
      PlotBase::assign_plotbase(*problem.plotbase_list);
      Plot::push(*problem.plot_list, plot);
      Plot::push(*problem.plot_list, plot->replicate(2));
    }
    PlotTime& record = (*problem.plottime_list)[problem.plottime_list->add_record(1)];
    record.times.push(0.5);
    record.plots.push(1);
    EXPECT_EQ(problem.plot_list->count, 8);
    EXPECT_EQ(problem.plotbase_list->count, 1);  // equal domains share one base
  }
  EXPECT_EQ(thread->bytes_in_use, before);
}

TEST(PlotTimeList, GrowsBySixFifthsPlusTenAndClearsNewRecords) {
  PlotTimeList list;
  EXPECT_EQ(list.add_record(0), 1);
  EXPECT_EQ(list.capacity, 10);
  list[1].cycle = 4;
  list[1].times.push(1.0);
  list[1].times.push(2.0);
  for (int i = 2; i <= 10; ++i) list.add_record(1);
  EXPECT_EQ(list.capacity, 10);
  EXPECT_EQ(list.add_record(1), 11);
  EXPECT_EQ(list.capacity, 22);
  // The moved record kept its values and vectors; the new one is clear.
  EXPECT_EQ(list[1].cycle, 4);
  ASSERT_EQ(list[1].times.length, 2);
  EXPECT_EQ(list[1].times[2], 2.0);
  EXPECT_EQ(list[11].monitor, 1);
  EXPECT_EQ(list[11].cycle, 0);
  EXPECT_EQ(list[11].times.length, 0);
  EXPECT_EQ(list[1].monitor, 0);
}

}  // namespace

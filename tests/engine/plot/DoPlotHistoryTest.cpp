// History points: stage and time histories gather their values (globally or at AT points)
// and their abscissas; an evaluation error records 0; an empty history list does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/DoPlot.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/TreeBuild.h"

namespace {

std::vector<double> values(const DVector& v) {
  std::vector<double> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

struct HistoryJob {
  NumberedSquare square{2, 1};
  PDEData& p = square.pde;
  std::unique_ptr<PDEData> slot{&p};  // the evaluator's problem slot (not owning)
  Evaluator ev;
  HistoryJob() {
    p.mesh = &square.mesh;
    p.dimension = 2;
    p.handle = &slot;
    p.plot_list.reset(new PlotList);
    ev.bind(&slot);
  }
  ~HistoryJob() { (void)slot.release(); }
  HistoryPlot* add(char kind) {
    auto* h = new HistoryPlot(10, &p);
    h->abscissa_kind = kind;
    Plot::push(*p.plot_list, h);
    p.histories.push(p.plot_list->count);
    return h;
  }
};

Tree* at(double x, double y) {
  Tree* t = tb::bin(treeop::pointval, tb::num(x), tb::num(y));
  return t;
}

TEST(DoPlotHistory, StageAndTimeHistoriesGatherTheirOwnPoints) {
  HistoryJob job;
  HistoryPlot* stage = job.add('S');
  stage->exprs.push(tb::num(2.5));
  stage->exprs.push(tb::leaf(treeop::tableval));  // no table list: the evaluation raises, 0 is kept
  HistoryPlot* time = job.add('T');
  time->exprs.push(tb::num(1));
  HistoryPlot* points = job.add('S');
  points->exprs.push(tb::coord(1));
  points->exprs.push(tb::coord(2));
  points->at_points.push(at(0.25, 0.5));
  points->at_points.push(at(0.75, 0.125));
  DoPlot::history_point(job.p, nullptr, job.ev, 'S', 1);
  DoPlot::history_point(job.p, nullptr, job.ev, 'S', 2);
  EXPECT_EQ(values(stage->history_values[1][1]), (std::vector<double>{2.5, 2.5}));
  EXPECT_EQ(values(stage->history_values[2][1]), (std::vector<double>{0, 0}));
  EXPECT_EQ(values(stage->abscissa_values), (std::vector<double>{1, 2}));
  EXPECT_EQ(time->history_values.length, 0);
  EXPECT_TRUE(job.p.history_times.empty());
  // Expression g at point j: group g, item j.
  ASSERT_EQ(points->history_values.length, 2);
  EXPECT_NEAR(points->history_values[1][1][2], 0.25, 1e-12);
  EXPECT_NEAR(points->history_values[1][2][1], 0.75, 1e-12);
  EXPECT_NEAR(points->history_values[2][1][1], 0.5, 1e-12);
  EXPECT_NEAR(points->history_values[2][2][2], 0.125, 1e-12);
  DoPlot::history_point(job.p, nullptr, job.ev, 'T', 0.5);
  EXPECT_EQ(values(time->history_values[1][1]), (std::vector<double>{1}));
  EXPECT_EQ(job.p.history_times, (std::vector<double>{0.5}));
  EXPECT_EQ(time->abscissa_values.length, 0);  // the time is in history_times
  EXPECT_EQ(stage->abscissa_values.length, 2);
}

TEST(DoPlotHistory, WithoutHistoriesNothingIsGathered) {
  HistoryJob job;
  DoPlot::history_point(job.p, nullptr, job.ev, 'T', 3);
  EXPECT_TRUE(job.p.history_times.empty());
  EXPECT_EQ(job.ev.time, 3.0);  // the evaluator is bound to the point's time all the same
}

}  // namespace

// History points: stage and time histories gather their values (globally or at AT points)
// and their abscissas; an evaluation error records 0; an empty history list does nothing;
// named AT points are read at the mesh node the analysis tied them to, through a whole run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/DoPlot.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/Raised.h"
#include "support/SteadyJob.h"
#include "support/ThreadLog.h"
#include "symbolic/Formulas.h"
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
  stage->exprs.push(tb::un(treeop::logop, tb::num(-1)));  // the evaluation raises, 0 is kept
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

// A named point tagged with a mesh node is read at that node (wherever its definition puts
// it); one the analysis found on no joint (tag 0) is its definition evaluated; a tag beyond
// the mesh's nodes is the located script error.
TEST(DoPlotHistory, NamedPointsAreReadAtTheirMeshNode) {
  HistoryJob job;
  HistoryPlot* h = job.add('S');
  h->exprs.push(tb::coord(1));
  h->position = TextLoc(nullptr, 7, 3, 7, 9);
  const int node = job.square.mesh.nnodes;
  const DPoint3 corner = job.square.mesh.pos[node];
  h->at_points.push(at(0.125, 0.25));  // named, tied to the last node
  h->at_points.push(at(0.375, 0.5));   // named, on no joint
  for (int k : {5, 6}) h->at_index.push(k);
  for (int tag : {node, 0}) h->at_tags.push(tag);
  DoPlot::history_point(job.p, nullptr, job.ev, 'S', 1);
  EXPECT_NEAR(h->history_values[1][1][1], corner.x, 1e-12);
  EXPECT_NEAR(h->history_values[1][2][1], 0.375, 1e-12);
  h->get_atpoints(&job.ev);
  ASSERT_EQ(h->at_coords.length, 2);
  EXPECT_EQ(h->at_coords[1].x, corner.x);
  EXPECT_EQ(h->at_coords[1].y, corner.y);
  EXPECT_NEAR(h->at_coords[2].x, 0.375, 1e-12);
  EXPECT_NEAR(h->at_coords[2].y, 0.5, 1e-12);
  h->at_tags[1] = node + 1;
  EXPECT_EQ(raised([&] { DoPlot::history_point(job.p, nullptr, job.ev, 'S', 2); }),
            "category 100: Line 7 Col 3: 'AT' location not found!");
  EXPECT_EQ(raised([&] { h->get_atpoints(&job.ev); }),
            "category 100: Line 7 Col 3: 'AT' location not found!");
}

// Through the real stages: the parse gives the named points their numbers, the analysis ties
// those on a joint to its mesh node (a movable one through its parameter too), and every stage
// end reads u = stage * x there.
class NamedHistoryRun : public SteadyJob {};

TEST_F(NamedHistoryRun, StageHistoriesAtNamedPoints) {
  ASSERT_TRUE(run("SELECT STAGES = 2 AUTOSTAGE\nVARIABLES u\n"
                  "DEFINITIONS k = STAGED(1, 2) P = POINT(1, 1) Q = MOVABLE POINT(1, 0) "
                  "C = POINT(0.25, 0.5)\n"
                  "EQUATIONS u: div(grad(u)) = 0\n"
                  "BOUNDARIES REGION 1 START(0,0) VALUE(u) = k*x LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                  "HISTORIES STAGE_HISTORY(u) AT P, C, (0.75, 0.5), Q\nEND\n"))
      << log();
  PDEData& p = problem();
  EXPECT_EQ(p.stage, 2);
  ASSERT_EQ(p.histories.length, 1);
  auto& h = static_cast<HistoryPlot&>(*(*p.plot_list)[p.histories[1]]);
  const CompMesh& mesh = *p.mesh;
  ASSERT_EQ(h.at_tags.length, 4);
  for (int j : {1, 4}) {
    const int node = h.at_tags[j];
    ASSERT_GT(node, 0) << j;
    ASSERT_LE(node, mesh.nnodes) << j;
    EXPECT_NEAR(mesh.pos[node].x, 1, 1e-12) << j;
    EXPECT_NEAR(mesh.pos[node].y, j == 1 ? 1 : 0, 1e-12) << j;
  }
  EXPECT_EQ(h.at_tags[2], 0) << "C lies on no joint";
  EXPECT_EQ(h.at_tags[3], 0);
  const double xs[4] = {1, 0.25, 0.75, 1};
  ASSERT_EQ(h.history_values.length, 1);
  ASSERT_EQ(h.history_values[1].length, 4);
  for (int j = 1; j <= 4; ++j) {
    ASSERT_EQ(h.history_values[1][j].length, 2) << j;
    for (int stage = 1; stage <= 2; ++stage)
      EXPECT_NEAR(h.history_values[1][j][stage], stage * xs[j - 1], 1e-9) << j << " " << stage;
  }
  // A moved node carries its named points along: P through its tag, the movable Q through
  // the node its parameter was tied to.
  const int q = h.at_index[4];
  const int q_node = p.formulas->params.entry(q)->node_tag;
  ASSERT_GT(q_node, 0);
  p.mesh->pos[h.at_tags[1]].x = 0.875;
  p.mesh->pos[q_node].y = 0.125;
  Evaluator& ev = *p.evaluator;
  ev.set_mesh(*p.mesh);
  h.at_tags[4] = 0;  // read Q by its Movable Point tree
  EXPECT_EQ(h.at_position(1, &ev).x, 0.875);
  EXPECT_EQ(h.at_position(4, &ev).y, 0.125);
  EXPECT_EQ(h.at_position(2, &ev).x, 0.25);
}

}  // namespace

// A failed value still stores 0, but the history's first failure in the run is logged with
// the expression, the point and the abscissa (and warned once); later failures are not.
TEST(DoPlotHistory, TheFirstFailedValueOfAHistoryIsLoggedOnce) {
  HistoryJob job;
  HistoryPlot* h = job.add('S');
  h->exprs.push(tb::un(treeop::logop, tb::num(-1)));
  h->expr_names.push_text("ln(-1)");
  h->titles.push_text("logs");
  h->at_points.push(at(0.25, 0.5));
  FILE* log = std::tmpfile();
  {
    ThreadLog capture(log);
    DoPlot::history_point(job.p, nullptr, job.ev, 'S', 1);
    DoPlot::history_point(job.p, nullptr, job.ev, 'S', 2);
  }
  EXPECT_EQ(values(h->history_values[1][1]), (std::vector<double>{0, 0}));
  std::rewind(log);
  std::string text;
  for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
  std::fclose(log);
  const std::string entry = "HISTORY logs: the value of ln(-1) at (0.25,0.5) failed at 1 (";
  ASSERT_NE(text.find(entry), std::string::npos) << text;
  EXPECT_EQ(text.find(entry, text.find(entry) + 1), std::string::npos) << text;
  EXPECT_EQ(text.find("failed at 2"), std::string::npos) << text;
}

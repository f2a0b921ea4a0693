// The plot-mesh worker: four framed bases of a P2 solution built on a team of four workers
// give the meshes of the serial build, and so do two bases built one after the other with
// their copies and splits on teams of 2, 3 and 8 workers (every array equal); a failed build
// does not stop the others and is raised afterwards; every borrowed evaluator is given back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/ServiceThreadVector.h"
#include "expr/ThreadWorkspace.h"
#include "eval/EvaluatorPool.h"
#include "plot/DoPlot.h"
#include "plot/Plot.h"
#include "plot/PlotKinds.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "plot/PlotMesh.h"
#include "support/CompMeshFixtures.h"
#include "support/PlotBuildList.h"
#include "support/PlotMeshSame.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// A P2 square with four framed bases in the build list.
struct FourBases {
  NumberedSquare sq{6, 2};
  FourBases() {
    PDEData& p = sq.pde;
    p.mesh = &sq.mesh;
    const DRect3 frames[4] = {{0, 0, 0, 0.5, 0.5, 0}, {0.3, 0.1, 0, 0.9, 0.6, 0}, {0.2, 0.5, 0, 0.7, 0.9, 0},
                              {0.05, 0.05, 0, 0.35, 0.95, 0}};
    add_framed_bases(p, frames, 4, 12);
  }
  PlotBase& base(int i) { return *(*sq.pde.plotbase_list)[i]; }
};

void expect_same_mesh(const PlotMesh& a, const PlotMesh& b) {
  ASSERT_EQ(a.nnodes, b.nnodes);
  ASSERT_EQ(a.ncells, b.ncells);
  for (int n = 1; n <= a.nnodes; ++n) {
    EXPECT_EQ(a.pos[n].x, b.pos[n].x);
    EXPECT_EQ(a.pos[n].y, b.pos[n].y);
    EXPECT_EQ(a.refpos[n].x, b.refpos[n].x);
  }
  for (int c = 1; c <= a.ncells; ++c) {
    EXPECT_EQ(a.refcell[c], b.refcell[c]);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(a.nodix(c, k), b.nodix(c, k));
  }
}

}  // namespace

// Two bases: one a small frame, one a frame over most of the square.
struct TwoBases {
  NumberedSquare sq{8, 2};
  TwoBases() {
    PDEData& p = sq.pde;
    p.mesh = &sq.mesh;
    const DRect3 frames[2] = {{0.1, 0.1, 0, 0.6, 0.5, 0}, {0.02, 0.01, 0, 0.97, 0.99, 0}};
    add_framed_bases(p, frames, 2, 20);
  }
  PlotBase& base(int i) { return *(*sq.pde.plotbase_list)[i]; }
};

TEST(DoPlotMeshes, TwoBasesSplitOnTheTeamGiveTheSerialMeshes) {
  TwoBases serial;
  DoPlot::build_mesh_list(serial.sq.pde, nullptr, nullptr);
  for (const int w : {2, 3, 8}) {
    TwoBases teamed;
    ServiceThreadVector team(w, stdout, stdout);
    DoPlot::build_mesh_list(teamed.sq.pde, &team, nullptr);
    for (int i = 1; i <= 2; ++i) {
      const std::string what = "base " + std::to_string(i) + " at " + std::to_string(w);
      ASSERT_EQ(serial.base(i).pvalid, 1) << what;
      ASSERT_EQ(teamed.base(i).pvalid, 1) << what;
      EXPECT_GT(serial.base(i).pmesh->ncells, 100) << what;
      EXPECT_EQ(teamed.base(i).build_team, nullptr) << what;
      EXPECT_EQ(serial.base(i).pmesh->team_splits, 0) << what;
      EXPECT_EQ(teamed.base(i).pmesh->team_splits, 1) << what;
      expect_same_mesh(*serial.base(i).pmesh, *teamed.base(i).pmesh, what);
    }
    EXPECT_EQ(ThreadWorkspace::of_thread(-1).pool->top, 0);
  }
}

TEST(DoPlotMeshes, FourWorkersBuildTheMeshesOfTheSerialBuild) {
  FourBases serial, threaded;
  DoPlot::build_mesh_list(serial.sq.pde, nullptr, nullptr);
  ServiceThreadVector team(4, stdout, stdout);
  DoPlot::build_mesh_list(threaded.sq.pde, &team, nullptr);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(serial.base(i).pvalid, 1);
    ASSERT_EQ(threaded.base(i).pvalid, 1);
    EXPECT_EQ(serial.base(i).framesmall, 1);
    EXPECT_GT(serial.base(i).pmesh->ncells, 20);
    expect_same_mesh(*serial.base(i).pmesh, *threaded.base(i).pmesh);
  }
  EXPECT_EQ(ThreadWorkspace::of_thread(-1).pool->top, 0);
}

TEST(DoPlotMeshes, AFailedBuildDoesNotStopTheOthers) {
  for (bool threads : {false, true}) {
    SCOPED_TRACE(threads);
    FourBases f;
    f.base(2).gonxtree = un(treeop::recipop, num(0));
    f.base(2).gonytree = num(1);
    ServiceThreadVector team(2, stdout, stdout);
    std::string message = raised([&] { DoPlot::build_mesh_list(f.sq.pde, threads ? &team : nullptr, nullptr); });
    EXPECT_NE(message.find("Reciprocal of Zero"), std::string::npos) << message;
    EXPECT_EQ(f.base(1).pvalid, 1);
    EXPECT_EQ(f.base(2).pvalid, 0);
    EXPECT_EQ(f.base(3).pvalid, 1);
    EXPECT_EQ(f.base(4).pvalid, 1);
    EXPECT_EQ(ThreadWorkspace::of_thread(-1).pool->top, 0);
    // The next pass builds the failed base again and leaves the valid ones untouched.
    PlotMesh* kept = f.base(1).pmesh;
    Free_Tree(&f.base(2).gonxtree);
    Free_Tree(&f.base(2).gonytree);
    DoPlot::build_mesh_list(f.sq.pde, threads ? &team : nullptr, nullptr);
    EXPECT_EQ(f.base(2).pvalid, 1);
    EXPECT_EQ(f.base(1).pmesh, kept);
  }
}

TEST(DoPlotMeshes, PreplotBuildsTheListedBasesInThePass) {
  FourBases f;
  PDEData& p = f.sq.pde;
  f.sq.pde.settings.PREPLOT = 1;
  // A contour plot on base 3.
  Plot* plot = Plot::make_plot(kind_contour, &p);
  plot->plotbase = &f.base(3);
  Plot::push(*p.plot_list, plot);
  LVector list;
  list.push(1);
  DoPlot::get_mesh_list(p, list, "Plots", nullptr);
  EXPECT_EQ(p.mesh_bases.length, 1);
  EXPECT_EQ(f.base(3).pvalid, 1);
  EXPECT_EQ(f.base(3).plotlink, plot);
  EXPECT_EQ(f.base(1).pvalid, 0);
}

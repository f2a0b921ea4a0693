// The lineout curves: one pen and letter per curve, pieces broken at the chain's holes, the
// log floor, and the path marks.
#include <gtest/gtest.h>

#include <algorithm>

#include "draw/DrawOps.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "plot/ElevationPlot.h"
#include "support/DrawTexts.h"
#include "support/PlotSquare.h"
#include "support/TreeBuild.h"

using namespace tb;
using namespace treeop;

namespace {

// A lineout of two chains (a path across a hole of the square) drawn in an elevation plot.
struct LineoutFixture {
  PlotSquare sq{8};
  ElevationPlot plot{1, sq.slot.get()};
  DVector2 curves;
  DPoint2Vector placed;
  LineoutFixture() {
    for (int c = 1; c <= sq.mesh.ncells; ++c) {
      double x = 0;
      for (int k = 1; k <= 3; ++k) x += sq.mesh.pos[sq.mesh.nodix(c, k)].x / 3;
      sq.mesh.cellreg[c] = x > 0.375 && x < 0.625 ? 2 : 1;
    }
    PlotBase& b = sq.base;
    b.OnRegion.push(1);
    b.fromto = 1;
    b.fromtree = bin(pointval, num(0.05), num(0.3));
    b.totree = bin(pointval, num(0.95), num(0.3));
    b.npointx = 9;
    b.validate_1d_plotmesh(sq.mesh, &sq.ev);
    const int n = b.pmesh->nnodes;
    curves.Resize(2, 2);
    for (int i = 1; i <= 2; ++i) {
      curves[i].resize(n, n);
      for (int k = 1; k <= n; ++k) curves[i][k] = i * b.pmesh->refpos[k].x - 0.5;
    }
    b.pathmarks.push(1);
    b.pathmarks.push(n);
    plot.drawing.select_list(list_data);
    plot.drawing.frame_box = DRect2{0, -1, 1, 2};
  }
  std::vector<DrawOpWords> ops() { return load_ops(*plot.drawing.page->data_list); }
};

int count_op(const std::vector<DrawOpWords>& ops, int op) {
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [op](const DrawOpWords& o) { return o.op == op; }));
}

}  // namespace

TEST(PlotBaseLineoutDraw, EachCurveGetsItsPenAndLetterAndBreaksAtTheHole) {
  LineoutFixture f;
  ASSERT_EQ(f.sq.base.pmesh->nnodes, 10);
  f.sq.base.show_lineout(f.plot.drawing, f.curves, f.placed, false, 0, -0.5);
  const std::vector<DrawOpWords> ops = f.ops();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().op, DLclipwin);
  // Two pieces per curve, a letter per piece, then the two path marks.
  EXPECT_EQ(count_op(ops, DLpoly) + count_op(ops, DLpolyp), 4);
  EXPECT_EQ(printed_texts(*f.plot.drawing.page->data_list),
            (std::vector<std::string>{"1", "1", "2", "2", "^", "^"}));
  EXPECT_EQ(f.placed.length, 4);
  std::vector<int> pens;
  for (const DrawOpWords& o : ops)
    if (o.op == DLpencolorop) pens.push_back(o.i(0));
  EXPECT_EQ(pens, (std::vector<int>{PlotStyle::level_colour(&f.plot.style, 1, 2),
                                    PlotStyle::level_colour(&f.plot.style, 2, 2)}));
  EXPECT_EQ(count_op(ops, DLunclip), 1);
  // The abscissae are the nodes' plot positions (the path's X here).
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(f.sq.base.node_scratch[k], f.sq.base.pmesh->refpos[k].x);
}

TEST(PlotBaseLineoutDraw, NoLabelsAndTheLogFloor) {
  LineoutFixture f;
  f.plot.drawing.log_y = 1;
  f.sq.base.show_lineout(f.plot.drawing, f.curves, f.placed, true, 0.01, -0.5);
  EXPECT_EQ(printed_texts(*f.plot.drawing.page->data_list), (std::vector<std::string>{"^", "^"}));
  EXPECT_EQ(f.placed.length, 0);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= f.curves[i].length; ++k) EXPECT_GE(f.curves[i][k], 0.01);
  EXPECT_EQ(f.curves[1][1], 0.01);  // 0.05 - 0.5 raised to the floor
}

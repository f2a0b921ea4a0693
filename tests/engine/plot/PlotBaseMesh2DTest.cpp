// The 2D plot-mesh builder: the cells a plot marks (regions, zoom windows, window corners),
// the resolution refinement, interior feature sides, the deformed grid and the grid map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "expr/TreeVector.h"
#include "plot/Plot.h"
#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;
using namespace treeop;

namespace {

int marked(const BitVector& set) { return set.count(); }

// The centroid of a plot cell lies in its source cell (the reference survived the split).
bool centroid_in_source(const PlotMesh& m, const CoreMesh& source, int cell) {
  DPoint3 c{0, 0, 0};
  for (int k = 1; k <= 3; ++k) {
    const DPoint3& p = m.refpos[m.nodix(cell, k)];
    c = DPoint3{c.x + p.x / 3, c.y + p.y / 3, 0};
  }
  double l[5];  // 1-based, the fourth entry cleared too
  const int s = m.refcell[cell];
  return source.triangle_coords(s, l, c) > -1e-12;
}

}  // namespace

TEST(PlotBaseMesh2D, RegionPlotsTakeEveryCellOfTheirRegionsWhateverTheWindow) {
  PlotSquare sq(4);
  for (int c = 1; c <= sq.mesh.ncells; ++c) sq.mesh.cellreg[c] = c <= 8 ? 1 : 2;  // lower half region 1
  sq.base.OnRegion.push(2);
  sq.base.zoomed = 1;
  sq.base.keepbox = DRect2{0, 0, 0.1, 0.1};  // lies in region 1
  sq.base.map_2dplot_cells(sq.mesh, &sq.ev);
  EXPECT_EQ(marked(sq.base.cellmark), 24);
  for (int c = 1; c <= sq.mesh.ncells; ++c) EXPECT_EQ(sq.base.cellmark.test(c), c > 8) << c;
  EXPECT_EQ(marked(sq.base.nodemark), 20);  // rows y = 0.25 .. 1
}

TEST(PlotBaseMesh2D, AWindowInsideOneCellStillGetsThatCell) {
  PlotSquare sq(2);  // cell 1: (0,0) (0.5,0) (0.5,0.5)
  sq.base.zoomed = 1;
  sq.base.keepbox = DRect2{0.30, 0.05, 0.35, 0.10};
  sq.base.map_2dplot_cells(sq.mesh, &sq.ev);
  EXPECT_EQ(marked(sq.base.cellmark), 1);
  EXPECT_TRUE(sq.base.cellmark.test(1));
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(sq.base.ccorners[k], 1) << k;
  EXPECT_EQ(marked(sq.base.nodemark), 3);
  EXPECT_EQ(marked(sq.base.sidemark), 3);
  // A corner outside the mesh gives 0 and is not an error.
  sq.base.keepbox = DRect2{0.9, 0.9, 1.5, 1.5};
  sq.base.map_2dplot_cells(sq.mesh, &sq.ev);
  EXPECT_GT(sq.base.ccorners[1], 0);
  EXPECT_EQ(sq.base.ccorners[2], 0);
  EXPECT_EQ(sq.base.ccorners[3], 0);
  EXPECT_EQ(sq.base.ccorners[4], 0);
}

TEST(PlotBaseMesh2D, RefinementSplitsEveryCellAboveHalfHSquared) {
  PlotSquare sq(2);
  sq.base.map_2dplot_cells(sq.mesh, &sq.ev);
  std::unique_ptr<PlotMesh> m(sq.base.copy_pmesh(sq.mesh, true));
  const double h = 0.2;  // npointx 10, order 2, a unit box
  PlotBase::refine_2d_plotmesh(*m, h);
  double area = 0;
  for (int c = 1; c <= m->ncells; ++c) {
    ASSERT_TRUE(m->cell_live(c));
    const double a = DPoint::area3(m->pos[m->nodix(c, 1)], m->pos[m->nodix(c, 2)], m->pos[m->nodix(c, 3)]);
    EXPECT_LE(a, 0.02 + 1e-15) << c;
    EXPECT_TRUE(centroid_in_source(*m, sq.mesh, c)) << c;
    area += a;
  }
  EXPECT_NEAR(area, 1, 1e-12);
  EXPECT_GT(m->ncells, 8);
  for (int n = 1; n <= m->nnodes; ++n) EXPECT_EQ(m->refpos[n].x, m->pos[n].x);
  EXPECT_EQ(m->check_mesh("REFINE", 0x01 | 0x10, 0), "");
  // At most ten passes: a size no pass count reaches stops there, and another call goes on.
  std::unique_ptr<PlotMesh> tiny(sq.base.copy_pmesh(sq.mesh, true));
  PlotBase::refine_2d_plotmesh(*tiny, 1e-9);
  EXPECT_GT(tiny->ncells, 8 << 9);
  double largest = 0;
  for (int c = 1; c <= tiny->ncells; ++c)
    largest = std::max(largest, DPoint::area3(tiny->pos[tiny->nodix(c, 1)], tiny->pos[tiny->nodix(c, 2)],
                                              tiny->pos[tiny->nodix(c, 3)]));
  EXPECT_GT(largest, 1e-18);  // cells above the limit remain: the passes ended, not the splits
}

TEST(PlotBaseMesh2D, TheBuilderRefinesToTheRequestedResolution) {
  PlotSquare sq(2);
  sq.base.npointx = 10;
  sq.base.keepbox = DRect2{0, 0, 1, 1};
  sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev);
  ASSERT_NE(sq.base.pmesh, nullptr);
  const PlotMesh& m = *sq.base.pmesh;
  // h = 1 * sqrt(1) / 10 for an order-1 mesh.
  for (int c = 1; c <= m.ncells; ++c)
    EXPECT_LE(DPoint::area3(m.pos[m.nodix(c, 1)], m.pos[m.nodix(c, 2)], m.pos[m.nodix(c, 3)]), 0.005 + 1e-15);
  EXPECT_EQ(sq.base.splittable, 1);
  // No resolution asked: the copy stays as it was.
  PlotSquare plain(2);
  plain.base.pmesh_from_cmesh(plain.mesh, &plain.ev);
  EXPECT_EQ(plain.base.pmesh->ncells, 8);
  EXPECT_EQ(plain.base.pmesh->nnodes, 9);
}

TEST(PlotBaseMesh2D, InteriorBoundarySidesWithinOneMaterialAreFeatures) {
  PlotSquare sq(2);
  // The diagonal side between cells 1 and 2 carries a boundary id.
  const int k = sq.mesh.nabor_index(1, 2);
  ASSERT_GT(k, 0);
  const int side = sq.mesh.sidix(1, k);
  sq.mesh.sbdid[side] = 7;
  sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev);
  const PlotMesh& m = *sq.base.pmesh;
  int features = 0;
  for (int s = 1; s <= m.nsides; ++s)
    if (m.sideflags[s] & SideFlag::FEATURE) {
      ++features;
      EXPECT_EQ(m.sbdid[s], 7);
    }
  EXPECT_EQ(features, 1);
  // Across a material change the side is not a feature and the nodes are split.
  PlotSquare two(2);
  two.mesh.sbdid[side] = 7;
  two.mesh.cellmat[2] = 2;
  two.base.pmesh_from_cmesh(two.mesh, &two.ev);
  const PlotMesh& t = *two.base.pmesh;
  for (int s = 1; s <= t.nsides; ++s) EXPECT_FALSE(t.sideflags[s] & SideFlag::FEATURE) << s;
  EXPECT_GT(t.nnodes, 9);
}

TEST(PlotBaseMesh2D, ADeformedGridMovesEachNodeOnceAndTakesItsWindow) {
  PlotSquare sq(2);
  sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev);
  Owned gx(add(coord(1), num(1))), gy(mul(num(2), coord(2)));
  sq.base.gonxtree = gx.t;
  sq.base.gonytree = gy.t;
  sq.base.zoombox = DRect3{0, 0, 0, 0.5, 0.5, 0};  // holds nodes x, y in {0, 0.5}
  sq.base.deform_plot_mesh(sq.mesh, &sq.ev);
  sq.base.gonxtree = sq.base.gonytree = nullptr;
  const PlotMesh& m = *sq.base.pmesh;
  for (int n = 1; n <= m.nnodes; ++n) {
    EXPECT_DOUBLE_EQ(m.pos[n].x, m.refpos[n].x + 1);
    EXPECT_DOUBLE_EQ(m.pos[n].y, 2 * m.refpos[n].y);
  }
  EXPECT_DOUBLE_EQ(sq.base.zoombox.xmin, 1);
  EXPECT_DOUBLE_EQ(sq.base.zoombox.xmax, 1.5);
  EXPECT_DOUBLE_EQ(sq.base.zoombox.ymax, 1);
  EXPECT_DOUBLE_EQ(sq.base.keepbox.xmax, 1.5);
  // A window that holds no node: the deformed mesh's own box, never an inverted one.
  PlotSquare far(2);
  far.base.pmesh_from_cmesh(far.mesh, &far.ev);
  far.base.gonxtree = gx.t;
  far.base.gonytree = gy.t;
  far.base.zoombox = DRect3{5, 5, 0, 6, 6, 0};
  far.base.deform_plot_mesh(far.mesh, &far.ev);
  far.base.gonxtree = far.base.gonytree = nullptr;
  EXPECT_DOUBLE_EQ(far.base.zoombox.xmin, 1);
  EXPECT_DOUBLE_EQ(far.base.zoombox.xmax, 2);
  EXPECT_DOUBLE_EQ(far.base.zoombox.ymin, 0);
  EXPECT_DOUBLE_EQ(far.base.zoombox.ymax, 2);
}

TEST(PlotBaseMesh2D, TheGridMapGivesTheFirstTwoExpressions) {
  PlotSquare sq(2);
  treeVECTOR2 exprs;
  exprs.create(2);
  exprs[1].push(add(coord(1), coord(2)));
  exprs[2].push(mul(coord(1), num(3)));
  const DPoint3 p = sq.base.gridmap(DPoint3{0.25, 0.1, 0}, 1, exprs, &sq.ev);
  EXPECT_DOUBLE_EQ(p.x, 0.35);
  EXPECT_DOUBLE_EQ(p.y, 0.75);
  EXPECT_EQ(p.z, 0);
  exprs[2][1]->valclass = Tree::Vector;
  EXPECT_EQ(raised([&] { sq.base.gridmap(DPoint3{0.25, 0.1, 0}, 1, exprs, &sq.ev); }),
            "Error: Invalid Plot Data\n");
}

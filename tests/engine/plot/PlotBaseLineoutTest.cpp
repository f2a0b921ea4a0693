// One-dimensional plot meshes: the equal-segment chain of a straight path, its clipping to
// the mesh, region crossings, holes, renumbering and pen codes; the validation rules of 1D
// problems and the grid plot mesh; the axis clearance of cylindrical geometries.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "mesh/BasisDescriptor.h"
#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "symbolic/Metric.h"

using namespace tb;
using namespace treeop;

namespace {

// A straight path from (x1, y1) to (x2, y2) on the base.
void set_path(PlotBase& b, double x1, double y1, double x2, double y2, int npointx) {
  // Only records the request; the plot mesh is built when the test calls `validate_1d_plotmesh`,
  // so other settings such as `OnRegion` can still be made after this.
  b.fromto = 1;
  b.fromtree = bin(pointval, num(x1), num(y1));
  b.totree = bin(pointval, num(x2), num(y2));
  b.npointx = npointx;
}

// Regions by cell centroid: 2 right of x = split.
void split_regions(PlotSquare& sq, double split) {
  // A cell goes whole to one region by the mean x of its three vertices, so the region border is a
  // straight line only if `split` lies on a column of mesh nodes, as 0.5 does for the 4 by 4
  // square.
  for (int c = 1; c <= sq.mesh.ncells; ++c) {
    double x = 0;
    for (int k = 1; k <= 3; ++k) x += sq.mesh.pos[sq.mesh.nodix(c, k)].x / 3;
    sq.mesh.cellreg[c] = x > split ? 2 : 1;
  }
}

// Checks the chain invariants: nodes in order of abscissa, every segment's refcell holds its
// midpoint, neighbours link consecutive segments.
void expect_chain(PlotSquare& sq) {
  // In a plot mesh `pos.x` is the abscissa along the plot, while `refpos` is the same node's place
  // in the problem mesh.
  const PlotMesh& m = *sq.base.pmesh;
  for (int n = 2; n <= m.nnodes; ++n) EXPECT_LE(m.pos[n - 1].x, m.pos[n].x) << n;
  for (int c = 1; c <= m.ncells; ++c) {
    const DPoint3 &a = m.refpos[m.nodix(c, 1)], &b = m.refpos[m.nodix(c, 2)];
    const DPoint3 mid{0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0};
    // The evaluation point is tested against the loaded cell, so `refcell` has to be loaded before
    // `localize_inside` is asked about the midpoint.
    sq.mesh.load_element(*sq.ev.cell, m.refcell[c]);
    double margin = 0;
    EXPECT_TRUE(sq.ev.point->localize_inside(mid, 1e-9, margin)) << c;
    // A segment at the end of a chain has no positive neighbour here and is skipped, which lets
    // the same check serve paths broken by a hole.
    if (m.nabor(c, 1) > 0) {
      EXPECT_EQ(m.nodix(m.nabor(c, 1), 1), m.nodix(c, 2));
    }
  }
}

}  // namespace

TEST(PlotBaseLineout, APathInsideTheMeshGetsEqualSegments) {
  PlotSquare sq(4);
  set_path(sq.base, 0.1, 0.3, 0.9, 0.3, 50);
  ASSERT_TRUE(sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev));
  const PlotMesh& m = *sq.base.pmesh;
  ASSERT_EQ(m.nnodes, 51);
  ASSERT_EQ(m.ncells, 50);
  for (int n = 1; n <= 51; ++n) {
    // 0.8 over 50 segments gives a step of 0.016; `pos.x` starts at 0, `refpos.x` at the path's
    // 0.1.
    EXPECT_NEAR(m.pos[n].x, (n - 1) * 0.016, 1e-12);
    EXPECT_NEAR(m.refpos[n].x, 0.1 + (n - 1) * 0.016, 1e-12);
    EXPECT_DOUBLE_EQ(m.refpos[n].y, 0.3);
    // Mark 2 opens a chain, 3 closes it and 1 continues it.
    EXPECT_EQ(m.linemark[n], n == 1 ? 2 : n == 51 ? 3 : 1);
  }
  expect_chain(sq);
  EXPECT_EQ(sq.base.axistag, 1);
  EXPECT_STREQ(sq.base.axlabel.c_str(), "X");
  // For a path parallel to an axis the box holds the coordinate itself, 0.1 to 0.9, not the
  // distance 0 to 0.8.
  EXPECT_DOUBLE_EQ(sq.base.fitbox.xmin, 0.1);
  EXPECT_NEAR(sq.base.fitbox.xmax, 0.9, 1e-12);
  EXPECT_EQ(sq.slot->progress.steps.load(), 1);
  // Already valid: nothing is rebuilt, the gauge does not move.
  const PlotMesh* kept = sq.base.pmesh;
  EXPECT_TRUE(sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev));
  EXPECT_EQ(sq.base.pmesh, kept);
  EXPECT_EQ(sq.slot->progress.steps.load(), 1);
}

TEST(PlotBaseLineout, AQuadraticMeshDoublesTheSegmentsAndOneSegmentIsNoMesh) {
  PlotSquare sq(4);
  // The basis is swapped before validation because the segment count depends on it: the same
  // request for 50 segments now gives 100.
  sq.mesh.basis = &basis_lookup(2, 2);
  set_path(sq.base, 0.1, 0.3, 0.9, 0.7, 50);
  ASSERT_TRUE(sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev));
  EXPECT_EQ(sq.base.pmesh->ncells, 100);
  EXPECT_STREQ(sq.base.axlabel.c_str(), "Distance");  // oblique
  PlotSquare one(4);
  set_path(one.base, 0.1, 0.3, 0.9, 0.3, 1);
  // With a single segment validation returns false and `pvalid` stays 0, without raising an error.
  EXPECT_FALSE(one.base.validate_1d_plotmesh(one.mesh, &one.ev));
  EXPECT_EQ(one.base.pvalid, 0);
}

TEST(PlotBaseLineout, APathFromOutsideStartsAtTheBoundary) {
  PlotSquare sq(4);
  // A named coordinate supplies the axis label, so "x" is expected below where the unnamed case
  // gives the default "X".
  sq.slot->coordinate_names.push(BString("x"));
  set_path(sq.base, -0.5, 0.3, 0.5, 0.3, 10);
  ASSERT_TRUE(sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev));
  const PlotMesh& m = *sq.base.pmesh;
  // Ten halvings of a distance below 0.6 put the start within 0.6 / 1024 of x = 0; a start
  // left just outside is then moved onto the crossing with the second node.
  EXPECT_NEAR(m.refpos[1].x, 0, 0.6 / 1024);
  EXPECT_NEAR(m.pos[1].x, 0, 0.6 / 1024);
  EXPECT_EQ(m.nbdid[1], 1);
  // The stored end point stays on the outer side of the boundary, by less than 0.6 / 1024, even
  // though the first node is moved onto it.
  EXPECT_LT(sq.base.epoint1.x, 0);
  EXPECT_GT(sq.base.epoint1.x, -0.6 / 1024);
  EXPECT_NEAR(m.refpos[m.nnodes].x, 0.5, 1e-12);
  EXPECT_STREQ(sq.base.axlabel.c_str(), "x");
  expect_chain(sq);
}

TEST(PlotBaseLineout, ARegionCrossingGetsANodeAndAnAxisMark) {
  PlotSquare sq(4);
  split_regions(sq, 0.5);
  set_path(sq.base, 0.1, 0.3, 0.9, 0.3, 7);
  ASSERT_TRUE(sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev));
  const PlotMesh& m = *sq.base.pmesh;
  // Seven segments have eight nodes, at 0.1, 0.214, 0.329, 0.443, 0.557 and so on; the crossing at
  // 0.5 adds one between the fourth and fifth, making nine nodes and eight segments.
  ASSERT_EQ(m.nnodes, 9);
  EXPECT_EQ(m.ncells, 8);
  ASSERT_EQ(sq.base.axismarks.length, 3);
  EXPECT_EQ(sq.base.axismarks[1], 1);
  EXPECT_EQ(sq.base.axismarks[2], 5);
  EXPECT_EQ(sq.base.axismarks[3], 9);
  const double step = 0.8 / 7;
  EXPECT_NEAR(m.refpos[5].x, 0.5, step / 1024);
  EXPECT_NEAR(m.pos[5].x, m.refpos[5].x - 0.1, 1e-12);
  EXPECT_EQ(m.nbdid[5], 1);
  EXPECT_EQ(m.nodekind[5], 2);
  expect_chain(sq);
  EXPECT_EQ(m.cellreg[m.nodecells[4][1]], 1);
  // A region crossing gets an axis mark but does not break the curve: node 5 keeps mark 1.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(m.linemark[n], n == 1 ? 2 : n == 9 ? 3 : 1);
}

TEST(PlotBaseLineout, AHoleBreaksTheChainAtItsEdges) {
  PlotSquare sq(8);
  // Region 2 in the middle columns (x from 0.375 to 0.625) is not plotted: a hole.
  for (int c = 1; c <= sq.mesh.ncells; ++c) {
    double x = 0;
    for (int k = 1; k <= 3; ++k) x += sq.mesh.pos[sq.mesh.nodix(c, k)].x / 3;
    sq.mesh.cellreg[c] = x > 0.375 && x < 0.625 ? 2 : 1;
  }
  sq.base.OnRegion.push(1);
  set_path(sq.base, 0.05, 0.3, 0.95, 0.3, 9);
  ASSERT_TRUE(sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev));
  const PlotMesh& m = *sq.base.pmesh;
  // Steps of 0.1 from 0.05 give ten nodes, of which the fifth and sixth (0.45 and 0.55) would fall
  // in the hole. The segment between them is dropped, leaving eight of nine.
  ASSERT_EQ(m.nnodes, 10);
  EXPECT_EQ(m.ncells, 8);
  // Entry 0 is padding, since nodes count from 1. The 3 followed by 2 at nodes 5 and 6 is the
  // break.
  const int expected[] = {0, 2, 1, 1, 1, 3, 2, 1, 1, 1, 3};
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(m.linemark[n], expected[n]) << n;
  // The chain ends are pulled onto the hole's edges.
  EXPECT_NEAR(m.refpos[5].x, 0.375, 0.1 / 512);
  EXPECT_NEAR(m.refpos[6].x, 0.625, 0.1 / 512);
  ASSERT_EQ(sq.base.axismarks.length, 4);
  EXPECT_EQ(sq.base.axismarks[2], 5);
  EXPECT_EQ(sq.base.axismarks[3], 6);
  expect_chain(sq);
}

TEST(PlotBaseLineout, APathMissingTheMeshLeavesTheBaseInvalid) {
  PlotSquare sq(2);
  set_path(sq.base, 2, 2, 3, 3, 10);
  EXPECT_FALSE(sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev));
  EXPECT_EQ(sq.base.pvalid, 0);
  EXPECT_EQ(sq.slot->progress.steps.load(), 0);
}

namespace {

// The unit interval in ten segments, nodes created in the order given by `xs`.
struct Line {
  // `sq` must be declared before `line`, whose initializer takes the problem from `sq.slot`.
  PlotSquare sq{1};
  TestMesh line{sq.slot.get()};
  explicit Line(const std::vector<double>& xs) {
    sq.slot->dimension = 1;
    line.set_dim_order(1, 1, 1);
    for (double x : xs) line.new_node(DPoint3{x, 0, 0}, 0);
    std::vector<int> by_x(xs.size());
    // Maps each tenth to its 1-based node number: with 0.5 listed first, `by_x[5]` is 1. `xs` must
    // therefore hold every tenth from 0 up exactly once; rounding absorbs the error of products
    // such as 0.7 * 10.
    for (size_t i = 0; i < xs.size(); ++i) by_x[static_cast<size_t>(std::lround(xs[i] * 10))] = static_cast<int>(i + 1);
    for (size_t i = 0; i + 1 < xs.size(); ++i) line.make_segment(by_x[i], by_x[i + 1], 1);
    line.resolve_nabors1();
    // The evaluator is moved from the square to the line mesh, on which the tests validate.
    sq.ev.set_mesh(line);
  }
};

}  // namespace

TEST(PlotBaseLineout, A1DProblemsPathIsCutToTheMesh) {
  Line l({0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1});
  PlotBase& b = l.sq.base;
  set_path(b, -1, 0, 2, 0, 10);
  ASSERT_TRUE(b.validate_1d_plotmesh(l.line, &l.sq.ev));
  EXPECT_EQ(b.epoint1.x, 0);
  EXPECT_EQ(b.epoint2.x, 1);
  EXPECT_EQ(b.axistag, 1);
  EXPECT_STREQ(b.axlabel.c_str(), "X");
  EXPECT_EQ(b.zoombox.xmin, 0);
  EXPECT_EQ(b.zoombox.xmax, 1);
  // The ten segments are spread over the cut path 0 to 1, not over the requested -1 to 2, whose
  // steps would be 0.3.
  EXPECT_EQ(b.pmesh->nnodes, 11);
  EXPECT_NEAR(b.pmesh->refpos[11].x, 1, 1e-12);
}

TEST(PlotBaseLineout, TheGridPlotOfA1DProblemIsItsMeshInOrder) {
  // Creation order is scrambled, so node 1 lies at 0.5 and the plot mesh cannot simply follow node
  // numbers.
  Line l({0.5, 0, 1, 0.1, 0.9, 0.2, 0.8, 0.3, 0.7, 0.4, 0.6});
  PlotBase& b = l.sq.base;
  b.gridplot = 1;
  b.axistag = 8;
  ASSERT_TRUE(b.validate_1d_plotmesh(l.line, &l.sq.ev));
  const PlotMesh& m = *b.pmesh;
  ASSERT_EQ(m.nnodes, 11);
  ASSERT_EQ(m.ncells, 10);
  for (int n = 1; n <= 11; ++n) {
    EXPECT_NEAR(m.pos[n].x, 0.1 * (n - 1), 1e-12);
    EXPECT_EQ(m.linemark[n], n == 1 ? 2 : n == 11 ? 3 : 1);
  }
  for (int c = 1; c <= 10; ++c) {
    // Compared exactly: a segment's second node has the very coordinate of its reference cell's
    // second node, which also shows that direction is kept.
    EXPECT_EQ(m.pos[m.nodix(c, 2)].x, l.line.pos[l.line.nodix(m.refcell[c], 2)].x);
    EXPECT_NEAR(m.pos[m.nodix(c, 2)].x - m.pos[m.nodix(c, 1)].x, 0.1, 1e-12);
  }
  EXPECT_EQ(b.axistag, 1);  // validation of a 1D base replaces the grid tag
}

TEST(PlotBaseLineout, CylindricalPlotNodesLeaveTheAxis) {
  // `out1` is expected from `off_axis1`, which takes the geometry from the metric, `out2` from
  // `off_axis2`, which is given the code. Coordinates below the clearance 0.01 are raised to it:
  // code 6 turns x = -2 into 0.01. For codes 7 and 8 only `off_axis2` moves the node, raising y
  // and z, or x and z; code 1 moves nothing.
  struct Case {
    int code;
    DPoint3 in, out1, out2;
  } cases[] = {
      {5, {1, -0.5, 0.5}, {1, 0.01, 0.5}, {1, 0.01, 0.5}},
      {6, {-2, 3, 0}, {0.01, 3, 0}, {0.01, 3, 0}},
      {7, {-0.005, 0.005, -0.005}, {-0.005, 0.005, -0.005}, {-0.005, 0.01, 0.01}},
      {8, {-0.005, 0.5, 0.01}, {-0.005, 0.5, 0.01}, {0.01, 0.5, 0.01}},
      {1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    PlotSquare sq(1);
    Domain domain;
    domain.tolerances.fuzz = 0.01;
    sq.mesh.domain = &domain;
    Metric metric;
    metric.kind = c.code;
    sq.slot->metric = &metric;
    sq.base.pmesh = new PlotMesh(sq.slot.get(), 1, nullptr);
    const int n = sq.base.pmesh->new_node(c.in, 0);
    sq.base.pmesh->refpos[n] = c.in;
    sq.base.off_axis1();
    const DPoint3& r1 = sq.base.pmesh->refpos[n];
    EXPECT_EQ(r1.x, c.out1.x) << c.code;
    EXPECT_EQ(r1.y, c.out1.y) << c.code;
    EXPECT_EQ(r1.z, c.out1.z) << c.code;
    // The first call may have moved the node, so the input is restored before the second.
    sq.base.pmesh->refpos[n] = c.in;
    sq.base.off_axis2(c.code);
    const DPoint3& r2 = sq.base.pmesh->refpos[n];
    EXPECT_EQ(r2.x, c.out2.x) << c.code;
    EXPECT_EQ(r2.y, c.out2.y) << c.code;
    EXPECT_EQ(r2.z, c.out2.z) << c.code;
    // `metric` and `domain` are declared after `sq` and destroyed before it, so the links are
    // cleared to leave `sq` no dangling pointers.
    sq.slot->metric = nullptr;
    sq.mesh.domain = nullptr;
  }
}

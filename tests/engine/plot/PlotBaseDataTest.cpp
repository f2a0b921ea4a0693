// Plot data on plot meshes: node values at the nudged points, the first cell's value at a
// shared node, the value range, the vector gatherer, the error texts and the error context
// written to the thread's log; the plot-plane projection.
#include <gtest/gtest.h>

#include <cmath>

#include "expr/TreeVector.h"
#include "text/TextFile.h"
#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;
using namespace treeop;

namespace {

constexpr double empty_big = 9.999999933815813e36;

// One tree for every region.
struct Exprs {
  treeVECTOR list;
  explicit Exprs(Tree* t) { list.push(t); }
};

// The plot mesh of the whole square.
void build(PlotSquare& sq) { sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev); }

}  // namespace

TEST(PlotBaseData, AConstantGivesExactlyItsValueAtEveryNode) {
  PlotSquare sq(3);
  build(sq);
  Exprs e(num(2.75));
  DVector values;
  ValueRange range;
  ASSERT_TRUE(sq.base.build_contour_data(values, range, e.list, &sq.ev, false, false));
  ASSERT_EQ(values.length, sq.base.pmesh->nnodes);
  for (int n = 1; n <= values.length; ++n) EXPECT_EQ(values[n], 2.75) << n;
  EXPECT_EQ(range.min, 2.75);
  EXPECT_EQ(range.max, 2.75);
}

TEST(PlotBaseData, ValuesAreTakenAtTheNudgedPointOfTheFirstCell) {
  PlotSquare sq(3);
  build(sq);
  const PlotMesh& m = *sq.base.pmesh;
  Exprs e(coord(1));
  DVector values;
  ValueRange range;
  ASSERT_TRUE(sq.base.build_contour_data(values, range, e.list, &sq.ev, false, false));
  // Expected: the first plot cell of each node, in plot-cell order.
  LVector first(m.nnodes);
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k)
      if (first[m.nodix(c, k)] == 0) first[m.nodix(c, k)] = c;
  int moved = 0;
  for (int n = 1; n <= m.nnodes; ++n) {
    const DPoint3 p = PlotSquare::nudged(m, first[n], n);
    EXPECT_DOUBLE_EQ(values[n], p.x) << n;
    if (values[n] != m.refpos[n].x) ++moved;
  }
  EXPECT_GT(moved, 0);  // the documented nudge, not the node's own x
  // The extremes and where they were met.
  EXPECT_LT(range.min, 0.001);
  EXPECT_GT(range.max, 0.999);
  EXPECT_EQ(range.min_at.x, 0);
  EXPECT_EQ(range.max_at.x, 1);
}

TEST(PlotBaseData, ARangeWithoutValuesKeepsTheSinglePrecisionBounds) {
  PlotSquare sq(1);
  sq.base.pmesh = new PlotMesh(sq.slot.get(), 2, nullptr);
  Exprs e(num(1));
  DVector values;
  ValueRange range;
  EXPECT_TRUE(sq.base.build_contour_data(values, range, e.list, &sq.ev, false, false));
  EXPECT_EQ(range.min, empty_big);
  EXPECT_EQ(range.max, -empty_big);
  // keeprange keeps what was gathered before.
  range.min = -3;
  EXPECT_TRUE(sq.base.build_contour_data(values, range, e.list, &sq.ev, false, true));
  EXPECT_EQ(range.min, -3);
}

TEST(PlotBaseData, BadInputGivesItsMessage) {
  PlotSquare sq(2);
  build(sq);
  DVector values;
  ValueRange range;
  Exprs vector_valued(coord(1));
  vector_valued.list[1]->valclass = Tree::Vector;
  EXPECT_EQ(raised([&] { sq.base.build_contour_data(values, range, vector_valued.list, &sq.ev, false, false); }),
            "Error: Invalid Plot Data\n");
  Exprs plain(coord(1));
  sq.base.pmesh->refcell[2] = 0;
  EXPECT_EQ(raised([&] { sq.base.build_contour_data(values, range, plain.list, &sq.ev, false, false); }),
            "Error: Invalid Plot Cell Map\n");
  sq.base.pmesh->refcell[2] = 1;
  // A surface weight needs a side among the plot's faces.
  sq.base.onsurface = 1;
  sq.base.plotfaces.push(99);
  EXPECT_EQ(raised([&] { sq.base.build_contour_data(values, range, plain.list, &sq.ev, true, false); }),
            "Error: Bad Evaluation Side\n");
}

TEST(PlotBaseData, AnEvaluationErrorIsLoggedWithItsTreeAndRaisedThere) {
  PlotSquare sq(2);
  build(sq);
  TextFile file;
  Exprs e(un(recipop, num(0)));
  e.list[1]->where.file = &file;
  e.list[1]->where.start_line = 4;
  e.list[1]->where.start_column = 9;
  DVector values;
  ValueRange range;
  std::string log;
  EXPECT_EQ(raised([&] { sq.base.build_contour_data(values, range, e.list, &sq.ev, false, false); }, &log),
            "category 100: Line 4 Col 9: Reciprocal of Zero");
  EXPECT_NE(log.find("BUILD_CONTOUR_DATA: Line 4 Col 9: Reciprocal of Zero\nEVALUATING"), std::string::npos) << log;
  // Without a script position the internal error is raised at the tree (relayed).
  Exprs bare(un(recipop, num(0)));
  EXPECT_EQ(raised([&] { sq.base.build_contour_data(values, range, bare.list, &sq.ev, false, false); }, &log),
            "Error: Error: Reciprocal of Zero\n\n");
  EXPECT_NE(log.find("BUILD_CONTOUR_DATA: Error: Reciprocal of Zero\n\nEVALUATING"), std::string::npos) << log;
}

TEST(PlotBaseData, VectorsAreTakenAtTheNodesThemselves) {
  PlotSquare sq(2);
  build(sq);
  const PlotMesh& m = *sq.base.pmesh;
  Exprs e(tri(vector, coord(1), mul(num(2), coord(2)), nullptr));
  e.list[1]->valclass = Tree::Vector;  // as the classifier marks it
  DPoint2Vector values;
  ValueRange range;
  sq.base.build_vector_data(sq.mesh, values, range, e.list, &sq.ev);
  ASSERT_EQ(values.length, m.nnodes);
  for (int n = 1; n <= m.nnodes; ++n) {
    EXPECT_DOUBLE_EQ(values[n].x, m.refpos[n].x) << n;
    EXPECT_DOUBLE_EQ(values[n].y, 2 * m.refpos[n].y) << n;
  }
  EXPECT_EQ(range.min, 0);
  EXPECT_DOUBLE_EQ(range.max, std::sqrt(5.0));
  EXPECT_EQ(range.max_at.x, 1);
  EXPECT_EQ(range.max_at.y, 1);
  // A null vector gives zeros; a vector of a vector component is refused.
  Exprs null_vector(leaf(nullvector));
  sq.base.build_vector_data(sq.mesh, values, range, null_vector.list, &sq.ev);
  EXPECT_EQ(values[5].x, 0);
  EXPECT_EQ(range.max, 0);
  Exprs nested(tri(vector, coord(1), coord(2), nullptr));
  nested.list[1]->left->valclass = Tree::Vector;
  EXPECT_EQ(raised([&] { sq.base.build_vector_data(sq.mesh, values, range, nested.list, &sq.ev); }),
            "Error: Vector components must be scalar\n");
}

TEST(PlotBaseData, UnprojectInvertsProjectOnTheCutPlane) {
  PlotSquare sq(1);
  TestMesh cube(sq.slot.get());
  fill_kuhn_cube(cube, 1);
  sq.base.refmesh = &cube;
  // The plane x + y + z = 1 with orthonormal plot axes u, v in it.
  const double s2 = std::sqrt(0.5), s6 = std::sqrt(1.0 / 6), s3 = std::sqrt(1.0 / 3);
  const double u[3] = {s2, -s2, 0}, v[3] = {s6, s6, -2 * s6};
  for (int k = 0; k < 3; ++k) {
    sq.base.pmatrix[1 + k] = u[k], sq.base.pmatrix[4 + k] = v[k];
    sq.base.bmatrix[1 + 2 * k] = u[k], sq.base.bmatrix[2 + 2 * k] = v[k];
  }
  sq.base.pcoef[1] = sq.base.pcoef[2] = sq.base.pcoef[3] = s3;
  sq.base.pcoef[4] = -s3;
  const DPoint3 points[] = {{1, 0, 0}, {0.2, 0.3, 0.5}, {-1, 4, -2}};
  for (const DPoint3& p : points) {
    const DPoint3 q = sq.base.unproject(sq.base.project(p));
    EXPECT_NEAR(q.x, p.x, 1e-14);
    EXPECT_NEAR(q.y, p.y, 1e-14);
    EXPECT_NEAR(q.z, p.z, 1e-14);
  }
  // The box of the unit cube's projection.
  sq.base.project_box(DRect3{0, 0, 0, 1, 1, 1});
  EXPECT_NEAR(sq.base.zoombox.xmin, -s2, 1e-15);
  EXPECT_NEAR(sq.base.zoombox.xmax, s2, 1e-15);
  EXPECT_NEAR(sq.base.zoombox.ymin, -2 * s6, 1e-15);
  EXPECT_NEAR(sq.base.zoombox.ymax, 2 * s6, 1e-15);
  // A 2D problem maps the plane to itself.
  sq.base.refmesh = &sq.mesh;
  const DPoint3 back = sq.base.unproject(sq.base.project(DPoint3{0.25, 0.5, 0}));
  EXPECT_EQ(back.x, 0.25);
  EXPECT_EQ(back.y, 0.5);
  EXPECT_EQ(back.z, 0);
}

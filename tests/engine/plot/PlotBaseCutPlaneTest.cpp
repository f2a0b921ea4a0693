// The cut plane of a 3D plot: unit normal and offset, the in-plane axes by the gradient's
// direction, the inverse rows, the round trip through the plot plane, "ZERO GRADIENT".
#include <gtest/gtest.h>

#include <cmath>

#include "support/MeshFixtures.h"
#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;
using namespace treeop;

namespace {

Tree* gradient(double x, double y, double z) {
  Tree* v = tri(vector, num(x), num(y), num(z));
  v->valclass = Tree::Vector;
  v->nleaf = 3;
  return v;
}

// A base on the plane gradient . p + offset = 0 of a 3D problem (the mesh is a unit cube).
struct CutFixture {
  PlotSquare sq{1};
  TestMesh cube{sq.slot.get()};
  Owned normal, offset;
  CutFixture(double gx, double gy, double gz, double c) : normal(gradient(gx, gy, gz)), offset(num(c)) {
    fill_kuhn_cube(cube, 1);
    sq.base.refmesh = &cube;
    sq.base.oncutplane = 1;
    sq.base.cutplanenormal = normal.t;
    sq.base.cutplanetree = offset.t;
  }
  ~CutFixture() {
    sq.base.cutplanenormal = nullptr;
    sq.base.cutplanetree = nullptr;  // owned by the fixture here
  }
};

double dot(const double* a, const DPoint3& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

}  // namespace

TEST(PlotBaseCutPlane, AxesFollowTheGradientsDirection) {
  struct Case {
    double gx, gy, gz;
    int tag;
    DPoint3 u, v;
  } cases[] = {
      {2, 0, 0, 1, {0, 1, 0}, {0, 0, 1}},    // across x: (y, z)
      {0, 3, 0, 2, {1, 0, 0}, {0, 0, 1}},    // across y: (x, z)
      {0, 0, 1, 3, {1, 0, 0}, {0, 1, 0}},    // across z: (x, y)
      {0, 0, -1, 3, {1, 0, 0}, {0, -1, 0}},  // against z: the second axis reversed
  };
  for (const Case& c : cases) {
    CutFixture f(c.gx, c.gy, c.gz, 0.5);
    PlotBase& b = f.sq.base;
    b.infer_cutplane(&f.sq.ev);
    EXPECT_EQ(b.normaltag, c.tag) << c.tag;
    const double m = std::sqrt(c.gx * c.gx + c.gy * c.gy + c.gz * c.gz);
    EXPECT_DOUBLE_EQ(b.cutplane.N.x, c.gx / m);
    EXPECT_DOUBLE_EQ(b.cutplane.N.y, c.gy / m);
    EXPECT_DOUBLE_EQ(b.cutplane.N.z, c.gz / m);
    EXPECT_DOUBLE_EQ(b.cutplane.D0, -0.5 / m);
    for (int k = 0; k < 3; ++k) {
      const double u[3] = {c.u.x, c.u.y, c.u.z}, v[3] = {c.v.x, c.v.y, c.v.z};
      EXPECT_NEAR(b.pmatrix[1 + k], u[k], 1e-15) << c.tag;
      EXPECT_NEAR(b.pmatrix[4 + k], v[k], 1e-15) << c.tag;
    }
    // The tag-2 normal is used reversed in the plane coefficients.
    EXPECT_DOUBLE_EQ(b.pcoef[2], c.tag == 2 ? -1 : c.gy / m);
  }
}

TEST(PlotBaseCutPlane, AnObliquePlaneMapsToThePlotPlaneAndBack) {
  CutFixture f(1, 2, 2, -1.5);  // x + 2y + 2z = 1.5
  PlotBase& b = f.sq.base;
  b.infer_cutplane(&f.sq.ev);
  EXPECT_EQ(b.normaltag, 3);  // |y| = |z|: the y test is strict
  const DPoint3 n = b.cutplane.N;
  const DPoint3 u{b.pmatrix[1], b.pmatrix[2], b.pmatrix[3]}, v{b.pmatrix[4], b.pmatrix[5], b.pmatrix[6]};
  EXPECT_NEAR(dot(&b.pmatrix[1], u), 1, 1e-15);
  EXPECT_NEAR(dot(&b.pmatrix[4], v), 1, 1e-15);
  EXPECT_NEAR(dot(&b.pmatrix[1], v), 0, 1e-15);
  EXPECT_NEAR(dot(&b.pmatrix[1], n), 0, 1e-15);
  EXPECT_NEAR(dot(&b.pmatrix[4], n), 0, 1e-15);
  // Orthonormal rows: the inverse's first two columns are the axes' components.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(b.bmatrix[1 + 2 * k], b.pmatrix[1 + k], 1e-15);
    EXPECT_NEAR(b.bmatrix[2 + 2 * k], b.pmatrix[4 + k], 1e-15);
  }
  for (const DPoint3& p : {DPoint3{1.5, 0, 0}, DPoint3{0.5, 0.25, 0.25}, DPoint3{-0.5, 1, 0}}) {
    const DPoint3 q = b.unproject(b.project(p));
    EXPECT_NEAR(q.x, p.x, 1e-14);
    EXPECT_NEAR(q.y, p.y, 1e-14);
    EXPECT_NEAR(q.z, p.z, 1e-14);
    EXPECT_NEAR(b.cutplane.distance(p), 0, 1e-15);
  }
}

TEST(PlotBaseCutPlane, AZeroGradientIsAScriptError) {
  CutFixture f(0, 0, 0, 1);
  const std::string message = raised([&] { f.sq.base.infer_cutplane(&f.sq.ev); });
  // Raised at the offset tree; a hand-built tree has no script position, so the front end
  // relays it as an internal error.
  EXPECT_EQ(message, "Error: ZERO GRADIENT\n");
}

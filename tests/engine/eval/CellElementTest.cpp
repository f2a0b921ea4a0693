// The cell element on one-cell fixture meshes: Jacobians and measures with known answers,
// patch tests of the local fit for every kind, slices, errors and the allocation-free path.
#include "eval/CellElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "eval/Quadrature.h"
#include "mesh/CoreMesh.h"
#include "support/EvalFixtures.h"
#include "support/Raised.h"

namespace {

// A mesh of one cell of a dimension and order, loaded into an element through the mesh's
// own loader; the basis kind may be overridden (tri9 is never chosen by the mesh).
struct OneCell : OneCellElement {
  // The argument order differs from the base: here the kind comes before the curved flag. A kind
  // of 0 leaves the choice to the mesh.
  OneCell(int d, int order, const std::vector<DPoint3>& vertices, int kind = 0, bool curved = false)
      : OneCellElement(d, order, vertices, curved, kind) {}
};

const std::vector<DPoint3> unit_triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
// The origin is listed last, so the edge columns from vertex 4 are the unit vectors and the
// Jacobian's determinant is 1.
const std::vector<DPoint3> unit_tet = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

// Polynomial of total degree <= order in x, y, z with its first and second derivatives.
struct Poly {
  // The terms are cumulative: order 2 adds to the linear part and order 3 adds to both. grad and
  // second are worked out by hand from value, so a changed coefficient must be changed in all
  // three.
  int order;
  double value(const DPoint3& p) const {
    const double x = p.x, y = p.y, z = p.z;
    double v = 0.5 + x - 2 * y + 0.75 * z;
    if (order >= 2) v += 0.3 * x * x - 0.4 * x * y + 0.2 * y * y + 0.6 * x * z - 0.1 * z * z;
    if (order >= 3) v += 0.25 * x * x * x - 0.5 * x * y * y + 0.2 * y * y * y + 0.3 * x * y * z;
    return v;
  }
  DPoint3 grad(const DPoint3& p) const {
    const double x = p.x, y = p.y, z = p.z;
    DPoint3 g{1, -2, 0.75};
    if (order >= 2) {
      g.x += 0.6 * x - 0.4 * y + 0.6 * z;
      g.y += -0.4 * x + 0.4 * y;
      g.z += 0.6 * x - 0.2 * z;
    }
    if (order >= 3) {
      g.x += 0.75 * x * x - 0.5 * y * y + 0.3 * y * z;
      g.y += -x * y + 0.6 * y * y + 0.3 * x * z;
      g.z += 0.3 * x * y;
    }
    return g;
  }
  // Second derivative along axes a, b (1..3).
  double second(const DPoint3& p, int a, int b) const {
    const double x = p.x, y = p.y, z = p.z;
    // Only the entries with a <= b are filled in, so the axes are sorted before the lookup.
    if (a > b) std::swap(a, b);
    double h[4][4] = {};
    if (order >= 2) {
      h[1][1] = 0.6, h[1][2] = -0.4, h[2][2] = 0.4, h[1][3] = 0.6, h[3][3] = -0.2;
    }
    if (order >= 3) {
      h[1][1] += 1.5 * x, h[1][2] += -y + 0.3 * z, h[2][2] += -x + 1.2 * y, h[1][3] += 0.3 * y, h[2][3] += 0.3 * x;
    }
    (void)z;
    return h[a][b];
  }
};

struct PatchCase {
  int d, order, kind;
};

}  // namespace

TEST(CellElementTest, JacobianKnownAnswers) {
  OneCell t(2, 1, unit_triangle);
  BasisPoint& p = t.e.point;
  const double c[5] = {0, 0.2, 0.3, 0.5, 0};
  // Places the point from its barycentric coordinates. The physical point follows as 0.3 * (1, 0)
  // + 0.5 * (0, 1) = (0.3, 0.5).
  p.set_reference(c);
  EXPECT_EQ(p.det, 1);
  EXPECT_EQ(p.measure, 0.5);
  // inverse[k][a] is the derivative of lambda k along axis a. Here lambda1 = 1 - x - y, lambda2 =
  // x and lambda3 = y, so the rows can be read off and each column adds to 0.
  EXPECT_EQ(p.inverse[1][1], -1);
  EXPECT_EQ(p.inverse[1][2], -1);
  EXPECT_EQ(p.inverse[2][1], 1);
  EXPECT_EQ(p.inverse[2][2], 0);
  EXPECT_EQ(p.inverse[3][1], 0);
  EXPECT_EQ(p.inverse[3][2], 1);
  EXPECT_NEAR(p.point.x, 0.3, 1e-15);
  EXPECT_NEAR(p.point.y, 0.5, 1e-15);
  EXPECT_EQ(t.e.straight_measure(), 0.5);
  EXPECT_EQ(t.e.cell_area(2), 0.5);
  // The side normal of side 1 points away from vertex 1; side 0 gives no normal.
  const DPoint3 n1 = p.side_normal(1);
  // Side 1 lies on x + y = 1, so the unit normal away from the origin is (1, 1) / sqrt(2).
  EXPECT_NEAR(n1.x, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(n1.y, std::sqrt(0.5), 1e-15);
  p.side_normal(0);
  // Side 0 must also clear the normal left by the call before, or a stale one could be used.
  EXPECT_EQ(p.normal_valid, 0);
  EXPECT_EQ(p.normal.x, 0);

  // The same triangle listed clockwise. The determinant and cell_area turn negative, while
  // straight_measure stays 0.5 in two dimensions.
  OneCell cw(2, 1, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  cw.e.point.set_reference(c);
  EXPECT_EQ(cw.e.point.det, -1);
  EXPECT_EQ(cw.e.cell_area(2), -0.5);
  EXPECT_EQ(cw.e.straight_measure(), 0.5);

  OneCell tet(3, 1, unit_tet);
  tet.e.point.at_centroid();
  EXPECT_NEAR(tet.e.point.measure, 1.0 / 6, 1e-15);
  // The triple product of the edges from vertex 1 has the opposite sign of the Jacobian's
  // determinant (columns along lambda 1..3 from vertex 4).
  EXPECT_NEAR(tet.e.straight_measure(), -1.0 / 6, 1e-15);

  OneCell line(1, 1, {{2, 0, 0}, {5, 0, 0}});
  line.e.point.at_centroid();
  EXPECT_EQ(line.e.point.det, 3);
  EXPECT_EQ(line.e.point.measure, 3);
  // lambda1 falls from 1 at x = 2 to 0 at x = 5, a slope of -1/3, although the determinant is the
  // positive length 3.
  EXPECT_NEAR(line.e.point.inverse[1][1], -1.0 / 3, 1e-16);
  EXPECT_EQ(line.e.straight_measure(), 3);
}

TEST(CellElementTest, TetrahedronGradientsIndependentOfOrientation) {
  // u = x + 2y + 3z at the vertices (tet4 coefficients are vertex values).
  std::vector<DPoint3> v = {{0.1, 0, 0}, {1, 0.2, 0}, {0, 1, 0.1}, {0.2, 0.1, 1}};
  double dets[2] = {};
  for (int flip = 0; flip < 2; ++flip) {
    // Swapping two vertices reverses the orientation without changing the set of points. The
    // coefficients are computed after the swap, so they follow the new order.
    if (flip) std::swap(v[0], v[1]);
    OneCell t(3, 1, v);
    DVector c;
    c.resize(4, 0);
    for (int i = 1; i <= 4; ++i) c[i] = v[i - 1].x + 2 * v[i - 1].y + 3 * v[i - 1].z;
    t.e.point.at_centroid();
    dets[flip] = t.e.point.det;
    const DPoint3 g = t.e.point.gradient(c);
    EXPECT_NEAR(g.x, 1, 1e-13);
    EXPECT_NEAR(g.y, 2, 1e-13);
    EXPECT_NEAR(g.z, 3, 1e-13);
  }
  // Guards the test itself: with equal signs the loop would have tried one orientation twice.
  EXPECT_LT(dets[0] * dets[1], 0) << "the two listings have opposite orientations";
}

TEST(CellElementTest, FitReproducesPolynomials) {
  // Each row gives dimension, order and kind. The kind is explicit so that tri9 is covered as well
  // as the kinds the mesh would choose.
  const PatchCase cases[] = {{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {2, 1, 4}, {2, 2, 5}, {2, 2, 6},
                             {2, 3, 7}, {3, 1, 8}, {3, 2, 9}, {3, 3, 10}};
  // Indexed by dimension, with entry 0 empty. The cells are skewed and moved off the origin, so
  // errors hidden by unit edges show up.
  const std::vector<DPoint3> cells[4] = {{},
                                         {{0.5, 0, 0}, {2, 0, 0}},
                                         {{0.1, 0.2, 0}, {1.3, 0.1, 0}, {0.4, 1.1, 0}},
                                         {{0.1, 0, 0.1}, {1.2, 0.1, 0}, {0.2, 0.9, 0.1}, {0.1, 0.2, 1.3}}};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0.05, 0.3);
  for (const PatchCase& pc : cases) {
    const BasisDescriptor& bd = basis_descriptor(pc.kind);
    SCOPED_TRACE(bd.name);
    OneCell t(pc.d, pc.order, cells[pc.d], pc.kind);
    ASSERT_EQ(t.e.ncof, bd.Ndof);
    // tri9 lacks the cubic bubble, so it spans the quadratics only.
    const Poly f{pc.kind == 6 ? 2 : pc.order};
    DVector values;
    values.resize(bd.Ndof, 0);
    // Samples the polynomial at the physical position of each function's node, which is the input
    // the local fit expects.
    for (int i = 1; i <= bd.Ndof; ++i) values[i] = f.value(t.e.map_point(bd.points + 5 * i));
    DVector coef;
    coef.resize(bd.Ndof, 0);
    const DVector& fitted = t.e.fit_all(values);
    // Copied out of the returned reference, so later calls on the element cannot alter the
    // coefficients under test.
    for (int i = 1; i <= bd.Ndof; ++i) coef[i] = fitted[i];
    for (int trial = 0; trial < 4; ++trial) {
      double c[5] = {0, u(rng), u(rng), u(rng), 0};
      double last = 1;
      for (int m = 1; m <= pc.d; ++m) last -= c[m];
      // Has to come before the next assignment: this loop starts at d + 1 and would otherwise wipe
      // out the last coordinate.
      for (int m = pc.d + 1; m <= 4; ++m) c[m] = 0;
      c[pc.d + 1] = last;
      BasisPoint& p = t.e.point;
      p.set_reference(c);
      const DPoint3 x = p.point;
      EXPECT_NEAR(p.value(coef), f.value(x), 1e-12);
      const DPoint3 g = p.gradient(coef), want = f.grad(x);
      EXPECT_NEAR(g.x, want.x, 1e-11);
      // In one dimension the polynomial still has a y slope of -2, which the cell cannot see, so
      // only the axes it has are compared.
      if (pc.d >= 2) {
        EXPECT_NEAR(g.y, want.y, 1e-11);
      }
      if (pc.d >= 3) {
        EXPECT_NEAR(g.z, want.z, 1e-11);
      }
      // Runs over ordered pairs, so each mixed derivative is requested both ways round.
      for (int a = 1; a <= pc.d; ++a)
        for (int b = 1; b <= pc.d; ++b)
          EXPECT_NEAR(p.derivative_value(a, b, 0, coef), f.second(x, a, b), 1e-10) << a << b;
      // The functions split by degree into 1, 2 and 3, so the three partial sums must rebuild the
      // full value with none counted twice.
      double sum = 0;
      for (int deg = 1; deg <= 3; ++deg) sum += p.value_of_degree(coef, deg);
      EXPECT_NEAR(sum, p.value(coef), 1e-14);
    }
  }
}

TEST(CellElementTest, DerivativeCodes) {
  OneCell t(2, 3, {{0.1, 0.2, 0}, {1.3, 0.1, 0}, {0.4, 1.1, 0}});
  DVector c;
  c.resize(t.e.ncof, 0);
  // sin(i) gives unequal, nonzero coefficients, so a misplaced function is unlikely to go
  // unnoticed.
  for (int i = 1; i <= c.length; ++i) c[i] = std::sin(i);
  const double at[5] = {0, 0.2, 0.3, 0.5, 0};
  t.e.point.set_reference(at);
  EXPECT_EQ(t.e.point.derivative_value(1, 2, 0, c), t.e.point.derivative_value(2, 1, 0, c));
  // The codes agree with the axes read as base-eight digits: axes 1, 2 give 1 * 8 + 2 = 10 and
  // axes 2, 1 give 2 * 8 + 1 = 17. Both name the same mixed derivative.
  EXPECT_EQ(t.e.point.second_value(c, 10), t.e.point.second_value(c, 17));
  EXPECT_EQ(t.e.point.derivative_value(2, 1, 1, c), 0) << "code 137 is not served";
  EXPECT_NE(t.e.point.derivative_value(1, 1, 2, c), 0);
  // 83 is 1 * 64 + 2 * 8 + 3, the axes x, y and z.
  EXPECT_STREQ(BasisPoint::derivative_name(83), "UXYZ");
  EXPECT_STREQ(BasisPoint::derivative_name(137), "illegal");
  int code = 0;
  // A zero axis is dropped: 2, 0, 1 counts as two axes and yields the code of 2, 1.
  EXPECT_EQ(derivative_code(code, 2, 0, 1), 2);
  EXPECT_EQ(code, 17);
  // 1D: every third-derivative code is d3/dx3; line4 holds cubics exactly.
  OneCell line(1, 3, {{0.5, 0, 0}, {2, 0, 0}});
  DVector values;
  values.resize(4, 0);
  for (int i = 1; i <= 4; ++i) {
    const double x = line.e.map_point(basis_descriptor(3).points + 5 * i).x;
    values[i] = x * x * x;
  }
  DVector coef;
  coef.resize(4, 0);
  const DVector& fitted = line.e.fit_all(values);
  for (int i = 1; i <= 4; ++i) coef[i] = fitted[i];
  line.e.point.at_centroid();
  // The third derivative of x^3 is 6 everywhere. Codes 73 and 146 would mean different axes in
  // higher dimensions but must agree in one.
  EXPECT_NEAR(line.e.point.third_value(coef, 73), 6, 1e-9);
  EXPECT_NEAR(line.e.point.third_value(coef, 146), 6, 1e-9);
}

TEST(CellElementTest, CurvedMeasureAndLinearFit) {
  OneCell t(2, 2, unit_triangle, 0, true);
  ASSERT_EQ(t.e.curved, 1);
  ASSERT_EQ(t.e.nbulge, 3);
  // The cell takes the curved path but has no bulges, so the integral must still equal the
  // straight area. The result is then also found in curved_area.
  EXPECT_NEAR(t.e.cell_area(2), 0.5, 1e-15);
  EXPECT_NEAR(t.e.curved_area, 0.5, 1e-15);
  // tri6 from the values of a linear function: vertex values, then zeros.
  DVector values;
  values.resize(6, 0);
  for (int i = 1; i <= 6; ++i) {
    const DPoint3 x = t.e.map_point(basis_descriptor(5).points + 5 * i);
    values[i] = 1 + 2 * x.x + 3 * x.y;
  }
  const DVector& c = t.e.fit_all(values);
  // 1 + 2x + 3y at the vertices (0,0), (1,0) and (0,1) is 1, 3 and 4.
  EXPECT_NEAR(c[1], 1, 1e-14);
  EXPECT_NEAR(c[2], 3, 1e-14);
  EXPECT_NEAR(c[3], 4, 1e-14);
  for (int i = 4; i <= 6; ++i) EXPECT_NEAR(c[i], 0, 1e-14);
}

TEST(CellElementTest, Slices) {
  OneCell t(2, 2, unit_triangle);
  for (int i = 1; i <= 6; ++i) t.e.ecofix[i] = 7 - i;  // reversed global numbers
  DVector v;
  v.resize(6, 0);
  for (int i = 1; i <= 6; ++i) v[i] = 10 * i;
  // Takes the first 4 functions and zeroes the rest. Function 1 has global number 6, so it
  // receives v[6] = 60.
  t.e.gather_tslice(v, 4);
  const double want[] = {60, 50, 40, 30, 0, 0};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(t.e.tslice[i], want[i - 1]);
  // Changes the source behind the element's back, so the next call reveals whether it gathers
  // again.
  v[6] = -1;
  t.e.use_tslice(v, 4);
  EXPECT_EQ(t.e.tslice[1], 60) << "the remembered source is not gathered again";
  DVector out;
  out.resize(6, 0);
  // Filled with 99 so that the zeros found afterwards must have been written by the scatter:
  // functions 5 and 6, past the count of 4, clear out[2] and out[1].
  for (int i = 1; i <= 6; ++i) out[i] = 99;
  t.e.scatter_slice(out, 4);
  const double scattered[] = {0, 0, 30, 40, 50, 60};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(out[i], scattered[i - 1]);
  DVector cs;
  t.e.coef_slice(cs, v);
  // coef_slice reads the vector directly, so unlike the remembered slice it sees the new v[6].
  EXPECT_EQ(cs[1], -1);
  // fit_slice: refit the side functions with the vertex coefficients kept.
  DVector nodal;
  nodal.resize(6, 0);
  for (int i = 1; i <= 6; ++i) nodal[i] = 1;  // the constant 1
  // The vertex coefficients already describe the constant 1, and the side coefficients start at a
  // wrong 5. Refitting functions 4 to 6 must bring them to 0.
  for (int i = 1; i <= 6; ++i) t.e.tslice[i] = i <= 3 ? 1 : 5;
  LVector fitted;
  fitted.resize(3, 0);
  for (int k = 1; k <= 3; ++k) fitted[k] = 3 + k;
  t.e.fit_slice(nodal, fitted);
  for (int i = 4; i <= 6; ++i) EXPECT_NEAR(t.e.tslice[i], 0, 1e-15);
}

TEST(CellElementTest, Errors) {
  // Kind 6 is forced because the singular fit below needs odd functions that are scaled by an
  // orientation factor.
  OneCell t(2, 3, unit_triangle, 6);
  t.e.egbasis = &basis_descriptor(3);
  char want[80];
  // The message contains the pointer, so the expected text has to be built at run time.
  snprintf(want, sizeof want, "Error: CELL_AREA: BAD egbasis=%p\n", static_cast<const void*>(t.e.egbasis));
  EXPECT_EQ(raised([&] { t.e.cell_area(2); }), want);
  // A zero orientation factor makes the odd functions vanish at every node: singular fit.
  t.e.orientation[1] = 0;
  DVector values;
  // The nodal values do not matter here, as the error comes from the matrix alone.
  values.resize(9, 0);
  EXPECT_EQ(raised([&] { t.e.fit_all(values); }), "Error: Singular local fit matrix in cell 1\n");
  // An element that never loaded a cell has no geometry to form a Jacobian from, and both calls
  // must say so.
  CellElement bare;
  EXPECT_EQ(raised([&] { bare.point.jacobian(basis_descriptor(4)); }), "Error: ILLEGAL JACOBIAN\n");
  DVector a, b, c;
  EXPECT_EQ(raised([&] { bare.point.djacobian(a, b, c); }), "Error: ILLEGAL DJACOBIAN\n");
  // A degenerate cell: measure 0, finite inverse.
  OneCell flat(2, 1, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
  flat.e.point.at_centroid();
  // Without area the measure is 0, yet the inverse must stay finite so that no infinity or NaN
  // spreads into gradients.
  EXPECT_EQ(flat.e.point.measure, 0);
  for (int k = 1; k <= 3; ++k)
    for (int a2 = 1; a2 <= 2; ++a2) EXPECT_TRUE(std::isfinite(flat.e.point.inverse[k][a2]));
}

TEST(CellElementTest, PlacementAllocatesNothingAfterWarmUp) {
  OneCell t(3, 3, unit_tet);
  DVector c;
  c.resize(t.e.ncof, 0);
  for (int i = 1; i <= c.length; ++i) c[i] = i;
  const double at[5] = {0, 0.1, 0.2, 0.3, 0.4};
  // Covers one full use of a point: placing it, forming its derivatives, and reading a value, a
  // second and a third derivative.
  auto round = [&] {
    t.e.point.set_reference(at);
    t.e.point.compute_derivs();
    return t.e.point.value(c) + t.e.point.second_value(c, 10) + t.e.point.third_value(c, 83);
  };
  // The first round lets the work arrays reach their size, so it has to run before the bytes are
  // recorded.
  const double first = round();
  const int64_t before = find_thread_record(-1)->bytes_in_use;
  // The repeated rounds must also return exactly the same number, which shows that reused storage
  // carries nothing over.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(round(), first);
  EXPECT_EQ(find_thread_record(-1)->bytes_in_use, before);
}

TEST(CellElementTest, SetSlicesAndMultiVariableFit) {
  OneCell t(2, 2, unit_triangle);
  for (int i = 1; i <= 6; ++i) t.e.ecofix[i] = 7 - i;
  DVector2 set;
  set.resize_all(3, 6);
  for (int i = 1; i <= 6; ++i) set[1][i] = i, set[2][i] = -i;
  set[3].resize(1, 0);  // a one-entry vector gives a zero slice
  set[3][1] = 5;
  LVector counts;
  counts.resize(3, 0);
  // The third count asks for 6 entries although set[3] holds one, so the count alone must not
  // decide how much is read.
  counts[1] = 6, counts[2] = 3, counts[3] = 6;
  t.e.gather_set(set, counts);
  EXPECT_EQ(t.e.cslices[1][1], 6);
  // Function 3 has global number 4, hence -4. Function 4 is past this vector's count of 3 and is
  // zeroed.
  EXPECT_EQ(t.e.cslices[2][3], -4);
  EXPECT_EQ(t.e.cslices[2][4], 0);
  EXPECT_EQ(t.e.cslices[3][1], 0);
  set[1][6] = 60;
  t.e.use_set(set, counts);
  EXPECT_EQ(t.e.cslices[1][1], 6) << "the remembered set is not gathered again";
  // Writes the gathered slices back, so set[1][6] returns from 60 to the remembered 6. Function 4
  // is past the count of the second vector and clears its global entry 3.
  t.e.scatter_slices(set, counts);
  EXPECT_EQ(set[1][6], 6);
  EXPECT_EQ(set[2][3], 0) << "entries past the count are cleared";
  // Two variables, side functions refitted from nodal values of x and of 1 + y.
  DVector2 values;
  values.resize_all(2, 6);
  for (int i = 1; i <= 6; ++i) {
    const DPoint3 x = t.e.map_point(basis_descriptor(5).points + 5 * i);
    values[1][i] = x.x * x.x;
    values[2][i] = 1 + x.y;
  }
  // The fit keeps the vertex coefficients it finds, so the slices are cleared and the vertex
  // values set by hand first.
  t.e.zero_slices(t.e.cslices, 2);
  t.e.cslices[1][2] = 1;  // x^2 at the vertices: 0, 1, 0
  t.e.cslices[2][1] = t.e.cslices[2][2] = 1, t.e.cslices[2][3] = 2;
  LVector fitted;
  fitted.resize(3, 0);
  for (int k = 1; k <= 3; ++k) fitted[k] = 3 + k;
  t.e.fit_slices(values, fitted);
  // On the unit triangle x = lambda2, so x^2 = lambda2 - lambda1 lambda2 - lambda2 lambda3: the
  // sides through vertex 2 (1 and 3) carry -1/4 each.
  EXPECT_NEAR(t.e.cslices[1][4], -0.25, 1e-15);
  EXPECT_NEAR(t.e.cslices[1][5], 0, 1e-15);
  EXPECT_NEAR(t.e.cslices[1][6], -0.25, 1e-15);
  // 1 + y is linear and fully described by its vertex values, so its side functions must vanish.
  for (int i = 4; i <= 6; ++i) EXPECT_NEAR(t.e.cslices[2][i], 0, 1e-15);
}

TEST(CellElementTest, SlicesFromListsOfVectorPointers) {
  OneCell t(2, 1, unit_triangle);
  CellElement& e = t.e;
  e.ecofix[1] = 3, e.ecofix[2] = 1, e.ecofix[3] = 2;
  DVector u(3), v(3);
  for (int i = 1; i <= 3; ++i) u[i] = i, v[i] = 10 * i;
  PVector list;
  list.push(&u);
  // A null pointer in the list stands for a vector of zeros and still takes its place, so the
  // slice of v stays third.
  list.push(nullptr);
  list.push(&v);
  DVector2 out;
  e.gather_slice_ptrs(out, list);
  ASSERT_EQ(out.length, 3);
  EXPECT_EQ(out[1][1], 3);
  EXPECT_EQ(out[1][2], 1);
  EXPECT_EQ(out[2][1], 0);
  // Function 3 has global number 2, so this is v[2] = 20.
  EXPECT_EQ(out[3][3], 20);
  // The first counts[k] entries are gathered, later ones kept; the list is remembered.
  LVector counts(3);
  counts[1] = 3, counts[2] = 0, counts[3] = 1;
  // The -1 marks make untouched entries visible after the gather.
  e.cslices.resize_all(3, 3);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) e.cslices[k][i] = -1;
  e.gather_slices(list, counts);
  EXPECT_EQ(e.cslices[1][3], 2);
  // With a count of 0 this slice is left as it was, null pointer or not.
  EXPECT_EQ(e.cslices[2][1], -1);
  EXPECT_EQ(e.cslices[3][1], 30);
  EXPECT_EQ(e.cslices[3][2], -1);
  // Only the vector's contents change. The list and the counts are the same, which is what the
  // element compares.
  u[3] = 99;
  e.use_slices(list, counts);
  EXPECT_EQ(e.cslices[1][1], 3) << "the remembered list is not gathered again";
  // Loading the geometry drops the remembered list, so the next use gathers again and picks up 99.
  // Callers that change a vector in place depend on such a reload.
  e.load_geometry();
  e.use_slices(list, counts);
  EXPECT_EQ(e.cslices[1][1], 99);
}

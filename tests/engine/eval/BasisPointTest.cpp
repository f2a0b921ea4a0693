// The evaluation point: localisation in straight and curved cells with known answers and
// round trips, the degenerate-cell guards, the small coordinate operations, the debug prints
// and the point array.
#include "eval/BasisPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "eval/BasisPointArray.h"
#include "support/EvalFixtures.h"
#include "support/PrintCapture.h"

namespace {
// With this vertex order the coordinates can be read off directly: lambda2 = x, lambda3 = y and
// lambda1 = 1 - x - y. The tetrahedron adds lambda4 = z in the same way.
const std::vector<DPoint3> unit_triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<DPoint3> unit_tet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}  // namespace

TEST(BasisPointTest, StraightLocalisationKnownAnswers) {
  OneCellElement t(2, 1, unit_triangle);
  BasisPoint& p = t.e.point;
  p.localize(DPoint3{0.25, 0.25, 0});
  EXPECT_DOUBLE_EQ(p.lambda[1], 0.5);
  EXPECT_DOUBLE_EQ(p.lambda[2], 0.25);
  EXPECT_DOUBLE_EQ(p.lambda[3], 0.25);
  double margin = 0;
  // The margin is the smallest coordinate plus the tolerance. At (1, 1) lambda1 = 1 - 1 - 1 = -1,
  // so the margin is -1 + 0.001 = -0.999, and a negative margin means outside.
  EXPECT_FALSE(p.localize_inside(DPoint3{1, 1, 0}, 0.001, margin));
  EXPECT_DOUBLE_EQ(p.lambda[1], -1);
  EXPECT_DOUBLE_EQ(p.lambda[2], 1);
  EXPECT_DOUBLE_EQ(p.lambda[3], 1);
  EXPECT_NEAR(margin, -0.999, 1e-15);
  // On side 1 (opposite vertex 1): inside for any positive tolerance.
  EXPECT_TRUE(p.inside_test(DPoint3{0.5, 0.5, 0}, 1e-300));
  // The equality is exact on purpose: with a tolerance of 1e-300, a rounding error of even one
  // unit below zero would put the point outside.
  EXPECT_EQ(p.lambda[1], 0);
  // Localising moves the coordinates only, so the basis values are not marked valid for the new
  // point.
  EXPECT_EQ(p.values_valid, 0);

  OneCellElement line(1, 1, {{2, 0, 0}, {5, 0, 0}});
  // On the segment from 2 to 5, lambda1 = (5 - x) / 3, so the two end points must give (1, 0) and
  // (0, 1).
  line.e.point.localize(DPoint3{2, 0, 0});
  EXPECT_DOUBLE_EQ(line.e.point.lambda[1], 1);
  EXPECT_DOUBLE_EQ(line.e.point.lambda[2], 0);
  line.e.point.localize(DPoint3{5, 0, 0});
  EXPECT_DOUBLE_EQ(line.e.point.lambda[1], 0);
  EXPECT_DOUBLE_EQ(line.e.point.lambda[2], 1);

  OneCellElement tet(3, 1, unit_tet);
  tet.e.point.localize(DPoint3{0.1, 0.2, 0.3});
  // lambda1 is 1 - 0.1 - 0.2 - 0.3 = 0.4, which rounds, hence a tolerance in place of exact
  // equality.
  EXPECT_NEAR(tet.e.point.lambda[1], 0.4, 1e-15);
  EXPECT_NEAR(tet.e.point.lambda[2], 0.1, 1e-15);
  EXPECT_NEAR(tet.e.point.lambda[3], 0.2, 1e-15);
  EXPECT_NEAR(tet.e.point.lambda[4], 0.3, 1e-15);
}

TEST(BasisPointTest, DegenerateCellsAreFarOutside) {
  double c[5];
  // The three vertices lie on one line and the point lies on that line too. It still gets the same
  // huge negative value for each coordinate, so no ordinary tolerance can accept it.
  triangle_coords(c, {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0.5, 0.5, 0});
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(c[k], -9.999999933815813e36);
  // A flat tetrahedron gets the same guard instead of a division by zero.
  EXPECT_EQ(tetra_min_coordinate(c, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.2, 0.2, 0}),
            -9.999999933815813e36);
  OneCellElement flat(2, 1, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
  // (1, 1) is itself a vertex and the tolerance is a generous 0.5, yet the cell without area must
  // refuse the point.
  EXPECT_FALSE(flat.e.point.inside_test(DPoint3{1, 1, 0}, 0.5));
}

TEST(BasisPointTest, CurvedCellsInvertTheirMap) {
  // The seed is fixed, so every run tries the same points.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(0.05, 1);
  struct Case {
    int d;
    std::vector<DPoint3> vertices;
  } cases[] = {{2, unit_triangle}, {3, unit_tet}};
  for (const Case& k : cases) {
    OneCellElement c(k.d, 2, k.vertices, true);
    // Without this stop, a cell loaded as straight would pass the round trips without using the
    // curved inversion.
    ASSERT_EQ(c.e.curved, 1);
    // One bulge belongs to each edge: 3 in a triangle, 6 in a tetrahedron.
    const int nb = k.d == 2 ? 3 : 6;
    // Each edge gets a different small bulge, so mixing up two edges changes the map. The sixth
    // tetrahedron edge, for instance, gets (0.18, -0.12, 0.06). In two dimensions z must stay 0.
    for (int i = 1; i <= nb; ++i) c.set_bulge(i, DPoint3{0.03 * i, -0.02 * i, k.d == 3 ? 0.01 * i : 0});
    for (int trial = 0; trial < 20; ++trial) {
      double l[5] = {0, 0, 0, 0, 0}, s = 0;
      // The inner assignment stores the random number and the outer one adds it to the sum.
      // Dividing by the sum afterwards gives positive coordinates that add to 1, so the point lies
      // strictly inside.
      for (int j = 1; j <= k.d + 1; ++j) s += l[j] = u(random);
      for (int j = 1; j <= k.d + 1; ++j) l[j] /= s;
      const DPoint3 x = c.e.map_point(l);
      // A round trip: the known coordinates are mapped to x, and localising x has to bring them
      // back.
      c.e.point.localize(x);
      for (int j = 1; j <= k.d + 1; ++j) EXPECT_NEAR(c.e.point.lambda[j], l[j], 1e-9) << k.d << " " << trial;
    }
  }
  // Zero bulges: the straight coordinates already solve the map.
  OneCellElement z(2, 2, unit_triangle, true);
  z.e.point.localize(DPoint3{0.2, 0.3, 0});
  EXPECT_NEAR(z.e.point.lambda[1], 0.5, 1e-15);
  EXPECT_NEAR(z.e.point.lambda[2], 0.2, 1e-15);
  EXPECT_NEAR(z.e.point.lambda[3], 0.3, 1e-15);
}

TEST(BasisPointTest, TheMeasureFactorIsPositiveInEitherOrientation) {
  // The Jacobian's determinant (columns from vertex 4) and the signed volume of the listed
  // order (straight measure) always differ in sign; the measure factor is |det| / 6.
  OneCellElement a(3, 1, unit_tet);
  a.e.point.at_centroid();
  // Seen from vertex 4 at (0, 0, 1), the columns are (0,0,-1), (1,0,-1) and (0,1,-1), whose
  // determinant is -1.
  EXPECT_NEAR(a.e.point.det, -1, 1e-15);
  EXPECT_NEAR(a.e.point.measure, 1.0 / 6, 1e-15);
  EXPECT_NEAR(a.e.straight_measure(), 1.0 / 6, 1e-15);
  OneCellElement b(3, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
  b.e.point.at_centroid();
  // With the origin listed last the columns are the unit vectors, so the determinant is 1 while
  // the signed volume turns negative.
  EXPECT_NEAR(b.e.point.det, 1, 1e-15);
  EXPECT_NEAR(b.e.point.measure, 1.0 / 6, 1e-15);
  EXPECT_NEAR(b.e.straight_measure(), -1.0 / 6, 1e-15);
  // A curved tetrahedron with no bulges integrates to the positive volume.
  OneCellElement c(3, 2, unit_tet, true);
  EXPECT_NEAR(c.e.cell_area(3), 1.0 / 6, 1e-14);
}

TEST(BasisPointTest, SmallCoordinateOperations) {
  const double a[5] = {0, 1, 2, 3, 4}, b[5] = {0, 3, 2, 1, 0};
  double out[5];
  // The weight belongs to b: entry 1 is 1 + 0.25 * (3 - 1) = 1.5 and entry 4 is 4 + 0.25 * (0 - 4)
  // = 3. A weight of 0 would return a.
  lerp4(out, a, b, 0.25);
  EXPECT_EQ(out[1], 1.5);
  EXPECT_EQ(out[4], 3);
  double v[3] = {1, 1, 2};
  // The second argument is the last index, not the count. All three entries enter the sum 1 + 1 +
  // 2 = 4, giving 1/4, 1/4 and 2/4.
  normalize_sum(v, 2);
  EXPECT_EQ(v[0], 0.25);
  EXPECT_EQ(v[2], 0.5);
  DPoint3 p;
  // Entry 0 is unused, as for lambda. The weights need not add to 1: combine3 ignores the fourth,
  // and combine4 adds 1 * (1, 1, 1), which takes z from 2 to 3.
  const double w[5] = {0, 0.5, 0.25, 0.25, 1};
  combine3(w, p, {2, 0, 0}, {0, 4, 0}, {0, 0, 8});
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 1);
  EXPECT_EQ(p.z, 2);
  combine4(w, p, {2, 0, 0}, {0, 4, 0}, {0, 0, 8}, {1, 1, 1});
  EXPECT_EQ(p.z, 3);

  OneCellElement t(2, 1, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  BasisPoint& q = t.e.point;
  q.localize(DPoint3{0.5, 1, 0});
  // With sides of length 2, the point (0.5, 1) has coordinates 0.25, 0.25 and 0.5, so the sum is 1
  // + 2 + 6 = 9.
  EXPECT_DOUBLE_EQ(q.weighted_sum3(4, 8, 12), 0.25 * 4 + 0.25 * 8 + 0.5 * 12);
  BasisPoint other;
  other.copy_coords(q);
  // The coordinate differences are 0, 0.3 and -0.4, so the squared distance is 0.09 + 0.16 = 0.25.
  other.lambda[2] += 0.3;
  other.lambda[3] -= 0.4;
  EXPECT_DOUBLE_EQ(coord_distance2(q, other, 2), 0.25);
  EXPECT_DOUBLE_EQ(coord_distance(q, other, 2), 0.5);
  // The vertex-weighted node point is the physical point of a straight cell (x and y).
  DPoint3 n;
  q.node_point(n, t.mesh.pos);
  EXPECT_DOUBLE_EQ(n.x, 0.5);
  EXPECT_DOUBLE_EQ(n.y, 1);
  DVector values(3), global(5);
  for (int i = 1; i <= 3; ++i) values[i] = i;
  for (int i = 1; i <= 5; ++i) global[i] = 10 * i;
  t.e.ecofix[1] = 5, t.e.ecofix[2] = 1, t.e.ecofix[3] = 9;  // 9 is outside the vector
  // values[i] meets global[ecofix[i]]: 1 * global[5] + 2 * global[1] = 50 + 20. The third number,
  // 9, is past the length of 5, and its term must be skipped, not read.
  EXPECT_EQ(q.coefficient_dot_global(values, global), 50 + 2 * 10);
  // The plain form pairs equal indices without ecofix and stops at the shorter vector, so
  // global[4] and global[5] do not count.
  EXPECT_EQ(coefficient_dot(values, global), 10 + 40 + 90);
}

TEST(BasisPointTest, DebugPrints) {
  OneCellElement t(2, 1, unit_triangle);
  BasisPoint& p = t.e.point;
  p.localize(DPoint3{0.25, 0.5, 0});
  // Dimension 2 prints three coordinates, framed by the given label and ending.
  const std::string text = captured([&](FILE* f) { p.print_coords(f, 2, "AC", "\n"); });
  EXPECT_EQ(text, "AC( 0.250000, 0.250000, 0.500000)\n");
  // This point was never attached to a cell, and printing it must still work.
  BasisPoint loose;
  const std::string unbound = captured([&](FILE* f) { loose.print(f, "T"); });
  EXPECT_NE(unbound.find("EP=(nil)\n"), std::string::npos) << unbound;
}

TEST(BasisPointTest, ArrayGrowsAndKeepsItsPoints) {
  BasisPointArray a;
  a.resize(2, 0);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.capacity, 2);
  BasisPoint* first = &a[1];
  a[1].lambda[1] = 0.75;
  // Growing must extend the array without moving the points already there. The address taken above
  // and the stored 0.75 are both compared, since a holder of a pointer to a point relies on this.
  a.resize(5, 8);
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(a.capacity, 8);
  EXPECT_EQ(&a[1], first);
  EXPECT_EQ(a[1].lambda[1], 0.75);
  // A smaller count keeps the capacity at 8. Only release gives the storage back.
  a.resize(1, 0);
  EXPECT_EQ(a.capacity, 8);
  a.release();
  EXPECT_EQ(a.capacity, 0);
}

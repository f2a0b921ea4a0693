// View transform: the order of building operations, rotations, composition, inversion
// (with the singular case), frames and the perspective projection.
#include "geometry/DTransform.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// The cosine of this rounded value is not exactly zero, so tests using it need a tolerance, while
// the sine and cosine forms called with (1, 0) can be compared exactly.
constexpr double quarter = 1.5707963267948966;

// Each building operation changes the matrix already present, so a test must start from here to
// know what it builds on.
DTransform identity() {
  DTransform t;
  t.identity();
  return t;
}

DPoint3 map(const DTransform& t, DPoint3 p) {
  DPoint3 q;
  t.apply(q, p);
  return q;
}

void expect_near(const DPoint3& a, const DPoint3& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A random map with a well-conditioned 3x3 part: a rotation, scales in [0.5, 2], a shear.
DTransform random_map(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> angle(-3.0, 3.0), scale(0.5, 2.0), shift(-10, 10);
  DTransform t = identity();
  // The order in which function arguments are evaluated is unspecified, so the seed fixes the
  // numbers drawn but not which axis receives which.
  t.translate(shift(rng), shift(rng), shift(rng));
  t.rotate_z(angle(rng));
  t.scale(scale(rng), scale(rng), scale(rng));
  t.rotate_x(angle(rng));
  t.rotate_y(angle(rng));
  t.shear_x(1.2 + 0.3 * angle(rng) / 3);  // cos of 0.9..1.5: a modest shear
  return t;
}

std::string print_text(const DTransform& t, const char* title) {
  FILE* f = tmpfile();
  t.print(f, title);
  // After printing, the file position equals the number of bytes written, which sizes the string.
  // The rewind is also required by the C library between writing and reading the same stream.
  std::string out(ftell(f), '\0');
  rewind(f);
  EXPECT_EQ(fread(out.data(), 1, out.size(), f), out.size());
  fclose(f);
  return out;
}

}  // namespace

TEST(DTransform, IdentityLeavesRowFourZero) {
  DTransform t;
  // A stale value is planted in row 4 to show that identity overwrites that row too. The last
  // diagonal entry becomes 0, not 1, because the row holds the perspective distance and centre.
  t.m[3][0] = 5;
  t.identity();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t.m[i][j], (i == j && i < 3) ? 1 : 0) << i << j;
}

TEST(DTransform, OperationsActOnTheOutputSide) {
  DTransform t = identity();
  t.translate(1, 2, 3);
  // translate subtracts its arguments, so the given point moves to the origin.
  EXPECT_EQ(map(t, {1, 2, 3}), (DPoint3{0, 0, 0}));
  t = identity();
  t.scale(2, 3, 4);
  t.translate(1, 1, 1);
  // Scaling comes first: (2, 3, 4) minus (1, 1, 1) is (1, 2, 3). Acting on the input side instead
  // would give (0, 0, 0).
  EXPECT_EQ(map(t, {1, 1, 1}), (DPoint3{1, 2, 3}));
  // Translation first, rotation after: (1, 0, 0) -> (0, 0, 0) -> (0, 0, 0), and
  // (2, 0, 0) -> (1, 0, 0) -> rotate_z quarter gives (0, -1, 0).
  t = identity();
  t.translate(1, 0, 0);
  t.rotate_z_sc(1, 0);
  EXPECT_EQ(map(t, {2, 0, 0}), (DPoint3{0, -1, 0}));
}

TEST(DTransform, QuarterTurnsOnTheIdentity) {
  struct Case {
    const char* what;
    void (DTransform::*sc)(double, double);
    DPoint3 p, image;
  } cases[] = {
      {"x: y' = z, z' = -y", &DTransform::rotate_x_sc, {1, 2, 3}, {1, 3, -2}},
      {"y: z' = x, x' = -z", &DTransform::rotate_y_sc, {1, 2, 3}, {-3, 2, 1}},
      {"z: x' = y, y' = -x", &DTransform::rotate_z_sc, {1, 2, 3}, {2, -1, 3}},
  };
  for (const Case& k : cases) {
    DTransform t = identity();
    (t.*k.sc)(1, 0);
    EXPECT_EQ(map(t, k.p), k.image) << k.what;
  }
}

TEST(DTransform, AngleAndToFormsAgreeWithTheSineCosineForms) {
  const double a = 0.7;
  struct Case {
    void (DTransform::*sc)(double, double);
    void (DTransform::*by_angle)(double);
    void (DTransform::*to)(double, double);
    // The pairs are sides of a 3-4-5 triangle. The x and z forms take the cosine side first, the y
    // form takes the sine side first.
    double to_a, to_b;  // arguments of the _to form that give sine 0.6, cosine 0.8
  } cases[] = {
      {&DTransform::rotate_x_sc, &DTransform::rotate_x, &DTransform::rotate_x_to, 4, 3},
      {&DTransform::rotate_y_sc, &DTransform::rotate_y, &DTransform::rotate_y_to, 3, 4},
      {&DTransform::rotate_z_sc, &DTransform::rotate_z, &DTransform::rotate_z_to, 4, 3},
  };
  const DPoint3 p{0.3, -1.7, 2.2};
  for (const Case& k : cases) {
    DTransform s = identity(), r = identity(), to = identity(), ref = identity();
    (s.*k.sc)(std::sin(a), std::cos(a));
    (r.*k.by_angle)(a);
    // Exact equality holds only while the angle form uses the same sine and cosine and the same
    // arithmetic as the sine-cosine form.
    EXPECT_EQ(map(s, p), map(r, p));
    (to.*k.to)(k.to_a, k.to_b);
    (ref.*k.sc)(0.6, 0.8);
    EXPECT_EQ(map(to, p), map(ref, p));
    // Rotations keep lengths.
    EXPECT_NEAR(DPoint::length(map(r, p)), DPoint::length(p), 1e-14);
  }
}

TEST(DTransform, RotationsKeepLengthsAndAngles) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int i = 0; i < 100; ++i) {
    DTransform t = identity();
    t.rotate_x(u(rng));
    t.rotate_z(u(rng));
    t.rotate_y(u(rng));
    // The random pair has no fixed length, so this also checks that the _to form normalises it;
    // otherwise the lengths below would change.
    t.rotate_z_to(u(rng), u(rng));
    const DPoint3 p{u(rng), u(rng), u(rng)}, q{u(rng), u(rng), u(rng)};
    const DPoint3 tp = map(t, p), tq = map(t, q);
    EXPECT_NEAR(DPoint::length(tp), DPoint::length(p), 1e-13);
    // Equal lengths and equal dot products together mean equal angles. No translation is applied,
    // so the points can stand for vectors.
    EXPECT_NEAR(DPoint::dot(tp, tq), DPoint::dot(p, q), 1e-12);
  }
}

TEST(DTransform, ShearsAddCosineTimesTheOtherRow) {
  DTransform t = identity();
  t.translate(0, -2, 0);  // t2 = 2
  t.shear_x(0);           // row 1 += row 2
  // The shear includes the translation column: y' = 1 + 2 = 3, then x' = 1 + 3 = 4. In the second
  // half x' = 1 + 3 = 4, then y' = 1 + 4 = 5.
  EXPECT_EQ(map(t, {1, 1, 0}), (DPoint3{4, 3, 0}));
  t = identity();
  t.translate(-3, 0, 0);
  t.shear_y(0);
  EXPECT_EQ(map(t, {1, 1, 0}), (DPoint3{4, 5, 0}));
}

TEST(DTransform, ComposeAppliesTheArgumentFirst) {
  DTransform shift = identity();
  shift.translate(-1, 0, 0);  // adds 1 to x'
  DTransform turn = identity();
  turn.rotate_z(quarter);
  DTransform t = shift;
  t.set_perspective(10, 2);
  t.compose(turn);
  // The turn takes (1, 0, 0) to (0, -1, 0) and the shift then adds 1 to x. The opposite order
  // would give (0, -2, 0).
  expect_near(map(t, {1, 0, 0}), {1, -1, 0}, 1e-15);
  EXPECT_EQ(t.distance(), 10);  // row 4 unchanged
  EXPECT_EQ(t.perspective_centre(), 2);
  // Against two applications, for random maps.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 20; ++i) {
    const DTransform a = random_map(rng), b = random_map(rng);
    DTransform ab = a;
    ab.compose(b);
    const DPoint3 p{u(rng), u(rng), u(rng)};
    expect_near(map(ab, p), map(a, map(b, p)), 1e-12);
  }
}

TEST(DTransform, InverseOfRandomMapsIsExactWithinRounding) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(-3, 3);
  for (int i = 0; i < 200; ++i) {
    DTransform t = random_map(rng);
    t.set_perspective(7, -1);
    DTransform inv;
    ASSERT_EQ(DTransform::invert(inv, t), 1);
    // Only the upper three rows are inverted; the perspective values are carried over from the
    // source unchanged.
    EXPECT_EQ(inv.distance(), 7);
    EXPECT_EQ(inv.perspective_centre(), -1);
    EXPECT_EQ(inv.m[3][2], 0);
    EXPECT_EQ(inv.m[3][3], 0);
    DTransform product = inv;
    product.compose(t);
    // Row 4 is left out because it takes no part in the product, while column 4 is included to
    // check that the translations cancel.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], (r == c) ? 1 : 0, 1e-12);
    const DPoint3 p{u(rng), u(rng), u(rng)};
    expect_near(map(inv, map(t, p)), p, 1e-12);
  }
}

TEST(DTransform, InvertIntoItself) {
  DTransform t = identity();
  // Powers of two have exact reciprocals, so the round trip can be compared without a tolerance.
  t.scale(2, 4, 8);
  t.translate(1, 1, 1);
  // The copy is needed because the inversion overwrites its own source.
  const DTransform original = t;
  ASSERT_EQ(DTransform::invert(t, t), 1);
  EXPECT_EQ(map(t, map(original, {0.5, -3, 7})), (DPoint3{0.5, -3, 7}));
}

TEST(DTransform, SingularMapReturnsZeroAndLeavesTheTargetAlone) {
  DTransform singular = identity();
  singular.scale(1, 0, 1);
  DTransform rank_two = identity();
  // No row is zero here, so the singularity shows only in the determinant, unlike the map with a
  // zero scale above.
  rank_two.m[2][0] = 2, rank_two.m[2][1] = 3, rank_two.m[2][2] = 0;  // row 3 = 2 row 1 + 3 row 2
  std::mt19937_64 rng(1);
  for (const DTransform& s : {singular, rank_two}) {
    DTransform dst = random_map(rng);
    const DTransform before = dst;
    EXPECT_EQ(DTransform::invert(dst, s), 0);
    // Comparing the bytes covers all entries, row 4 included, so a partial write before the
    // failure is detected would show.
    EXPECT_EQ(std::memcmp(&dst, &before, sizeof dst), 0);
  }
}

TEST(DTransform, FramesMapLocalCoordinates) {
  const DPoint3 p0{1, 2, 3}, p1{3, 2, 3}, p2{1, 5, 3}, p3{1, 2, 7};
  DTransform f;
  // The first two columns are the edges divided by a and b, which puts p1 at local (2, 0, 0) and
  // p2 at (0, 3, 0). The third is the undivided cross product, so one local unit along it moves 6
  // in z.
  DTransform::frame_from_triangle(f, p0, p1, p2, 2, 3);
  EXPECT_EQ(f.distance(), 1000000);
  EXPECT_EQ(f.perspective_centre(), 0);
  EXPECT_EQ(map(f, {0, 0, 0}), p0);
  EXPECT_EQ(map(f, {2, 0, 0}), p1);        // e1 / a, a = 2
  EXPECT_EQ(map(f, {0, 3, 0}), p2);        // e2 / b, b = 3
  EXPECT_EQ(map(f, {0, 0, 1}), (DPoint3{1, 2, 9}));  // n = e1 x e2 = (0, 0, 6)

  DTransform::frame_from_tetra(f, p0, p1, p2, p3, 1, 1, 1);
  EXPECT_EQ(map(f, {1, 0, 0}), p1);
  EXPECT_EQ(map(f, {0, 1, 0}), p2);
  EXPECT_EQ(map(f, {0, 0, 1}), p3);
  // Here the factors multiply world coordinates, whereas the triangle frame divides by its
  // factors: the edges 2, 3 and 4 become 4, 9 and 2.
  DTransform::frame_from_tetra(f, p0, p1, p2, p3, 2, 3, 0.5);
  // Column k is p_k - p0 with x, y, z scaled by a, b, c; the translation is p0.
  EXPECT_EQ(map(f, {1, 0, 0}), (DPoint3{1 + 4, 2, 3}));
  EXPECT_EQ(map(f, {0, 1, 0}), (DPoint3{1, 2 + 9, 3}));
  EXPECT_EQ(map(f, {0, 0, 1}), (DPoint3{1, 2, 3 + 2}));

  DTransform inv;
  ASSERT_EQ(DTransform::inverse_frame_from_tetra(inv, p0, p1, p2, p3, 1, 1, 1), 1);
  expect_near(map(inv, p3), {0, 0, 1}, 1e-15);
  EXPECT_EQ(inv.distance(), 1000000);
  // A flat tetrahedron has no inverse frame.
  EXPECT_EQ(DTransform::inverse_frame_from_tetra(inv, p0, p1, p2, {5, 5, 3}, 1, 1, 1), 0);
}

TEST(DTransform, ApplyIntoItsSource) {
  DTransform t = identity();
  t.rotate_z_sc(1, 0);
  DPoint3 p{1, 2, 3};
  t.apply(p, p);
  // Both outputs depend on old coordinates. Had x been stored before y' was computed, y' would be
  // -2 instead of -1.
  EXPECT_EQ(p, (DPoint3{2, -1, 3}));
}

// Depth is d + y', and the factor is d / depth when d is positive. For d = 10 and y' = 10 the
// factor is 0.5; about c = 2, x becomes 2 + (4 - 2) * 0.5 = 3, while z is scaled about zero. A
// negative distance still enters the depth, 5 - 4 = 1, but causes no scaling.
TEST(DTransform, ProjectionFactorAndDepth) {
  struct Case {
    const char* what;
    double d, c;
    DPoint3 p;      // on the identity map: x' = x, y' = y, z' = z
    DPoint2 q;
    double depth;
  } cases[] = {
      {"no perspective", 0, 0, {3, 5, -7}, {3, -7}, 5},
      {"negative distance", -4, 9, {3, 5, -7}, {3, -7}, 1},
      {"factor 0.5", 10, 0, {4, 10, 6}, {2, 3}, 20},
      {"factor 0.5 about c", 10, 2, {4, 10, 6}, {3, 3}, 20},
      {"behind the eye: -2 replaced by 1", 10, 0, {4, -15, 6}, {4, 6}, -5},
      {"factor 2 in front", 10, 0, {1, -5, 1}, {2, 2}, 5},
  };
  for (const Case& k : cases) {
    DTransform t = identity();
    t.set_perspective(k.d, k.c);
    // The starting values differ from every expected result, so a coordinate left unwritten is
    // noticed.
    DPoint2 q{99, 99};
    const double depth = t.project(q, k.p);
    EXPECT_EQ(depth, k.depth) << k.what;
    EXPECT_EQ(q.x, k.q.x) << k.what;
    EXPECT_EQ(q.y, k.q.y) << k.what;
  }
}

TEST(DTransform, PrintLayout) {
  DTransform t = identity();
  // The offsets print with reversed sign in column 4, as translate subtracts. Row 4 starts with
  // the distance and the centre.
  t.translate(-1.5, 0, 2);
  t.set_perspective(10, 0.25);
  const std::string rows =
      "1.000000e+00 0.000000e+00 0.000000e+00 1.500000e+00 \n"
      "0.000000e+00 1.000000e+00 0.000000e+00 0.000000e+00 \n"
      "0.000000e+00 0.000000e+00 1.000000e+00 -2.000000e+00 \n"
      "1.000000e+01 2.500000e-01 0.000000e+00 0.000000e+00 \n";
  EXPECT_EQ(print_text(t, "VIEW"), "VIEW\n" + rows);
  EXPECT_EQ(print_text(t, nullptr), "\n" + rows);
}

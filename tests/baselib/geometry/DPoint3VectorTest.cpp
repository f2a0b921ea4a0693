// Space point vector: the strict tolerance search, the index sort on each of the three
// axes, interpolation along a parameter table, print; and the view transform over whole
// vectors.
#include "geometry/DPoint3Vector.h"

#include <vector>

#include <gtest/gtest.h>

#include "geometry/DPoint2Vector.h"
#include "geometry/DTransform.h"
#include "support/LogCapture.h"
#include "support/PrintCapture.h"

namespace {
std::vector<int> indices(const LVector& idx) { return std::vector<int>(idx.begin(), idx.end()); }
}  // namespace

TEST(DPoint3Vector, PushUniqueComparesAllThreeCoordinates) {
  DPoint3Vector v;
  v.push({1, 2, 3});
  EXPECT_EQ(v.push_unique({1, 2, 3}, 0), 2);        // tolerance 0 always appends
  EXPECT_EQ(v.push_unique({1.01, 2, 3.01}, 0.1), 1);
  EXPECT_EQ(v.push_unique({1, 2, 3.2}, 0.1), 3);    // z too far
  EXPECT_EQ(v.length, 3);
}

TEST(DPoint3Vector, SortIndexOnEachAxis) {
  DPoint3Vector v;
  v.push({3, 10, 200}, {1, 30, 100}, {2, 20, 300});
  LVector idx;
  const std::vector<int> expected[] = {{2, 3, 1}, {1, 3, 2}, {2, 1, 3}};
  for (int axis = 1; axis <= 3; ++axis) {
    v.sort_index(idx, axis);
    EXPECT_EQ(indices(idx), expected[axis - 1]) << axis;  // axis 3 sorts by z
  }
  LogCapture log;
  EXPECT_THROW(v.sort_index(idx, 4), RTException);
  EXPECT_THROW(v.sort_index(idx, 0), RTException);
}

TEST(DPoint3Vector, InterpolateAlongParameters) {
  DPoint3Vector v;
  v.push({0, 0, 0}, {2, 4, 6}, {2, 4, 10});
  DVector t;
  t.push(0, 1, 3);
  struct Case {
    double x;
    DPoint3 p;
  } cases[] = {
      {-5, {0, 0, 0}},     // below: the first point exactly
      {0, {0, 0, 0}},
      {0.25, {0.5, 1, 1.5}},
      {1, {2, 4, 6}},
      {2, {2, 4, 8}},
      {3, {2, 4, 10}},
      {7, {2, 4, 10}},     // above: the last point exactly
  };
  int hint = 0;
  for (const Case& k : cases) EXPECT_EQ(v.interpolate(t, hint, k.x), k.p) << k.x;
  // The hint is the caller's remembered interval, read and written.
  hint = 1;
  v.interpolate(t, hint, 2.5);
  EXPECT_EQ(hint, 2);
}

TEST(DPoint3Vector, Print) {
  DPoint3Vector v;
  v.push({1.5, -2, 0.25});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "P", 4); }), "\n        P\n    1 ( 1.50,-2.00, 0.25)\n");
}

TEST(DPoint3Vector, TransformAndProjectWholeVectors) {
  const int n = 70000;  // beyond 16-bit counts
  DPoint3Vector p(n);
  for (int i = 1; i <= n; ++i) p[i] = {double(i), 10, double(-i)};
  DTransform t;
  t.identity();
  t.translate(0, -10, 0);  // y' = y + 10 = 20
  t.apply_all(p);
  EXPECT_EQ(p[1], (DPoint3{1, 20, -1}));
  EXPECT_EQ(p[n], (DPoint3{double(n), 20, double(-n)}));

  DPoint2Vector q;
  t.identity();  // p already holds the images: y = 20
  EXPECT_FALSE(t.project_all(q, p));  // no perspective: false
  EXPECT_EQ(q.length, n);
  EXPECT_GE(q.limit(), p.limit());
  EXPECT_EQ(q[n], (DPoint2{double(n), double(-n)}));

  t.set_perspective(20, 0);  // depth 20 + 20: factor 0.5 for every point
  EXPECT_TRUE(t.project_all(q, p));
  EXPECT_EQ(q[1], (DPoint2{0.5, -0.5}));
  EXPECT_EQ(q[n], (DPoint2{n * 0.5, -n * 0.5}));

  p[n / 2].y = -50;  // behind the eye: drawn unscaled, the result false
  EXPECT_FALSE(t.project_all(q, p));
  EXPECT_EQ(q[n / 2], (DPoint2{double(n / 2), double(-(n / 2))}));
  EXPECT_EQ(q[1], (DPoint2{0.5, -0.5}));
}

// Windowed roots of quadratics and cubics.
#include "domain/RootList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> found(const RootList& r) {
  std::vector<double> out;
  for (int i = 1; i <= r.roots.length; ++i) out.push_back(r.roots[i]);
  return out;
}

TEST(RootList, QuadraticKeepsRootsInsideTheOpenWindow) {
  struct Case { double a, b, c, low, high; std::vector<double> want; };
  const Case cases[] = {
      {1, -3, 2, 0, 0, {}},            // 1 is not below 1 + 0, 2 is out
      {1, -3, 2, 0, 1e-9, {1}},
      {1, -3, 2, 0, 5, {1, 2}},
      {2, 0, -0.5, 1, 0, {-0.5, 0.5}},  // (-b - sqrt D)/2a first
      {0, 2, -1, 0, 0, {0.5}},          // linear
      {1e-9, 2, -1, 0, 0, {0.5}},       // a negligible beside b: linear
      {1, 0, 1, 5, 5, {}},              // no real roots
  };
  for (const Case& k : cases) {
    RootList r;
    r.low = k.low;
    r.high = k.high;
    roots::quadratic(r, k.a, k.b, k.c);
    const std::vector<double> got = found(r);
    ASSERT_EQ(got.size(), k.want.size()) << k.a << " " << k.b << " " << k.c;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], k.want[i], 1e-14);
  }
}

TEST(RootList, CubicGivesThreeRootsInFormulaOrder) {
  RootList r;
  // (t - 0.2)(t - 0.5)(t - 0.7), times 2.
  roots::cubic(r, 2, -2.8, 1.18, -0.14);
  const std::vector<double> got = found(r);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NEAR(got[0], 0.7, 1e-12);
  EXPECT_NEAR(got[1], 0.2, 1e-12);
  EXPECT_NEAR(got[2], 0.5, 1e-12);
}

TEST(RootList, CubicSingleRootDoubleRootAndFallback) {
  RootList one;
  roots::cubic(one, 1, 0, 1, -0.5);  // t^3 + t - 0.5: one real root
  ASSERT_EQ(one.roots.length, 1);
  const double t = one.roots[1];
  EXPECT_NEAR(t * t * t + t - 0.5, 0, 1e-14);
  RootList two;
  two.low = 1;
  roots::cubic(two, 1, 0, -0.75, -0.25);  // (t + 0.5)^2 (t - 1) ... window (-1, 1)
  EXPECT_EQ(two.roots.length, 1);
  EXPECT_NEAR(two.roots[1], -0.5, 1e-7);
  RootList flat;
  roots::cubic(flat, 0, 1, -1, 0.16);  // quadratic t^2 - t + 0.16: 0.2 and 0.8
  ASSERT_EQ(flat.roots.length, 2);
  EXPECT_NEAR(flat.roots[1], 0.2, 1e-14);
  EXPECT_NEAR(flat.roots[2], 0.8, 1e-14);
}

}  // namespace

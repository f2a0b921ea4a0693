// The first crossing among tagged plane segments: proper crossings of different pieces are
// found, touching ends, same-piece pairs and parallel overlaps are not, and on a large closed
// polyline the grid finds the one chord that cuts it, as every pair tested in turn would.
#include "geometry/SegmentCrossings.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/DGeom.h"

namespace {

struct Piece {
  DPoint2 a, b;
  int tag;
};

}  // namespace

TEST(SegmentCrossings, FindsOnlyProperCrossingsOfDifferentPieces) {
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    bool found;
    DPoint2 point;
    int first, second;
  } cases[] = {
      {"an X", {{{0, 0}, {2, 2}, 1}, {{0, 2}, {2, 0}, 2}}, true, {1, 1}, 1, 2},
      {"tags kept in order", {{{0, 2}, {2, 0}, 7}, {{0, 0}, {2, 2}, 3}}, true, {1, 1}, 3, 7},
      {"one piece crossing itself", {{{0, 0}, {2, 2}, 1}, {{0, 2}, {2, 0}, 1}}, false, {}, 0, 0},
      {"ends meeting", {{{0, 0}, {1, 1}, 1}, {{1, 1}, {2, 0}, 2}}, false, {}, 0, 0},
      {"an end on the other's middle", {{{0, 0}, {2, 0}, 1}, {{1, 0}, {1, 1}, 2}}, false, {}, 0, 0},
      {"parallel overlap", {{{0, 0}, {2, 0}, 1}, {{1, 0}, {3, 0}, 2}}, false, {}, 0, 0},
      {"apart", {{{0, 0}, {1, 0}, 1}, {{0, 1}, {1, 1}, 2}}, false, {}, 0, 0},
      {"a zero-length piece", {{{1, 1}, {1, 1}, 1}, {{0, 0}, {2, 2}, 2}}, false, {}, 0, 0},
      {"the lowest pair of three",
       {{{0, 0}, {4, 4}, 5}, {{0, 4}, {4, 0}, 2}, {{3, 0}, {3, 4}, 1}},
       true, {3, 1}, 1, 2},
  };
  for (const Case& c : cases) {
    SegmentCrossings finder;
    for (const Piece& p : c.pieces) finder.add(p.a, p.b, p.tag);
    SegmentCrossings::Crossing hit;
    ASSERT_EQ(finder.first(hit), c.found) << c.what;
    if (!c.found) continue;
    EXPECT_NEAR(hit.point.x, c.point.x, 1e-12) << c.what;
    EXPECT_NEAR(hit.point.y, c.point.y, 1e-12) << c.what;
    EXPECT_EQ(hit.first, c.first) << c.what;
    EXPECT_EQ(hit.second, c.second) << c.what;
  }
}

TEST(SegmentCrossings, ALargeCircleAndOneChordGiveTheChordsCrossings) {
  // 10,000 sides of a unit circle, each its own piece, and a chord that cuts two sides; every
  // pair is also tested directly to know the answer.
  const int n = 10000;
  std::vector<Piece> pieces;
  for (int k = 0; k < n; ++k) {
    const double t0 = 2 * M_PI * k / n, t1 = 2 * M_PI * (k + 1) / n;
    pieces.push_back({{std::cos(t0), std::sin(t0)}, {std::cos(t1), std::sin(t1)}, k + 2});
  }
  pieces.push_back({{-1.5, 0.3}, {1.5, 0.31}, 1});
  SegmentCrossings finder;
  for (const Piece& p : pieces) finder.add(p.a, p.b, p.tag);
  int expected_second = 0;
  DPoint2 expected{};
  for (size_t k = 0; k + 1 < pieces.size(); ++k) {
    DPoint2 at;
    if (DGeom::segment_cross(pieces.back().a, pieces.back().b, pieces[k].a, pieces[k].b, at, 1e-9) &&
        (expected_second == 0 || pieces[k].tag < expected_second))
      expected_second = pieces[k].tag, expected = at;
  }
  ASSERT_NE(expected_second, 0);
  SegmentCrossings::Crossing hit;
  ASSERT_TRUE(finder.first(hit));
  EXPECT_EQ(hit.first, 1);
  EXPECT_EQ(hit.second, expected_second);
  EXPECT_NEAR(hit.point.x, expected.x, 1e-12);
  EXPECT_NEAR(hit.point.y, expected.y, 1e-12);
  // Without the chord nothing crosses: neighbouring sides only share their ends.
  SegmentCrossings ring;
  for (size_t k = 0; k + 1 < pieces.size(); ++k) ring.add(pieces[k].a, pieces[k].b, pieces[k].tag);
  EXPECT_FALSE(ring.first(hit));
}

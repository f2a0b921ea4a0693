// The point finder against a brute-force search on structured and jittered 2D and 3D
// meshes: interior points, region preference, points outside, one-cell and duplicate-cell
// meshes, release and rebuild, and racing builders.
#include "mesh/Finder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "eval/BasisPoint.h"
#include "support/EvalFixtures.h"
#include "support/FnThread.h"
#include "support/PrintCapture.h"

namespace {

// Slack on barycentric coordinates: a point on a shared edge may come out a rounding error below 0
// and still counts as inside.
constexpr double tol = 1e-9;

// The smallest barycentric coordinate of p in cell c (the element is loaded with c).
double min_coordinate_in(CoreMesh& m, CellElement& e, const DPoint3& p, int c) {
  // The load must come first, because localize expresses p in the coordinates of whichever cell
  // the element holds.
  m.load_element(e, c);
  e.point.localize(p);
  return e.point.min_coordinate(m.dim);
}

// A meshed unit square with an element to search with. Interior nodes shift by up to jitter/n in x
// and y: with n = 8 and jitter 0.3 that is 0.0375. The seed is fixed, so equal arguments give
// equal meshes.
struct Square {
  TestMesh m{nullptr};
  CellElement e;
  explicit Square(int n, double jitter = 0) {
    Basis::init_tables();
    fill_square(m, n);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-jitter, jitter);
    for (int i = 1; i <= m.nnodes; ++i) {
      DPoint3& p = m.pos[i];
      // Boundary nodes stay put, so the jittered mesh still covers the whole unit square and every
      // point drawn inside it has a cell.
      if (p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1) p = DPoint3{p.x + u(random) / n, p.y + u(random) / n, 0};
    }
    m.resolve_nabors2();
    m.load_element(e, 1);
  }
};

}  // namespace

TEST(FinderTest, InteriorPointsAgreeWithTheBruteForceSearch) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(0.001, 0.999);
  Square structured(8), jittered(8, 0.3);
  for (Square* s : {&structured, &jittered}) {
    for (int trial = 0; trial < 200; ++trial) {
      const DPoint3 p{u(random), u(random), 0};
      const int c = s->m.finder.find_cell(s->m, s->e.point, p, false, 0, tol);
      ASSERT_GT(c, 0) << p.x << "," << p.y;
      // The search leaves the element on the cell it returns with the point localized there, so
      // the coordinates can be read without another load.
      EXPECT_EQ(s->e.cell, c);
      EXPECT_GE(s->e.point.min_coordinate(2), -tol);
    }
  }
  TestMesh cube{nullptr};
  fill_kuhn_cube(cube, 3);
  cube.resolve_nabors3(0);
  CellElement e;
  for (int trial = 0; trial < 200; ++trial) {
    const DPoint3 p{u(random), u(random), u(random)};
    const int c = cube.finder.find_cell(cube, e.point, p, false, 0, tol);
    ASSERT_GT(c, 0);
    // Here the returned cell is loaded afresh, which checks the cell number independently of the
    // state the search left behind.
    EXPECT_GE(min_coordinate_in(cube, e, p, c), -tol);
  }
  EXPECT_EQ(cube.finder.lookups.load(), 200);
}

TEST(FinderTest, RegionPreferenceOnAnInterface) {
  // With n = 4 the line x = 0.5 is a grid line, and none of the y values is a multiple of 0.25.
  // Each point thus lies inside an edge shared by two cells, and only the region argument can
  // decide between them.
  Square s(4);
  // Cells left of x = 0.5 are region 1, right of it region 2.
  for (int c = 1; c <= s.m.ncells; ++c) {
    s.m.load_element(s.e, c);
    s.m.cellreg[c] = s.e.center().x < 0.5 ? 1 : 2;
  }
  for (int region : {1, 2}) {
    for (double y : {0.1, 0.4, 0.8}) {
      const int c = s.m.finder.find_cell(s.m, s.e.point, DPoint3{0.5, y, 0}, false, region, 1e-6);
      ASSERT_GT(c, 0);
      EXPECT_EQ(s.m.cellreg[c], region) << y;
    }
  }
}

TEST(FinderTest, PointsOutsideTheMesh) {
  Square s(4);
  const DPoint3 far{3, 0.3, 0};
  const int walked = s.m.finder.find_cell(s.m, s.e.point, far, false, 0, tol);
  ASSERT_LT(walked, 0);
  // Checked before the loop below, which reloads the same element with every cell in turn. A miss
  // is reported as the negated cell number.
  EXPECT_EQ(s.e.cell, -walked) << "localized in the last cell walked";
  const int best = s.m.finder.find_cell(s.m, s.e.point, far, true, 0, tol);
  ASSERT_LT(best, 0);
  // The exhaustive search keeps the first cell of the largest smallest coordinate.
  int oracle = 0;
  double g = -1e300;
  for (int c = 1; c <= s.m.ncells; ++c) {
    const double m = min_coordinate_in(s.m, s.e, far, c);
    // The strict comparison keeps the lowest-numbered cell on a tie, matching the search's own
    // rule.
    if (m > g) g = m, oracle = c;
  }
  EXPECT_EQ(-best, oracle);
  // Only the call that passed true counts; the first miss ended with the walk.
  EXPECT_EQ(s.m.finder.exhaustive_searches.load(), 1);
}

TEST(FinderTest, OneCellDuplicatesEmptyMeshesAndRebuilds) {
  OneCellElement one(2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Finder& f = one.mesh.finder;
  EXPECT_EQ(f.find_cell(one.mesh, one.e.point, DPoint3{0.2, 0.2, 0}, false, 0, tol), 1);
  ASSERT_EQ(f.kbox.length, 1);
  EXPECT_EQ(f.kbox[1], 1);

  // Of two cells with the same vertices only the lower number enters the tree.
  TestMesh twice{nullptr};
  twice.set_dim_order(2, 1, 1);
  const int a = twice.new_node(DPoint3{0, 0, 0}, 0), b = twice.new_node(DPoint3{1, 0, 0}, 0),
            c = twice.new_node(DPoint3{0, 1, 0}, 0), d = twice.new_node(DPoint3{1, 1, 0}, 0);
  twice.make_triangle(a, b, c, 1);
  twice.make_triangle(b, d, c, 1);
  // Cell 3 repeats the vertices of cell 1, while cell 2 shares just the edge b-c.
  twice.make_triangle(a, b, c, 1);
  twice.finder.build_finder(twice, "twice");
  bool has3 = false, has1 = false;
  for (int i = 1; i <= twice.finder.kbox.length; ++i) has1 |= twice.finder.kbox[i] == 1, has3 |= twice.finder.kbox[i] == 3;
  EXPECT_TRUE(has1);
  EXPECT_FALSE(has3);
  EXPECT_EQ(twice.finder.name.view(), "twice");

  // No active cell: nothing to walk.
  for (int i = 1; i <= twice.ncells; ++i) twice.cellflags[i] &= ~CellFlag::LIVE;
  // The tree was built while the cells were live, so it has to go before the search can see the
  // changed flags.
  twice.finder.release();
  CellElement e;
  // 0 is distinct from the negative result of a miss: there is no nearest cell to name, even with
  // the exhaustive search allowed.
  EXPECT_EQ(twice.finder.find_cell(twice, e.point, DPoint3{0.2, 0.2, 0}, true, 0, tol), 0);

  // A release rebuilds on the next search; the counter keeps counting.
  f.release();
  EXPECT_EQ(f.built.load(), 0);
  EXPECT_EQ(f.find_cell(one.mesh, one.e.point, DPoint3{0.1, 0.1, 0}, false, 0, tol), 1);
  EXPECT_EQ(f.built.load(), 1);
  // One search before the release and one after it.
  EXPECT_EQ(f.lookups.load(), 2);
}

TEST(FinderTest, RacingSearchesBuildOneTree) {
  Square reference(6);
  // Built on one thread from an identical mesh, as the standard for the raced tree. The second
  // mesh is left unbuilt so that the threads' first searches have to build it.
  reference.m.finder.build_finder(reference.m, nullptr);
  Square s(6);
  std::vector<std::unique_ptr<FnThread>> threads;
  int found[8] = {};
  for (int t = 0; t < 8; ++t)
    threads.push_back(std::make_unique<FnThread>([&, t] {
      // Each thread needs its own element, since a search overwrites the one it is given; the mesh
      // and its finder are what they share.
      CellElement e;
      int ok = 0;
      for (int i = 0; i < 50; ++i) {
        // The points run down the diagonal and stay inside the square: the last one of thread 7 is
        // (0.9655, 0.0275).
        const DPoint3 p{0.01 + 0.0195 * i, 0.99 - 0.0195 * i - 0.001 * t, 0};
        const int c = s.m.finder.find_cell(s.m, e.point, p, false, 0, tol);
        if (c > 0 && e.point.min_coordinate(2) >= -tol) ++ok;
      }
      found[t] = ok;
    }));
  for (auto& t : threads) ASSERT_EQ(t->start(), 0);
  for (auto& t : threads) t->wait();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(found[t], 50);
  ASSERT_EQ(s.m.finder.kbox.length, reference.m.finder.kbox.length);
  // Equal length and order show that no box was entered twice or lost in the race.
  for (int i = 1; i <= s.m.finder.kbox.length; ++i) EXPECT_EQ(s.m.finder.kbox[i], reference.m.finder.kbox[i]);
  EXPECT_EQ(s.m.finder.lookups.load(), 400);
}

TEST(FinderTest, PrintListsTheBoxes) {
  OneCellElement one(2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  one.mesh.finder.build_finder(one.mesh, nullptr);
  const std::string text = captured([&](FILE* f) { one.mesh.finder.print(f, "T"); });
  const std::string head =
      "\nT FINDER LIST (% = split box)\n box  | cell |       center       |       delta     |    Tree\n";
  // Must be fatal: a text shorter than the heading would make the substr below throw.
  ASSERT_EQ(text.substr(0, head.size()), head);
  // The triangle spans 0 to 1 in x and y, hence the center 0.5; the printed delta is slightly
  // larger than that extent of 1.
  EXPECT_EQ(text.substr(head.size()),
            "     1 |      1 |( 0.50000000, 0.50000000)( 1.01000000, 1.01000000)     0     0     0     0\n");
}

// Tests of the moves of the 2D front on small hand-built fronts (vertex choice, loop closures,
// corner cuts, links to fixed points and front nodes, one- and two-node advances, the wall
// search, movable nodes), and of the binned searches against the whole-front scans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "mesh/CompMesh.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/FrontFixture.h"
#include "support/Raised.h"

namespace {

using front_fixture::add_loop;
using front_fixture::front_problem;
using front_fixture::live_nodes;
using Points = std::vector<std::pair<double, double>>;

struct Rules : ::testing::Test {
  PDEData pde;
  std::unique_ptr<CompMesh> mesh;
  Domain domain;
  std::unique_ptr<NodeFront2d> m;
  std::vector<int> nodes;
  void SetUp() override { reset(); }
  void reset() {
    m.reset();
    mesh = std::make_unique<CompMesh>(&pde);
    mesh->set_dim_order(2, 1, 1);
    mesh->default_spacing = 1;
    m = std::make_unique<NodeFront2d>(pde, mesh.get(), nullptr, 1, 1);
    m->region = 1;
  }
  // A front through the points with spacing s, every vertex's data computed.
  void loop(const Points& points, double s, bool binned = false) {
    mesh->default_spacing = s;
    nodes = add_loop(*m, points, s);
    if (binned) m->index_front();
    for (int a = 1; a <= m->front->nnodes; ++a) m->vertex_data(a, nullptr);
  }
  // The triangles of the target mesh as position triples.
  std::vector<std::vector<std::pair<double, double>>> triangles() const {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (int c = 1; c <= mesh->ncells; ++c) {
      std::vector<std::pair<double, double>> t;
      for (int k = 1; k <= 3; ++k) t.push_back({mesh->pos[mesh->nodix(c, k)].x, mesh->pos[mesh->nodix(c, k)].y});
      out.push_back(t);
    }
    return out;
  }
  // Everything a false rule must leave alone.
  struct Snapshot {
    std::vector<int> ints;
    std::vector<double> reals;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() const {
    Snapshot s;
    const FrontMesh& f = *m->front;
    s.ints = {f.nnodes, f.ncells, mesh->nnodes, mesh->ncells, f.livenodes};
    for (int c = 1; c <= f.ncells; ++c)
      for (int k = 1; k <= 2; ++k) s.ints.insert(s.ints.end(), {f.nodix(c, k), f.nabor(c, k), int(f.cellflags[c])});
    for (int n = 1; n <= f.nnodes; ++n) {
      s.ints.insert(s.ints.end(), {f.parent[n], int(f.nodeflags[n])});
      s.reals.insert(s.reals.end(), {f.pos[n].x, f.pos[n].y, f.nodescale[n]});
    }
    return s;
  }
};

// The square [0, n]^2 sampled at 1, counter-clockwise from the origin.
Points square_points(int n) {
  Points pts;
  for (int i = 0; i < n; ++i) pts.push_back({double(i), 0});
  for (int i = 0; i < n; ++i) pts.push_back({double(n), double(i)});
  for (int i = 0; i < n; ++i) pts.push_back({double(n - i), double(n)});
  for (int i = 0; i < n; ++i) pts.push_back({0, double(n - i)});
  return pts;
}

Points mirrored(const Points& p) {
  Points out(p.rbegin(), p.rend());
  for (auto& [x, y] : out) x = -x;
  return out;
}

TEST_F(Rules, PickVertexTakesTheLargestCosineLowestNumberFirst) {
  struct Case {
    std::vector<double> cosines;
    std::vector<int> linkable;
    int dead;  // a dead node (0 none)
    int pick;
  } cases[] = {
      {{-0.5, 0.2, 0.7, 0.1}, {1, 1, 1, 1}, 0, 3},
      {{-0.5, 0.7, 0.7, 0.1}, {1, 1, 1, 1}, 0, 2},   // a tie: the lower number
      {{-0.5, 0.7, 0.7, 0.1}, {1, 0, 1, 1}, 0, 3},   // not linkable
      {{-0.5, 0.7, 0.9, 0.1}, {1, 1, 1, 1}, 3, 2},   // dead
      {{-2, -2, -1, -2}, {1, 1, 1, 1}, 0, 3},        // -1 can be picked, -2 never
      {{-2, -2, -2, -2}, {1, 1, 1, 1}, 0, 0},        // all reflex
  };
  for (const bool binned : {false, true}) {
    for (const Case& c : cases) {
      reset();
      loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, binned);
      for (int n = 1; n <= 4; ++n) {
        m->vcosine[n] = c.cosines[n - 1];
        m->linkable[n] = static_cast<uint8_t>(c.linkable[n - 1]);
        if (binned && c.linkable[n - 1]) m->index.queue(n, c.cosines[n - 1]);
      }
      if (c.dead) m->front->kill_node(c.dead);
      double best = 0;
      int live = 0;
      EXPECT_EQ(m->pick_vertex(best, live), c.pick) << binned;
      EXPECT_EQ(live, c.dead ? 3 : 4);
      EXPECT_EQ(best, c.pick ? c.cosines[c.pick - 1] : -2.0);
    }
  }
}

TEST_F(Rules, SmallLoopsClose) {
  struct Case {
    Points loop;
    int cells;
    Points first, second;  // the triangles made, in order
  } cases[] = {
      {{{0, 0}, {1, 0}, {0, 1}}, 1, {{0, 0}, {1, 0}, {0, 1}}, {}},
      // a - X (4) longer than prev - next (2): split along prev - next.
      {{{0, 0}, {2, -1}, {4, 0}, {2, 1}}, 2, {{0, 0}, {2, -1}, {2, 1}}, {{2, 1}, {2, -1}, {4, 0}}},
      // a - X (2) shorter than prev - next (4): split along a - X.
      {{{0, 0}, {1, -2}, {2, 0}, {1, 2}}, 2, {{0, 0}, {1, -2}, {2, 0}}, {{0, 0}, {2, 0}, {1, 2}}},
  };
  for (const Case& c : cases) {
    reset();
    loop(c.loop, 1);
    ASSERT_TRUE(m->easy_links(nodes[0], nullptr));
    EXPECT_EQ(mesh->ncells, c.cells);
    EXPECT_EQ(live_nodes(*m->front), 0);
    EXPECT_EQ(m->front->livenodes, 0);
    const auto t = triangles();
    EXPECT_EQ(t[0], c.first);
    if (c.cells == 2) {
      EXPECT_EQ(t[1], c.second);
    }
    EXPECT_EQ(front_problem(*m), "");
  }
}

// A thin strip of unmeshed region 0.3 wide, sampled at 1 along its length; its right end
// is narrow.
const Points strip = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 0.3}, {4, 0.3}, {3, 0.3}, {2, 0.3}, {1, 0.3}, {0, 0.3}};

TEST_F(Rules, CornerCutsOnEitherSide) {
  struct Case {
    Points loop;
    int a;
    bool cut;
  } cases[] = {
      {strip, 5, true},            // next side: next -> next2 runs back along a's incoming
      {mirrored(strip), 6, true},  // the mirror image: the prev side
      // A regular pentagon: next -> next2 turns 36 degrees away from a -> prev.
      {{{1, 0}, {0.309017, 0.951057}, {-0.809017, 0.587785}, {-0.809017, -0.587785}, {0.309017, -0.951057}}, 0, false},
  };
  for (const Case& c : cases) {
    reset();
    loop(c.loop, 1);
    const int a = nodes[c.a];
    const Snapshot before = snapshot();
    ASSERT_EQ(m->easy_links(a, nullptr), c.cut);
    if (!c.cut) {
      EXPECT_TRUE(snapshot() == before);
      continue;
    }
    EXPECT_EQ(mesh->ncells, 2);
    EXPECT_EQ(live_nodes(*m->front), 10);
    EXPECT_FALSE(m->front->node_live(a));
    EXPECT_EQ(front_problem(*m), "");
  }
}

TEST_F(Rules, LinkVertexCutsACornerWithinReach) {
  // The corner at (0,0) of a large square sampled at 1: the gap is sqrt 2.
  struct Case {
    double s;
    bool cut;
  } cases[] = {{1.0, true}, {0.9, false}, {1.5, true}};
  for (const Case& c : cases) {
    reset();
    const Points pts = square_points(5);
    loop(pts, c.s);
    const Snapshot before = snapshot();
    EXPECT_EQ(m->link_vertex(nodes[0], nullptr), c.cut) << c.s;
    if (c.cut) {
      EXPECT_EQ(triangles()[0], (Points{{0, 0}, {1, 0}, {0, 1}}));
      EXPECT_EQ(live_nodes(*m->front), 19);
      EXPECT_EQ(front_problem(*m), "");
    } else {
      EXPECT_TRUE(snapshot() == before);
    }
  }
  // A loop of four segments is always cut at a convex corner.
  reset();
  loop({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 0.1);
  EXPECT_TRUE(m->link_vertex(nodes[0], nullptr));
  EXPECT_EQ(front_problem(*m), "");
}

TEST_F(Rules, CloseLinkTakesAFixedPointInFront) {
  m->domain = &domain;
  const int P = mesh->new_node({0.5, 0.4, 0}, 0);
  mesh->nodescale[P] = 1;
  domain.free_joint_nodes.push(P);
  loop({{0, 0}, {0.5, 0}, {1, 0}, {3, 0}, {3, 3}, {0, 3}}, 1);
  ASSERT_TRUE(m->close_link(nodes[1], nullptr, 1.42));
  EXPECT_EQ(domain.free_joint_nodes.length, 0) << "consumed";
  EXPECT_EQ(m->front->parent[nodes[1]], P);
  EXPECT_EQ(m->front->pos[nodes[1]].y, 0.4);
  EXPECT_EQ(triangles(), (std::vector<Points>{{{0.5, 0}, {1, 0}, {0.5, 0.4}}, {{0.5, 0}, {0.5, 0.4}, {0, 0}}}));
  EXPECT_EQ(front_problem(*m), "");
}

TEST_F(Rules, CloseLinkToAFrontNodeSplitsTheFront) {
  struct Case {
    double height;  // of the channel; L sits on its top at (0.5, height)
    bool linked;
  } cases[] = {{0.45, true}, {0.05, false} /* too thin: 0.025 < 0.0866 */};
  for (const Case& c : cases) {
    reset();
    const double h = c.height;
    loop({{-2, 0}, {-1, 0}, {0, 0}, {0.5, 0}, {1, 0}, {2, 0}, {3, 0}, {3, h}, {1.5, h}, {0.5, h}, {-0.5, h}, {-2, h}}, 1);
    const Snapshot before = snapshot();
    ASSERT_EQ(m->close_link(nodes[3], nullptr, 1.42), c.linked) << h;
    if (!c.linked) {
      EXPECT_TRUE(snapshot() == before);
      continue;
    }
    EXPECT_EQ(m->front->parent[nodes[3]], m->front->parent[nodes[9]]) << "a and L stand for one node";
    EXPECT_EQ(mesh->ncells, 2);
    EXPECT_EQ(front_problem(*m), "");
    // Two loops: walking from a's outgoing segment never meets L's outgoing one.
    const int start = m->outgoing(nodes[3]);
    int s = start, steps = 0;
    bool met = false;
    do {
      met = met || s == m->outgoing(nodes[9]);
      s = m->front->nabor(s, 1);
    } while (s != start && ++steps < 100);
    EXPECT_FALSE(met);
    EXPECT_EQ(steps, 5) << "the right loop has six segments";
  }
}

TEST_F(Rules, AStraightFrontAdvancesAboutOneSpacing) {
  const Points pts = square_points(10);
  loop(pts, 1);
  const int a = nodes[5];
  EXPECT_EQ(m->hit_wall(a, {0, 1, 0}, 0, 3), 3.0) << "nothing within the limit";
  const double slope = 0.05 / std::hypot(0.05, 1);
  EXPECT_NEAR(m->hit_wall(a, {slope, std::sqrt(1 - slope * slope), 0}, 0, 20), std::hypot(0.5, 10), 1e-12)
      << "the top, between two nodes";
  EXPECT_EQ(m->hit_wall(a, {0, -1, 0}, 0, 20), 20.0) << "nothing ahead";
  ASSERT_TRUE(m->advance2d(a, nullptr, -0.999));
  EXPECT_EQ(mesh->ncells, 2);
  EXPECT_EQ(m->front->pos[a].x, 5.0);
  EXPECT_GE(m->front->pos[a].y, 1.0);
  EXPECT_LE(m->front->pos[a].y, 1.05);
  EXPECT_EQ(front_problem(*m), "");
}

TEST_F(Rules, AdvancesThatMustNotHappen) {
  // A channel too low for one spacing: the wall stops the one-node advance, and a straight
  // vertex never takes the two-node one.
  loop({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1.1}, {2.5, 1.1}, {1.5, 1.1}, {0, 1.1}}, 1);
  EXPECT_NEAR(m->hit_wall(nodes[1], {0, 1, 0}, 0, 3), 1.1, 1e-15);
  const Snapshot before = snapshot();
  EXPECT_FALSE(m->advance2d(nodes[1], nullptr, -0.999));
  EXPECT_TRUE(snapshot() == before);
  // A reflex vertex never advances.
  reset();
  loop({{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, 1);
  EXPECT_FALSE(m->advance2d(nodes[4], nullptr, -0.999));
}

TEST_F(Rules, TwoNodeAdvanceAtAWideAngle) {
  loop({{-2, 0.35}, {0, 0}, {2, 0.35}, {2, 4}, {-2, 4}}, 0.8);
  const int a = nodes[1];
  EXPECT_GT(m->vcosine[a], -0.999);
  EXPECT_LT(m->vcosine[a], -0.5);
  ASSERT_TRUE(m->advance2d(a, nullptr, -0.999));
  EXPECT_EQ(mesh->ncells, 3);
  EXPECT_EQ(m->front->livenodes, 6);
  EXPECT_EQ(front_problem(*m), "");
}

TEST_F(Rules, MovableNodes) {
  const int n1 = mesh->new_node({0, 0, 0}, 0), n2 = mesh->new_node({1, 0, 0}, 0), n3 = mesh->new_node({0, 1, 0}, 0);
  const int lone = mesh->new_node({5, 5, 0}, 0);
  mesh->make_triangle(n1, n2, n3, 1);
  EXPECT_TRUE(m->movable(n1));
  EXPECT_TRUE(m->movable(lone)) << "no cells";
  mesh->nodeflags[n2] |= NodeFlag::FROZEN;
  EXPECT_TRUE(m->movable(n1)) << "one frozen vertex";
  mesh->nodeflags[n3] |= NodeFlag::FROZEN;
  EXPECT_FALSE(m->movable(n1)) << "two frozen vertices";
  mesh->nodekind[lone] = EntityKind::Edge;
  EXPECT_FALSE(m->movable(lone));
}

TEST_F(Rules, ASquareClosesInOneGrowth) {
  const Points pts = square_points(5);
  loop(pts, 1);
  ASSERT_TRUE(m->growfront2("square", 1, nullptr));
  EXPECT_EQ(m->front->livenodes, 0);
  EXPECT_EQ(m->front->nnodes, 0) << "compressed";
  double area = 0;
  for (int c = 1; c <= mesh->ncells; ++c) {
    const DPoint3 &p = mesh->pos[mesh->nodix(c, 1)], &q = mesh->pos[mesh->nodix(c, 2)], &r = mesh->pos[mesh->nodix(c, 3)];
    area += 0.5 * DPoint::cross(q - p, r - p).z;
  }
  EXPECT_NEAR(area, 25, 1e-12);
  EXPECT_EQ(front_problem(*m), "");
  EXPECT_EQ(m->linkup(nullptr), 0);
  // The sweeps on their own: the number of moves, then none.
  reset();
  loop(square_points(5), 1);
  m->lens_factor = 0.5;
  const int moves = m->linkup(nullptr);
  EXPECT_GT(moves, 0);
  EXPECT_EQ(m->front->livenodes, 0);
  EXPECT_GE(mesh->ncells, moves) << "every move makes at least one cell";
  EXPECT_EQ(m->linkup(nullptr), 0);
}

TEST_F(Rules, GrowthBeyondTheFrontsAreaStops) {
  // An outer loop turning the wrong way around an inner one: the front encloses a negative
  // area, so the first cells the inner loop makes already exceed it.
  pde.quiet = false;
  paused_texts().clear();
  Points outer = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  add_loop(*m, outer, 1);
  loop({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 1);
  EXPECT_FALSE(m->growfront2("wrong", 1, nullptr));
  ASSERT_FALSE(paused_texts().empty());
  EXPECT_NE(paused_texts()[0].find("Recursive Gridding at ("), std::string::npos) << paused_texts()[0];
}

TEST_F(Rules, ALowerCellBoundStopsASoundSquare) {
  // The 20 x 20 square at spacing 1 takes about 800 cells; the bound is the factor times the
  // cells its area holds (about 924 per unit factor) plus room for its 80 boundary nodes.
  struct Case {
    double factor;
    bool closes;
  } cases[] = {{20, true}, {1, true}, {0.1, false}, {0, false}};
  for (const Case& c : cases) {
    reset();
    pde.quiet = true;
    loop(square_points(20), 1);
    m->cells_per_area_factor = c.factor;
    bool closed = true;
    const std::string text = raised([&] { closed = m->growfront2("square", 1, nullptr); });
    if (c.closes) {
      EXPECT_EQ(text, "") << c.factor;
      EXPECT_TRUE(closed) << c.factor;
      EXPECT_EQ(m->front->livenodes, 0) << c.factor;
      continue;
    }
    // The stop names a place inside the square.
    const std::string head = "Recursive Gridding at (";
    const std::string tail = ")\nThe gridder seems to be overlaying\nmultiple cells on the same area.";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    double x = -1, y = -1;
    ASSERT_EQ(std::sscanf(text.c_str() + head.size(), "%lg,%lg", &x, &y), 2) << text;
    EXPECT_GE(x, 0) << text;
    EXPECT_LE(x, 20) << text;
    EXPECT_GE(y, 0) << text;
    EXPECT_LE(y, 20) << text;
    EXPECT_LT(mesh->ncells, 800) << "stopped before the square was covered";
  }
}

// A front node whose segments cannot be paired into one in and one out (more in than out,
// more out than in, or a piece laid there and back twice) stops the split with its place.
TEST_F(Rules, PinchedNodesWithoutPairsStop) {
  const Points at = {{1, 1}, {0, 0}, {2, 0}, {2, 2}, {0, 2}};  // P, then four neighbours
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pieces;  // indices into `at`, the first at P
  } cases[] = {
      {"three in, one out", {{0, 4}, {1, 0}, {2, 0}, {3, 0}}},
      {"one in, three out", {{0, 2}, {1, 0}, {0, 3}, {0, 4}}},
      {"there and back twice", {{0, 1}, {1, 0}, {0, 1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    reset();
    pde.quiet = true;
    std::vector<int> t;
    for (const auto& [x, y] : at) t.push_back(mesh->new_node({x, y, 0}, 0));
    for (const auto& [p, q] : c.pieces) m->activate(t[p], t[q], 1, 1e-9);
    ASSERT_EQ(m->nearcells[1].length, 4) << c.name;
    EXPECT_EQ(raised([&] { m->bifurcate(nullptr); }), "Region 1 (void)\nBifurcation Failure at (1,1,0)") << c.name;
  }
}

// A front that no move can advance (a loop turned clockwise: the region would lie outside it)
// ends its growth unclosed, naming its live nodes and the first one's place.
TEST_F(Rules, AFrontNoMoveAdvancesIsNotClosed) {
  struct Case {
    Points loop;
    std::string text;
  } cases[] = {
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, "Frontal Mesh Not Closed\n4 Unlinked Joints at (0,0)"},
      {{{2, 1}, {1, 3}, {4, 4}, {5, 2}, {4, 0}}, "Frontal Mesh Not Closed\n5 Unlinked Joints at (2,1)"},
  };
  for (const Case& c : cases) {
    reset();
    pde.quiet = true;
    loop(c.loop, 1);
    EXPECT_EQ(raised([&] { m->growfront2("clockwise", 1, nullptr); }), c.text);
    EXPECT_EQ(mesh->ncells, 0);
  }
}

// A star-shaped random front of many nodes; the binned searches must give the scans' answers.
TEST_F(Rules, BinnedSearchesEqualTheScans) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 3; ++trial) {
    reset();
    const int count = 400;
    Points pts;
    for (int i = 0; i < count; ++i) {
      const double t = 2 * M_PI * i / count, r = 5 + 1.5 * std::sin(7 * t + trial) + 0.3 * unit(rng);
      pts.push_back({r * std::cos(t), r * std::sin(t)});
    }
    loop(pts, 0.1, true);
    auto both = [&](auto query) {
      m->use_scans = true;
      const auto scan = query();
      m->use_scans = false;
      return std::pair{scan, query()};
    };
    for (int q = 0; q < 500; ++q) {
      const DPoint3 a{12 * unit(rng) - 6, 12 * unit(rng) - 6, 0};
      const double len = 3 * unit(rng);
      const DPoint3 b{a.x + len * (unit(rng) - 0.5), a.y + len * (unit(rng) - 0.5), 0};
      const DPoint3 c{a.x + len * (unit(rng) - 0.5), a.y + len * (unit(rng) - 0.5), 0};
      const int s1 = 1 + int(unit(rng) * count), e1 = 1 + int(unit(rng) * count);
      const auto [v1, v2] = both([&] { return m->validate(a, b, s1, 0, 0, 0); });
      EXPECT_EQ(v1, v2);
      const auto [c1, c2] = both([&] { return m->close_node(a, b, c, e1, 0, 0); });
      EXPECT_EQ(c1, c2);
    }
    // The wall search with a fixed limit per query (the limit drawn once).
    for (int q = 0; q < 300; ++q) {
      const int a = 1 + int(unit(rng) * count), x = int(unit(rng) * count);
      const DPoint3 dir{std::cos(3.0 * q), std::sin(3.0 * q), 0};
      const double limit = 15 * unit(rng);
      m->use_scans = true;
      const double h1 = m->hit_wall(a, dir, x, limit);
      m->use_scans = false;
      EXPECT_EQ(h1, m->hit_wall(a, dir, x, limit));
    }
    // The vertex queue: the same sequence of picks as the scans, ties included.
    for (int k = 1; k <= count; ++k)
      if (k % 5 == 0) m->vcosine[k] = 0.25;  // many equal cosines
    for (int k = 1; k <= count; ++k)
      if (m->linkable[k]) m->index.queue(k, m->vcosine[k]);
    for (int k = 0; k < count; ++k) {
      double b1, b2;
      int l1, l2;
      m->use_scans = true;
      const int p1 = m->pick_vertex(b1, l1);
      m->use_scans = false;
      const int p2 = m->pick_vertex(b2, l2);
      ASSERT_EQ(p1, p2) << k;
      EXPECT_EQ(l1, l2);
      if (!p1) break;
      m->linkable[p1] = 0;
    }
  }
}

}  // namespace

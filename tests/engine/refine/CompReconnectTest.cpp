// Tests of 2D mesh reconnection: the evaluators' tags and priorities on hand meshes, each
// operation's refusals and results (cells positive, area kept, a linear field exact, the mesh
// sound), and the driver's passes on a table of fixtures, among them a strip periodic in x
// (its image links kept), a square with a curved edge (nodes and bulges kept on the arc) and a
// square of two materials (each material's area and the sides between them kept).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "refine/ReconnectTags.h"
#include "support/BoundarySides.h"
#include "support/PolygonDomain.h"
#include "support/Raised.h"
#include "support/ReconnectFixtures.h"

using namespace reconnect;

namespace {

double linear(const DPoint3& p) { return 1 + 2 * p.x - 3 * p.y; }

// The interior side of a two-cell mesh.
int inner_side(const CompMesh& m) {
  for (int s = 1; s <= m.nsides; ++s)
    if (m.side_live(s) && m.sidecells(s, 2) > 0) return s;
  return 0;
}

int outer_side(const CompMesh& m) {
  for (int s = 1; s <= m.nsides; ++s)
    if (m.side_live(s) && m.sidecells(s, 2) == 0) return s;
  return 0;
}

// After an operation: sound, positive, the area and the linear field kept.
void expect_sound(ReconnectMesh& f, double area, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(f.mesh.check_mesh("RECONNECT TEST", 0x13F, 0), "");
  EXPECT_GT(f.smallest_area(), 0);
  EXPECT_NEAR(f.total_area(), area, 1e-12);
  EXPECT_LT(f.field_error(linear), 1e-12);
}

// The shaped fixtures keep their shape: periodic images stay linked across the strip's
// period, nodes on the arc stay on it and its curved sides carry the bulges of their arcs.
void expect_shape_kept(ReconnectMesh& f) {
  const CompMesh& m = f.mesh;
  bool periodic = false;
  for (int s = 1; s <= m.nsides; ++s) periodic |= m.side_live(s) && (m.sideflags[s] & SideFlag::PBC);
  if (periodic) expect_images_linked(m, ReconnectMesh::strip_period);
  if (!m.curved) return;
  int curved = 0;
  for (int n = 1; n <= m.nnodes; ++n)
    if (m.node_live(n) && m.nbdid[n] == 1) {
      EXPECT_NEAR(DPoint::distance(m.pos[n], ReconnectMesh::arc_centre()), ReconnectMesh::arc_radius(), 1e-14) << n;
    }
  for (int s = 1; s <= m.nsides; ++s) {
    if (!m.side_live(s) || !(m.sideflags[s] & SideFlag::WARPED)) continue;
    ++curved;
    int a = 0, b = 0;
    m.side_endpoints(a, b, s);
    const DPoint3 want = ReconnectMesh::arc_bulge(m.pos[a], m.pos[b]);
    EXPECT_NEAR(m.bulge[s].x, want.x, 1e-15) << s;
    EXPECT_NEAR(m.bulge[s].y, want.y, 1e-15) << s;
  }
  EXPECT_EQ(curved, 4);
}

// A kite: the long diagonal A-B between cells (A, B, P) and (B, A, Q).
ReconnectMesh kite(double px, double py, double qx, double qy, double half, int order = 1) {
  return ReconnectMesh({{-half, 0}, {half, 0}, {px, py}, {qx, qy}}, {{1, 2, 3}, {2, 1, 4}}, 0.25, order);
}

// A fan of n cells around a centre node 1 on the unit circle (optionally off centre).
ReconnectMesh fan(int n, double cx = 0, double cy = 0, int order = 1) {
  std::vector<std::pair<double, double>> points = {{cx, cy}};
  std::vector<std::array<int, 3>> cells;
  for (int k = 0; k < n; ++k) points.push_back({std::cos(2 * M_PI * k / n), std::sin(2 * M_PI * k / n)});
  for (int k = 0; k < n; ++k) cells.push_back({1, 2 + k, 2 + (k + 1) % n});
  return ReconnectMesh(points, cells, 0.25, order);
}

}  // namespace

TEST(CompReconnectTest, EvaluatorsAnswerWithTheirTagsAndPriorities) {
  auto [points, cells] = ReconnectMesh::square(1);
  ReconnectMesh f(points, cells);
  CompMesh& m = f.mesh;
  double p = -1;
  // The unit square cut by a diagonal: both diagonals are equally long.
  EXPECT_EQ(m.evaluate_swapside(p, inner_side(m)), RECONNECTOK);
  EXPECT_DOUBLE_EQ(p, 1 / 1.2);
  m.add_candidate_if(RECONNECTOK, SWAP, inner_side(m), p);
  EXPECT_EQ(m.cand_priority.length, 0);
  auto run = [&](const char* name, int tag, double priority, int expected_tag, double expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(tag, expected_tag);
    if (expected >= 0) {
      EXPECT_NEAR(priority, expected, 1e-12);
    }
  };
  double q = -1;
  {
    const int t = m.evaluate_swapside(q, outer_side(m));
    run("swap of a boundary side", t, q, NOTINTERIOR, -1);
  }
  {
    const int t = m.evaluate_swapside(q, 0);
    run("swap of side 0", t, q, DEADSIDE, -1);
  }
  {
    const int t = m.evaluate_splitside(q, inner_side(m));
    run("split of the diagonal", t, q, BLOCKED, -1);
  }
  q = -1;
  // Length 1 over a mean spacing 0.25, times 0.5.
  {
    const int t = m.evaluate_splitside(q, outer_side(m));
    run("split of a boundary side", t, q, RECONNECTOK, 2.0);
  }
  q = -1;
  {
    const int t = m.evaluate_purge_2dnode(q, 1);
    run("purge of a corner", t, q, NOTINTERIOR, -1);
  }
  q = -1;
  // Area 1/2 over (3 * 0.0625 / 3 * 0.5) times the longest over the shortest side, by 0.5.
  {
    const int t = m.evaluate_insert_2dnode(q, 1);
    run("insert", t, q, RECONNECTOK, 0.5 / 0.03125 * std::sqrt(2.0) * 0.5);
  }
  f.pde.insertnodes[1] = 0;
  {
    const int t = m.evaluate_insert_2dnode(q, 1);
    run("insert switched off", t, q, FLAGOFF, -1);
  }
  f.pde.insertnodes[1] = 1;
  m.circles[1].area = -0.5;
  {
    const int t = m.evaluate_insert_2dnode(q, 1);
    run("insert into an inverted cell", t, q, INVERTED, -1);
  }
  {
    const int t = m.evaluate_recenter_2dnode(q, 2);
    run("recenter of a boundary node", t, q, NOTINTERIOR, -1);
  }
}

TEST(CompReconnectTest, PurgeAndRecenterEvaluationOfAnInteriorNode) {
  ReconnectMesh f = fan(6, 0.5, 0);
  double p = -1;
  ASSERT_EQ(f.mesh.evaluate_purge_2dnode(p, 1), RECONNECTOK);
  // The nearest opposite side is the one near (1, 0): its line lies 0.5 * cos 30 - ... from
  // the node; the priority is the spacing over that distance over 3.
  const double h = std::cos(M_PI / 6) - 0.5 * std::cos(M_PI / 6);
  EXPECT_NEAR(p, 0.25 / h / 3, 1e-12);
  double r = -1;
  EXPECT_EQ(f.mesh.evaluate_recenter_2dnode(r, 1), RECONNECTOK);
  EXPECT_GT(r, 1.0);
  ReconnectMesh g = fan(6);
  EXPECT_EQ(g.mesh.evaluate_recenter_2dnode(r, 1), RECONNECTOK);
  EXPECT_NEAR(r, 1.0, 1e-12);
  // A cell about to invert within the step makes the purge urgent.
  f.mesh.xcircles[1].area = -1;
  double urgent = -1;
  ASSERT_EQ(f.mesh.evaluate_purge_2dnode(urgent, 1), RECONNECTOK);
  EXPECT_NEAR(urgent, 100 * p, 1e-9 * urgent);
}

TEST(CompReconnectTest, SwapRefusalsAndResult) {
  struct Case {
    const char* name;
    double px, py, qx, qy, half;
    double ax_speed;  // node A's velocity along x over one step of length 1
    bool busy;
    int tag;
  } cases[] = {
      {"long diagonal swapped", 0, 1, 0, -1, 2, 0, false, RECONNECTOK},
      {"short diagonal: worse ratio", 0, 2, 0, -2, 1, 0, false, WORSERATIO},
      {"inverting within the step", 0, 1, 0, -1, 2, 3, false, INVERTED},
      {"a cell rebuilt in this pass", 0, 1, 0, -1, 2, 0, true, BUSYCELL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReconnectMesh f = kite(c.px, c.py, c.qx, c.qy, c.half);
    CompMesh& m = f.mesh;
    f.represent(linear);
    if (c.ax_speed != 0) {
      m.moving = 1;
      m.nodevel.resize(m.nnodes, m.nnodes);
      for (int n = 1; n <= m.nnodes; ++n) m.nodevel[n] = DPoint3{};
      m.nodevel[1] = DPoint3{c.ax_speed, 0, 0};
      f.pde.dt_next = 1;
      m.get_reconnect_data_2d(nullptr);
    }
    if (c.busy) m.relinkedcells.set(1);
    const double area = f.total_area();
    const int side = inner_side(m);
    const int before1 = m.nodix(1, 1) + m.nodix(1, 2) + m.nodix(1, 3);
    EXPECT_EQ(m.swap_side(side, nullptr), c.tag);
    if (c.tag != RECONNECTOK) {
      EXPECT_EQ(m.nodix(1, 1) + m.nodix(1, 2) + m.nodix(1, 3), before1);
      continue;
    }
    int a = 0, b = 0;
    m.side_endpoints(a, b, side);
    EXPECT_EQ(std::min(a, b), 3);  // the side now joins P and Q
    EXPECT_EQ(std::max(a, b), 4);
    EXPECT_TRUE(m.relinkedcells.test(1) && m.relinkedcells.test(2));
    expect_sound(f, area, c.name);
  }
}

TEST(CompReconnectTest, SplitOfDomainEdgeSides) {
  auto [points, cells] = ReconnectMesh::square(2);
  ReconnectMesh f(points, cells);
  CompMesh& m = f.mesh;
  f.represent(linear);
  EXPECT_EQ(m.split_edge_side(outer_side(m), nullptr), BADRECONNECT);
  // An interior side marked as lying on a domain edge (an interface) splits both cells.
  const int s = inner_side(m);
  m.sidekind[s] = EntityKind::Edge;
  const int count = f.live_cells();
  EXPECT_EQ(m.split_edge_side(s, nullptr), RECONNECTOK);
  EXPECT_EQ(f.live_cells(), count + 2);
  expect_sound(f, 1.0, "interface split");
  EXPECT_EQ(m.split_edge_side(0, nullptr), DEADLEG);
}

TEST(CompReconnectTest, PurgeRetriangulatesTheRing) {
  for (int n : {4, 5, 6, 9, 10}) {
    SCOPED_TRACE(n);
    ReconnectMesh f = fan(n, 0.1, -0.05);
    CompMesh& m = f.mesh;
    f.represent(linear);
    const double area = f.total_area();
    const int tag = m.purge_2dnode(1, nullptr);
    if (n == 10) {
      EXPECT_EQ(tag, BADCUTUP);
      EXPECT_EQ(f.live_cells(), 10);
      continue;
    }
    ASSERT_EQ(tag, RECONNECTOK);
    EXPECT_FALSE(m.node_live(1));
    EXPECT_EQ(f.live_cells(), n - 2);
    expect_sound(f, area, "purged");
  }
}

TEST(CompReconnectTest, InsertMakesAFanOfFiveCells) {
  // A large middle cell (1, 2, 3) with neighbours across two of its sides; its shortest side
  // 2-3 lies on the boundary.
  ReconnectMesh f({{0, 0}, {1, -0.2}, {1, 0.2}, {0.4, -0.8}, {0.4, 0.8}}, {{1, 2, 3}, {1, 4, 2}, {1, 3, 5}});
  CompMesh& m = f.mesh;
  f.represent(linear);
  const double area = f.total_area();
  ASSERT_EQ(m.insert_2dnode(1, nullptr), RECONNECTOK);
  EXPECT_EQ(f.live_cells(), 5);
  EXPECT_EQ(m.nnodes, 6);
  expect_sound(f, area, "inserted");
  // A cell whose side next to the shortest lies on the boundary.
  ReconnectMesh g({{0, 0}, {1, -0.2}, {1, 0.2}, {0.4, -0.8}}, {{1, 2, 3}, {1, 4, 2}});
  EXPECT_EQ(g.mesh.insert_2dnode(1, nullptr), BADBOUNDARY);
  EXPECT_EQ(g.live_cells(), 2);
}

TEST(CompReconnectTest, RecenterMovesTheNodeToItsRingCentre) {
  ReconnectMesh hex = fan(6);
  hex.represent(linear);
  ASSERT_EQ(hex.mesh.recenter_2dnode(1, nullptr), RECONNECTOK);
  EXPECT_NEAR(hex.mesh.pos[1].x, 0, 1e-15);
  EXPECT_NEAR(hex.mesh.pos[1].y, 0, 1e-15);
  ReconnectMesh off = fan(6, 0.3, 0.2);
  off.represent(linear);
  const double area = off.total_area();
  ASSERT_EQ(off.mesh.recenter_2dnode(1, nullptr), RECONNECTOK);
  EXPECT_NEAR(off.mesh.pos[1].x, 0, 1e-12);
  EXPECT_NEAR(off.mesh.pos[1].y, 0, 1e-12);
  expect_sound(off, area, "recentred");
  off.mesh.relinkedcells.clear_all();  // the recentring marked its cells
  EXPECT_EQ(off.mesh.recenter_2dnode(2, nullptr), NOTINTERIOR);  // two cells
  off.mesh.relinkedcells.set(2);
  EXPECT_EQ(off.mesh.recenter_2dnode(1, nullptr), BUSYCELL);
}

// In quadratic and cubic cells every operation keeps a linear field exact, also on the sides
// that meet a moved node: their coefficients are fitted against the node's new value.
TEST(CompReconnectTest, OperationsKeepALinearFieldExactInHigherOrders) {
  struct Case {
    const char* name;
    std::function<ReconnectMesh(int)> make;
    std::function<int(CompMesh&)> apply;
    bool driver = false;  // the driver's passes, which keep the smallest angle
  } cases[] = {
      {"recentre", [](int o) { return fan(6, 0.3, 0.2, o); }, [](CompMesh& m) { return m.recenter_2dnode(1, nullptr); }},
      {"purge", [](int o) { return fan(6, 0.1, -0.05, o); }, [](CompMesh& m) { return m.purge_2dnode(1, nullptr); }},
      {"swap", [](int o) { return kite(0, 1, 0, -1, 2, o); },
       [](CompMesh& m) { return m.swap_side(inner_side(m), nullptr); }},
      {"insert",
       [](int o) {
         return ReconnectMesh({{0, 0}, {1, -0.2}, {1, 0.2}, {0.4, -0.8}, {0.4, 0.8}}, {{1, 2, 3}, {1, 4, 2}, {1, 3, 5}},
                              0.25, o);
       },
       [](CompMesh& m) { return m.insert_2dnode(1, nullptr); }},
      // Neighbouring nodes recentred one after the other, some twice in a call.
      {"passes of recentrings", [](int o) { return ReconnectMesh::jittered(4, 5, o); },
       [](CompMesh& m) {
         m.problem->settings.adjust_passes = {RECENTER};
         return m.do_reconnections(nullptr) > 1 ? RECONNECTOK : BLOCKED;
       },
       true},
      {"passes of every operation", [](int o) { return ReconnectMesh::jittered(6, 11, o); },
       [](CompMesh& m) {
         m.problem->settings.adjust_passes = {SWAP, PURGE, INSERT, RECENTER};
         return m.do_reconnections(nullptr) > 1 ? RECONNECTOK : BLOCKED;
       },
       true},
      {"passes of every operation on a periodic strip", [](int o) { return ReconnectMesh::periodic_strip(o); },
       [](CompMesh& m) {
         m.problem->settings.adjust_passes = {SWAP, PURGE, INSERT, RECENTER};
         return m.do_reconnections(nullptr) > 1 ? RECONNECTOK : BLOCKED;
       },
       true},
      {"passes of every operation beside a curved edge", [](int o) { return ReconnectMesh::curved_edge(o); },
       [](CompMesh& m) {
         m.problem->settings.adjust_passes = {SWAP, PURGE, INSERT, RECENTER};
         return m.do_reconnections(nullptr) > 1 ? RECONNECTOK : BLOCKED;
       },
       true},
      {"passes of every operation in two materials", [](int o) { return ReconnectMesh::two_materials(o); },
       [](CompMesh& m) {
         m.problem->settings.adjust_passes = {SWAP, PURGE, INSERT, RECENTER};
         return m.do_reconnections(nullptr) > 1 ? RECONNECTOK : BLOCKED;
       },
       true},
      {"passes of every operation on a sheared strip",
       [](int o) {
         auto [points, cells] = ReconnectMesh::square(4);
         for (auto& q : points) q = {3 * q.first + 1.5 * q.second, q.second};
         return ReconnectMesh(points, cells, 0.25, o);
       },
       [](CompMesh& m) {
         m.problem->settings.adjust_passes = {SWAP, PURGE, INSERT, RECENTER};
         return m.do_reconnections(nullptr) > 1 ? RECONNECTOK : BLOCKED;
       },
       true},
  };
  for (int order : {2, 3})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " order " + std::to_string(order));
      ReconnectMesh f = c.make(order);
      f.represent(linear);
      ASSERT_LT(f.field_error(linear), 1e-12);
      const double area = f.total_area(), angle = f.mesh.smallest_cell_angle();
      const double left = f.region_area(1), right = f.region_area(2);
      const auto interface = ReconnectMesh::interface_sides(f.mesh);
      const BoundarySides boundary(f.mesh);
      ASSERT_EQ(c.apply(f.mesh), RECONNECTOK);
      expect_sound(f, area, c.name);
      boundary.expect_kept(f.mesh);
      // Each material keeps its area and the sides between them stay as they were.
      EXPECT_NEAR(f.region_area(1), left, 1e-12);
      EXPECT_NEAR(f.region_area(2), right, 1e-12);
      EXPECT_EQ(ReconnectMesh::interface_sides(f.mesh), interface);
      if (c.driver) {
        EXPECT_GE(f.mesh.smallest_cell_angle(), angle * (1 - 1e-9));
      }
      expect_shape_kept(f);
    }
}

TEST(CompReconnectTest, DriverCodesAndCandidates) {
  auto [points, cells] = ReconnectMesh::square(2);
  ReconnectMesh f(points, cells);
  CompMesh& m = f.mesh;
  EXPECT_EQ(m.apply_reconnect(0, 1, nullptr), BLOCKED);
  EXPECT_NE(raised([&] { m.apply_reconnect(6, 1, nullptr); }).find("ILLEGAL RECONNECT TAG"), std::string::npos);
  m.cand_priority.length = m.cand_code.length = m.cand_entity.length = 0;
  m.add_candidate_if(RECONNECTOK, SWAP, 1, 1.0);
  m.add_candidate_if(RECONNECTOK, SWAP, 2, std::numeric_limits<double>::quiet_NaN());
  m.add_candidate_if(WORSERATIO, SWAP, 3, 5.0);
  EXPECT_EQ(m.cand_priority.length, 0);
  m.add_candidate_if(RECONNECTOK, SWAP, 4, 1.5);
  EXPECT_EQ(m.cand_priority.length, 1);
  // No passes: nothing evaluated, the gauge started, no change.
  f.pde.settings.RECONNECT_PASSES = 0;
  f.pde.settings.adjust_passes = {SWAP, PURGE};
  const int starts = f.pde.progress.starts;
  EXPECT_EQ(m.do_reconnections(nullptr), 0);
  EXPECT_EQ(f.pde.progress.starts, starts + 1);
  EXPECT_EQ(f.pde.progress.label, "Mesh Reconnect");
  EXPECT_EQ(m.relinkedcells.count(), m.ncells);
  f.pde.settings.RECONNECT_PASSES = 3;
  // A regular square grid offers nothing to change.
  EXPECT_EQ(m.do_reconnections(nullptr), 0);
  EXPECT_EQ(f.pde.progress.steps.load(), 3);
}

TEST(CompReconnectTest, PassesOnAJitteredSquareKeepTheMeshSound) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> shift(-0.3, 0.3);
  for (const std::vector<int>& ops :
       std::vector<std::vector<int>>{{PURGE, SWAP, INSERT}, {SWAP}, {RECENTER, SWAP}, {SPLIT, SWAP, PURGE, INSERT, RECENTER}}) {
    SCOPED_TRACE(ops.size());
    const int n = 8;
    auto [points, cells] = ReconnectMesh::square(n);
    for (int j = 1; j < n; ++j)
      for (int i = 1; i < n; ++i) {
        auto& p = points[j * (n + 1) + i];
        p.first += shift(random) / n;
        p.second += shift(random) / n;
      }
    ReconnectMesh f(points, cells, 0.1);
    CompMesh& m = f.mesh;
    f.represent(linear);
    f.pde.settings.adjust_passes = ops;
    const double angle = m.smallest_cell_angle();
    const int done = m.do_reconnections(nullptr);
    EXPECT_GT(done, 0);
    expect_sound(f, 1.0, "after the passes");
    EXPECT_GE(m.smallest_cell_angle(), angle * (1 - 1e-9));
    for (int s = 1; s <= m.nsides; ++s)
      if (m.side_live(s) && m.sidecells(s, 2) == 0) {
        EXPECT_EQ(m.sidekind[s], EntityKind::Edge);
      }
  }
}

TEST(CompReconnectTest, ADeadCellBehindASideIsAnError) {
  auto [points, cells] = ReconnectMesh::square(1);
  ReconnectMesh f(points, cells);
  CompMesh& m = f.mesh;
  const int s = inner_side(m);
  const int c = m.sidecells(s, 2);
  m.cellflags[c] &= static_cast<uint16_t>(~CellFlag::LIVE);
  double p = 0;
  const std::string text = raised([&] { m.evaluate_swapside(p, s); });
  EXPECT_NE(text.find("side " + std::to_string(s) + " References DEAD Cell " + std::to_string(c)), std::string::npos)
      << text;
}

namespace {

// A node on the straight interface x = 1 between the squares [0, 1]^2 (region 1) and
// [1, 2] x [0, 1] (region 2), with a ring of six cells, three in each region.
struct InterfaceRing {
  PolygonDomain d;
  std::unique_ptr<ReconnectMesh> f;
  int edge = 0;
  InterfaceRing() {
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
    for (int e = 1; e <= d.edges.count; ++e)
      if (d.edges[e].left_region > 0 && d.edges[e].right_region > 0) edge = e;
    std::vector<std::pair<double, double>> points = {{1, 0.5}};
    std::vector<std::array<int, 3>> cells;
    for (int k = 0; k < 6; ++k) {
      const double a = M_PI / 2 + M_PI / 3 * k;
      points.push_back({1 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a)});
    }
    for (int k = 0; k < 6; ++k) cells.push_back({1, 2 + k, 2 + (k + 1) % 6});
    f = std::make_unique<ReconnectMesh>(points, cells);
    CompMesh& m = f->mesh;
    for (int c = 1; c <= 6; ++c) m.cellreg[c] = c <= 3 ? 1 : 2;
    for (LVector* v : {&f->pde.swaplegs, &f->pde.splitlegs, &f->pde.insertnodes, &f->pde.purgenodes,
                       &f->pde.recenternodes}) {
      v->resize(2, 2);
      (*v)[2] = 1;
    }
    f->pde.anyreconnect.resize(2, 2);
    f->pde.anyreconnect[2] = 1;
    m.domain = &d.domain;
    m.nodekind[1] = EntityKind::Edge;
    m.nbdid[1] = edge;
  }
};

}  // namespace

TEST(CompReconnectTest, PurgeOnAnInterfaceFollowsItsMaterialsAndShape) {
  struct Case {
    const char* name;
    int material2;
    bool curved;
    int tag;
  } cases[] = {{"same material", 0, false, RECONNECTOK},
               {"different materials", 1, false, NOTINTERIOR},
               {"curved interface", 0, true, NOTFLAT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfaceRing ring;
    ASSERT_GT(ring.edge, 0);
    ring.d.regions[2].material = c.material2;
    if (c.curved) ring.d.edges[ring.edge].type = arc_edge;
    double p = -1;
    EXPECT_EQ(ring.f->mesh.evaluate_purge_2dnode(p, 1), c.tag);
    if (c.tag == RECONNECTOK) {
      EXPECT_NEAR(p, 0.25 / (0.3 * std::cos(M_PI / 6)) / 3, 1e-12);
    } else {
      EXPECT_EQ(p, -1);
    }
  }
}

TEST(CompReconnectTest, NodeScalesFollowTheRegionsOfTheirCells) {
  InterfaceRing ring;
  CompMesh& m = ring.f->mesh;
  m.domain = nullptr;
  m.borders.resize_all(2, 0);
  m.borders[2].set(5, 0.01);  // a ring node of region 2 asks for 0.01
  const double grow = ring.f->pde.GROW2D;
  const double d = DPoint::distance(m.pos[1], m.pos[5]);
  struct Case {
    const char* name;
    int kind;
    double scale;
  } cases[] = {{"interior: the first cell's region only", EntityKind::Interior, 0.25},
               {"joint: every cell's region", EntityKind::Joint, std::min(0.25, grow * d + 0.01)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.nodekind[1] = c.kind;
    m.update_nodescale(1, nullptr);
    EXPECT_NEAR(m.nodescale[1], c.scale, 1e-15);
  }
  // Switched off: the scale stays.
  ring.f->pde.reconnect = 0;
  m.nodescale[1] = 7;
  m.update_nodescale(1, nullptr);
  EXPECT_EQ(m.nodescale[1], 7);
}

TEST(CompReconnectTest, CellScaleLowersTheNodeScalesByTheError) {
  auto [points, cells] = ReconnectMesh::square(1);
  ReconnectMesh f(points, cells);
  CompMesh& m = f.mesh;
  f.pde.settings.cell_scale_given = 1;
  f.pde.settings.CELLSCALE = 2;
  f.pde.xerrlim = 0.002;
  m.measure[1] = 0.01;
  m.get_cell_reconnect_data_2d(1, nullptr);
  const double F = 0.002 / 0.01 * std::sqrt(0.5 / 0.21650635) * 2;
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(m.nodescale[m.nodix(1, k)], std::min(0.25, F), 1e-12);
  EXPECT_NEAR(m.refarea[1], 0.25 * 0.25 * 0.5, 1e-15);
}

TEST(CompReconnectTest, AStopRequestStopsEveryChange) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> shift(-0.3, 0.3);
  const int n = 6;
  auto [points, cells] = ReconnectMesh::square(n);
  for (int j = 1; j < n; ++j)
    for (int i = 1; i < n; ++i) {
      points[j * (n + 1) + i].first += shift(random) / n;
      points[j * (n + 1) + i].second += shift(random) / n;
    }
  ReconnectMesh f(points, cells, 0.1);
  f.pde.settings.adjust_passes = {SWAP, PURGE, INSERT};
  f.pde.stop_code = 103;
  const int count = f.mesh.ncells;
  EXPECT_EQ(f.mesh.do_reconnections(nullptr), 0);
  EXPECT_EQ(f.mesh.ncells, count);
  f.pde.stop_code = 0;
  EXPECT_GT(f.mesh.do_reconnections(nullptr), 0);
}

TEST(CompReconnectTest, TheWalkVisitsEntitiesChangedInThisPassBeyondThePreviousOnes) {
  auto [points, cells] = ReconnectMesh::square(3);
  ReconnectMesh f(points, cells);
  CompMesh& m = f.mesh;
  // Cells 2 (previous pass) and 5, 9 (this pass): every cell of this mesh is an insert
  // candidate, so the candidates are the cells visited.
  m.revalcells.clear_all();
  m.relinkedcells.clear_all();
  m.revalcells.set(2);
  m.relinkedcells.set(5);
  m.relinkedcells.set(9);
  ASSERT_EQ(m.evaluate_inserts(), 3);
  EXPECT_EQ(m.cand_entity[1], 2);
  EXPECT_EQ(m.cand_entity[2], 5);
  EXPECT_EQ(m.cand_entity[3], 9);
  f.pde.any_insert = 0;
  EXPECT_EQ(m.evaluate_inserts(), 0);
}

// Each operation applied wherever it is allowed on the periodic strip, one at a time: cells
// rebuilt next to the periodic sides keep their image links (neighbours, side images and the
// sides' cell links, own cell first) and everything else an operation must keep.
TEST(CompReconnectTest, EveryOperationBesideAPeriodicSideKeepsTheImagesLinked) {
  struct Case {
    const char* name;
    int (*count)(const CompMesh&);
    int (*apply)(CompMesh&, int);
  } cases[] = {
      {"swap", [](const CompMesh& m) { return m.nsides; }, [](CompMesh& m, int s) { return m.swap_side(s, nullptr); }},
      {"insert", [](const CompMesh& m) { return m.ncells; },
       [](CompMesh& m, int c) { return m.insert_2dnode(c, nullptr); }},
      {"purge", [](const CompMesh& m) { return m.nnodes; },
       [](CompMesh& m, int n) {
         return m.nodekind[n] == EntityKind::Interior ? m.purge_2dnode(n, nullptr) : NOTINTERIOR;
       }},
      {"recentre", [](const CompMesh& m) { return m.nnodes; },
       [](CompMesh& m, int n) {
         return m.nodekind[n] == EntityKind::Interior ? m.recenter_2dnode(n, nullptr) : NOTINTERIOR;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReconnectMesh f = ReconnectMesh::periodic_strip();
    CompMesh& m = f.mesh;
    f.represent(linear);
    const BoundarySides boundary(m);
    int done = 0;
    const int count = c.count(m);  // the entities there at the start (inserts add cells)
    for (int e = 1; e <= count; ++e) {
      m.relinkedcells.clear_all();
      if (c.apply(m, e) != RECONNECTOK) continue;
      ++done;
      SCOPED_TRACE(e);
      expect_sound(f, ReconnectMesh::strip_period, c.name);
      boundary.expect_kept(m);
      expect_images_linked(m, ReconnectMesh::strip_period);
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(done, 0);
  }
}

// Tests of the reconnection of tetrahedral meshes: the evaluators' priorities and refusals,
// the five operations on jittered Kuhn cubes (one and two materials) with the invariants
// every pass must keep, and refusals that leave every mesh array as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "refine/ReconnectTags.h"
#include "support/CompMeshTets.h"
#include "support/InternalError.h"
#include "support/MeshQuality.h"
#include "support/ReconnectTets.h"

using namespace reconnect;
using reconnect_tets::CubeTets;

namespace {

double linear(const DPoint3& p) { return p.x + 2 * p.y + 3 * p.z; }

// Every array an operation touches, to compare a mesh with itself before the call.
struct Snapshot {
  int nodes, cells, sides, legs;
  std::vector<double> coords, values;
  std::vector<int> words;
  explicit Snapshot(const NumberedTets& t) {
    const CompMesh& m = t.mesh;
    nodes = m.nnodes, cells = m.ncells, sides = m.nsides, legs = m.nlegs;
    for (int v = 1; v <= m.nnodes; ++v) {
      coords.insert(coords.end(), {m.pos[v].x, m.pos[v].y, m.pos[v].z});
      words.push_back(m.nodeflags[v]);
      const LVector& c = m.nodecells[v];
      for (int i = 1; i <= c.length; ++i) words.push_back(c[i]);
      words.push_back(-1);
    }
    for (int c = 1; c <= m.ncells; ++c) {
      words.push_back(m.cellflags[c]);
      for (int k = 1; k <= 4; ++k) words.insert(words.end(), {m.nodix(c, k), m.nabor(c, k), m.sidix(c, k)});
      for (int l = 1; l <= 6; ++l) words.push_back(m.legix(c, l));
    }
    for (int s = 1; s <= m.nsides; ++s) words.insert(words.end(), {m.sidecells(s, 1), m.sidecells(s, 2), m.sbdid[s]});
    for (int l = 1; l <= m.nlegs; ++l) {
      words.push_back(m.legflags[l]);
      const LVector& c = m.legcells[l];
      for (int i = 1; i <= c.length; ++i) words.push_back(c[i]);
      words.push_back(-1);
    }
    for (int i = 1; i <= t.u.length; ++i) values.push_back(t.u[i]);
  }
  bool operator==(const Snapshot& o) const {
    return nodes == o.nodes && cells == o.cells && sides == o.sides && legs == o.legs && coords == o.coords &&
           values == o.values && words == o.words;
  }
};

int first_leg_of_kind(const CompMesh& m, int kind) {
  for (int l = 1; l < m.nlegs; ++l)
    if (m.leg_live(l) && m.legkind[l] == kind) return l;
  return 0;
}

int first_node_of_kind(const CompMesh& m, int kind) {
  for (int v = 1; v < m.nnodes; ++v)
    if (m.node_live(v) && m.nodekind[v] == kind) return v;
  return 0;
}

// The regular tetrahedron of edge 2 sqrt 2 with its nodes' target spacing equal to its edge.
struct RegularTet : NumberedTets {
  RegularTet()
      : NumberedTets(
            [](CoreMesh& m) {
              m.set_dim_order(3, 1, 1);
              m.new_node({1, 1, 1}, 0);
              m.new_node({1, -1, -1}, 0);
              m.new_node({-1, 1, -1}, 0);
              m.new_node({-1, -1, 1}, 0);
              if (CoreMesh::signed_volume(m.pos[1], m.pos[2], m.pos[3], m.pos[4]) > 0)
                m.make_tet(1, 2, 3, 4, 1);
              else
                m.make_tet(1, 3, 2, 4, 1);
            },
            1) {
    mesh.default_spacing = 2 * std::sqrt(2.0);
    mesh.nodescale.resize(4, 4);
    for (int v = 1; v <= 4; ++v) mesh.nodescale[v] = mesh.default_spacing;
    CubeTets::switch_on(pde, mesh);
  }
};

// Every leg marked as changed, as a reconnection call does before its first pass.
void mark_all_legs(CompMesh& m) {
  m.revallinks.resize(m.nlegs, m.nlegs);
  m.revallinks.set_range(1, m.nlegs);
}

}  // namespace

TEST(CompReconnect3, RegularTetrahedronAtTargetSpacingScoresHalfTheTrigger) {
  RegularTet t;
  mark_all_legs(t.mesh);
  for (int l = 1; l <= t.mesh.nlegs; ++l) {
    double p = 0;
    ASSERT_EQ(t.mesh.evaluate_splitleg(p, l), RECONNECTOK);
    EXPECT_NEAR(p, 0.5, 1e-12) << l;
  }
  double p = 0;
  ASSERT_EQ(t.mesh.evaluate_insert_3dnode(p, 1), RECONNECTOK);
  EXPECT_NEAR(p, 0.5, 1e-12);
  EXPECT_NEAR(t.mesh.spheres[1].ratio, 3.0, 1e-12);
  EXPECT_EQ(t.mesh.evaluate_splits(), 0);
  t.pde.settings.SPLITTRIGGER = 2;
  ASSERT_EQ(t.mesh.evaluate_splitleg(p, 1), RECONNECTOK);
  EXPECT_NEAR(p, 1.0, 1e-12);
  // Exactly 1 is not above 1.
  EXPECT_EQ(t.mesh.evaluate_splits(), 0);
  t.pde.settings.SPLITTRIGGER = 2.0001;
  EXPECT_EQ(t.mesh.evaluate_splits(), 6);
}

TEST(CompReconnect3, CellScaleRulePullsTheSpacingToTheEquivalentEdge) {
  RegularTet t;
  t.pde.settings.cell_scale_given = 1;
  t.pde.settings.CELLSCALE = 0.5;
  t.pde.xerrlim = 0.01;
  t.mesh.measure[1] = 0.01;
  t.mesh.get_reconnect_data_3d(nullptr);
  // The regular tetrahedron of edge 2 sqrt 2 has the volume 0.11785 (2 sqrt 2)^3 nearly.
  const double d = std::cbrt(t.mesh.spheres[1].volume / 0.11785);
  EXPECT_NEAR(d, 2 * std::sqrt(2.0), 1e-4);
  for (int v = 1; v <= 4; ++v) EXPECT_NEAR(t.mesh.nodescale[v], 0.5 * d, 1e-12);
}

TEST(CompReconnect3, EvaluatorRefusals) {
  CubeTets t(4, 0.2, 7, true);
  CompMesh& m = t.mesh;
  double p = 0;
  // A boundary-condition leg on a domain edge, before any region flag.
  const int e = first_leg_of_kind(m, EntityKind::Edge);
  ASSERT_GT(e, 0);
  m.legflags[e] |= LegFlag::VBC;
  t.pde.swaplegs[1] = t.pde.swaplegs[2] = 0;
  EXPECT_EQ(m.evaluate_swapleg(p, e), BCBOUNDARY);
  const int i = first_leg_of_kind(m, EntityKind::Interior);
  EXPECT_EQ(m.evaluate_swapleg(p, i), FLAGOFF);
  t.pde.swaplegs[1] = t.pde.swaplegs[2] = 1;
  // An outer face leg gets a priority; the swap then refuses its open ring.
  const int f = first_leg_of_kind(m, EntityKind::Face);
  EXPECT_EQ(m.evaluate_swapleg(p, f), RECONNECTOK);
  EXPECT_EQ(m.swap_leg(f, nullptr), NOTINTERIOR);
  // Joints are neither purged nor recentred.
  const int j = first_node_of_kind(m, EntityKind::Joint);
  EXPECT_EQ(m.evaluate_purge_3dnode(p, j), NOTINTERIOR);
  EXPECT_EQ(m.evaluate_recenter_3dnode(p, j), NOTINTERIOR);
  // A node on the plane between the materials is not purged into one of them.
  int between = 0;
  for (int v = 1; v <= m.nnodes && !between; ++v)
    if (m.nodekind[v] == EntityKind::Interior && std::fabs(m.pos[v].x - 0.5) < 1e-12 && v != m.nnodes) between = v;
  ASSERT_GT(between, 0);
  EXPECT_EQ(m.purge_3dnode(between, nullptr), MATERIALBOUNDARY);
  // The highest-numbered leg and node are refused whatever their shape.
  EXPECT_EQ(m.swap_leg(m.nlegs, nullptr), LOOPING);
  EXPECT_EQ(m.purge_3dnode(m.nnodes, nullptr), LOOPING);
}

TEST(CompReconnect3, RecentringRefusesANodeOfMoreThanFifteenNeighbours) {
  for (const int n : {14, 16}) {
    NumberedTets t([n](CoreMesh& m) { fill_leg_ring(m, n); }, 1);
    t.mesh.default_spacing = 1;
    CubeTets::switch_on(t.pde, t.mesh);
    double p = 0;
    // The leg's end links to its other end and to the n ring nodes.
    EXPECT_EQ(t.mesh.evaluate_recenter_3dnode(p, 1), n + 1 > 15 ? BUSYCELL : RECONNECTOK) << n;
  }
}

TEST(CompReconnect3, DeadCellInANodeListIsReported) {
  CubeTets t(2, 0, 1);
  CompMesh& m = t.mesh;
  const int v = first_node_of_kind(m, EntityKind::Interior);
  const int c = m.nodecells[v][2];
  m.cellflags[c] &= ~CellFlag::LIVE;
  double p = 0;
  EXPECT_EQ(error_of([&] { m.evaluate_purge_3dnode(p, v); }),
            "node " + std::to_string(v) + " References DEAD Cell " + std::to_string(c));
}

TEST(CompReconnect3, SymmetricFaceNodeStaysInPlace) {
  CubeTets t(4, 0, 1);
  CompMesh& m = t.mesh;
  int v = 0;
  for (int k = 1; k <= m.nnodes; ++k)
    if (DPoint::distance(m.pos[k], DPoint3{0, 0.5, 0.5}) < 1e-12) v = k;
  ASSERT_GT(v, 0);
  ASSERT_EQ(m.nodekind[v], EntityKind::Face);
  ASSERT_EQ(m.recenter_3dnode(v, nullptr), RECONNECTOK);
  EXPECT_NEAR(DPoint::distance(m.pos[v], DPoint3{0, 0.5, 0.5}), 0, 1e-15);
}

TEST(CompReconnect3, RefusedOperationsLeaveEveryArrayAsItWas) {
  CubeTets t(3, 0.25, 3);
  t.represent(linear);
  CompMesh& m = t.mesh;
  // No new cell can reach a dihedral angle of 85 degrees: every operation is refused.
  m.reconnect_angle = 85 * M_PI / 180;
  const Snapshot before(t);
  const int leg = first_leg_of_kind(m, EntityKind::Interior), node = first_node_of_kind(m, EntityKind::Interior);
  EXPECT_EQ(m.swap_leg(leg, nullptr), BADRECONNECT);
  EXPECT_TRUE(Snapshot(t) == before) << "swap";
  EXPECT_EQ(m.purge_3dnode(node, nullptr), BADRECONNECT);
  EXPECT_TRUE(Snapshot(t) == before) << "purge";
  EXPECT_EQ(m.insert_3dnode(m.nodecells[node][1], nullptr), BADRECONNECT);
  EXPECT_TRUE(Snapshot(t) == before) << "insert";
  EXPECT_EQ(m.split_leg(leg, nullptr), BADRECONNECT);
  EXPECT_TRUE(Snapshot(t) == before) << "split";
  EXPECT_EQ(m.recenter_3dnode(node, nullptr), WORSERATIO);
  EXPECT_TRUE(Snapshot(t) == before) << "recenter";
}

TEST(CompReconnect3, AnExceptionInsideAnOperationLeavesTheMeshAsItWas) {
  CubeTets t(3, 0.25, 3);
  t.represent(linear);
  CompMesh& m = t.mesh;
  // A spacing that is not positive stops the front when it advances into the cavity.
  for (int v = 1; v <= m.nnodes; ++v) m.nodescale[v] = -1;
  const Snapshot before(t);
  const int node = first_node_of_kind(m, EntityKind::Interior);
  EXPECT_NE(error_of([&] { m.insert_3dnode(m.nodecells[node][1], nullptr); }), "");
  EXPECT_TRUE(Snapshot(t) == before);
  EXPECT_EQ(m.splitnest.depth, 0);
}

struct FixtureCase {
  const char* name;
  int n;
  double jitter;
  unsigned seed;
  bool two_materials;
  std::vector<int> operations;
  int order = 1;
};

TEST(CompReconnect3, PassesKeepTheMeshSoundAndTheLinearFieldExact) {
  const FixtureCase cases[] = {
      {"jittered cube, all five", 4, 0.3, 5, false, {1, 2, 3, 4, 5}},
      {"two materials, all five", 4, 0.3, 9, true, {1, 2, 3, 4, 5}},
      {"swaps", 4, 0.35, 11, false, {1}},
      {"splits", 3, 0.3, 12, false, {2}},
      {"inserts", 3, 0.3, 13, false, {3}},
      {"purges", 4, 0.35, 14, false, {4}},
      {"recentring", 4, 0.35, 15, false, {5}},
      {"quadratic cells, all five", 3, 0.3, 16, false, {1, 2, 3, 4, 5}, 2},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    CubeTets t(c.n, c.jitter, c.seed, c.two_materials, c.order);
    CompMesh& m = t.mesh;
    t.pde.settings.adjust_passes = c.operations;
    // Make every kind of operation wanted: half the spacing for splits, twice for purges.
    for (int v = 1; v <= m.nnodes; ++v) m.nodescale[v] = 1.0 / c.n;
    if (c.operations == std::vector<int>{2} || c.operations == std::vector<int>{3}) m.default_spacing = 0.4 / c.n;
    if (c.operations == std::vector<int>{4}) m.default_spacing = 3.0 / c.n;
    m.get_reconnect_data_3d(nullptr);
    t.represent(linear);
    const auto areas = reconnect_tets::face_areas(m);
    const double v1 = reconnect_tets::material_volume(m, 1), v2 = reconnect_tets::material_volume(m, 2);
    const double start = mesh_quality::dihedral_shape(m).first;
    const int done = m.do_reconnections(nullptr);
    EXPECT_GT(done, 0);
    expect_sound_tets(m, 1.0);
    EXPECT_NEAR(reconnect_tets::material_volume(m, 1), v1, 1e-12);
    EXPECT_NEAR(reconnect_tets::material_volume(m, 2), v2, 1e-12);
    const auto after = reconnect_tets::face_areas(m);
    ASSERT_EQ(after.size(), areas.size());
    for (const auto& [id, area] : areas) EXPECT_NEAR(after.at(id), area, 1e-12) << "face " << id;
    EXPECT_LT(t.field_error(linear), 1e-12);
    EXPECT_GE(mesh_quality::dihedral_shape(m).first, start - 1e-9);
  }
}

// A moving mesh carries quadratic geometry: its cells' legs may bend. A purge on such a mesh
// at the higher orders must still carry a linear field exactly.
TEST(CompReconnect3, PurgeOnAMovingMeshKeepsTheLinearFieldExact) {
  for (int order : {2, 3}) {
    SCOPED_TRACE(order);
    CubeTets t(4, 0.35, 14, false, order);
    CompMesh& m = t.mesh;
    m.moving = 1;
    m.set_basis(3, order, 0);
    m.nodevel.resize(m.nnodes, m.nnodes);
    for (int v = 1; v <= m.nnodes; ++v) {
      const DPoint3& q = m.pos[v];
      m.nodevel[v] = DPoint3{q.y * (1 - q.y), -q.x * (1 - q.x), 0.3 * q.x * q.y};
    }
    t.pde.dt_next = 0.01;
    t.pde.settings.adjust_passes = {4};
    m.default_spacing = 3.0 / 4;
    m.get_reconnect_data_3d(nullptr);
    t.represent(linear);
    ASSERT_LT(t.field_error(linear), 1e-12);
    const int done = m.do_reconnections(nullptr);
    EXPECT_GT(done, 0);
    expect_sound_tets(m, 1.0);
    EXPECT_LT(t.field_error(linear), 1e-12);
  }
}

// Tests of the hook relaxation of a grown 3D region: a sound mesh takes one pass and no
// repair, an over-long leg is removed in the first pass (ratio 1.4) and the second finds
// nothing (ratio 1.375), and a pending stop returns 0 after the pass it interrupts. The
// advance pass takes the smallest solid angle times spacing first, ties to the lower node.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront3d.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/MeshFixtures.h"
#include "support/TriangleFronts.h"

namespace {

// Nodes inside the unit box are interior nodes of region 1, the others lie on its faces.
void mark_kinds(CompMesh& m) {
  for (int i = 1; i <= m.nnodes; ++i) {
    const DPoint3& p = m.pos[i];
    const bool inside = p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1 && p.z > 0 && p.z < 1;
    m.nodekind[i] = inside ? EntityKind::Interior : EntityKind::Face;
    m.nbdid[i] = inside ? 1 : 0;
  }
}

TEST(NodeFront3dTest, HookRelaxationRepairsAndCompacts) {
  EXPECT_DOUBLE_EQ(NodeFront3d::leg_ratio(0), 1.4);
  EXPECT_DOUBLE_EQ(NodeFront3d::leg_ratio(1), 1.375);
  EXPECT_NEAR(NodeFront3d::leg_ratio(9), 1.175, 1e-15);

  // A sound Kuhn cube whose legs are all short for spacing 1: one pass, nothing repaired.
  {
    NumberedTets s([](CoreMesh& m) { fill_kuhn_cube(m, 2); }, 1);
    CompMesh& m = s.mesh;
    mark_kinds(m);
    m.default_spacing = 1;
    NodeFront3d front(s.pde, &m, nullptr, 1, 1);
    EXPECT_EQ(front.relax_hooks3(1), 0);
    EXPECT_EQ(front.hook_passes, 1);
    expect_sound_tets(m, 1.0);
    EXPECT_DOUBLE_EQ(m.nodescale[14], 1.0);  // the centre node took the border's spacing
  }
  // Four cells around a leg of length 2 whose ring has radius 0.3; the lower axis end is the
  // region's interior node. Without relaxation (mode 3) the first pass removes the axis.
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop pending" : "running");
    NumberedTets s(
        [](CoreMesh& m) {
          fill_leg_ring(m, 4);
          for (int i = 3; i <= 6; ++i) m.pos[i] = 0.3 * m.pos[i];
        },
        1);
    CompMesh& m = s.mesh;
    for (int i = 1; i <= m.nnodes; ++i) m.nodekind[i] = EntityKind::Face;
    m.nodekind[1] = EntityKind::Interior;
    m.nbdid[1] = 1;
    m.keepscale = 1;
    m.nodescale.resize(m.nnodes, m.nnodes);
    for (int i = 1; i <= m.nnodes; ++i) m.nodescale[i] = 1;
    m.default_spacing = 1;
    s.pde.settings.RELAX3 = 3;
    if (stop) s.pde.stop_code = 1;
    const double volume = mesh_volume(m);
    NodeFront3d front(s.pde, &m, nullptr, 1, 1);
    EXPECT_EQ(front.relax_hooks3(1), stop ? 0 : 1);
    EXPECT_EQ(front.hook_passes, stop ? 1 : 2);
    EXPECT_EQ(m.common_cell(1, 2), 0);
    EXPECT_EQ(live_count(m, 3), 4);
    expect_sound_tets(m, volume);
  }
}

// Two flat fans far apart, centres 1 and 8; the parent mesh asks for spacing 1.
struct TwoFans {
  PDEData pde;
  CompMesh parent{&pde};
  NodeFront3d mesher{pde, &parent, nullptr, 1e36, 4.0};
  FrontMesh& f = *mesher.front;
  TwoFans() {
    pde.quiet = true;
    parent.set_dim_order(3, 1, 1);
    parent.keepscale = 1;
    parent.default_spacing = 1;
    f.set_dim_order(2, 1, 1);
    f.region = mesher.region = 1;
    f.excluderange = 0.5;
    f.hitlimit = 1.0;
    front_fan(f, parent, DPoint3{0, 0, 0});
    front_fan(f, parent, DPoint3{10, 0, 0});
    prepare_front(f);
    f.linkable.resize(f.nnodes, f.nnodes);
    for (const int c : {1, 8}) {
      f.vertex_data(c);
      f.linkable[c] = 1;
    }
  }
};

TEST(NodeFront3dTest, AdvancesGoSmallestSolidAngleTimesSpacingFirst) {
  struct Case {
    const char* what;
    double angle1, scale1, angle8, scale8;
    int first;  // the centre advanced first
  } cases[] = {
      {"a tie goes to the lower node", 0.5, 1.0, 0.25, 2.0, 1},
      {"the smaller product first", 0.5, 1.0, 0.4, 1.0, 8},
      {"the spacing counts", 0.3, 2.0, 0.5, 1.0, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TwoFans s;
    s.f.solidang[1] = k.angle1, s.f.nodescale[1] = k.scale1;
    s.f.solidang[8] = k.angle8, s.f.nodescale[8] = k.scale8;
    uint8_t tunnels = 1;
    EXPECT_EQ(s.mesher.do_advances(tunnels), 2);
    EXPECT_EQ(tunnels, 1);
    // The first six tetrahedra stand on the fan advanced first.
    ASSERT_EQ(s.parent.ncells, 12);
    const int apex = s.parent.nodix(1, 4);
    EXPECT_NEAR(s.parent.pos[apex].x, k.first == 1 ? 0.0 : 10.0, 1e-12);
    for (const int c : {1, 8}) EXPECT_EQ(s.f.linkable[c], 0);
  }
}

TEST(NodeFront3dTest, CoercionPullsTheFrontOntoItsParentsAndLowersTheSpacing) {
  TwoFans s;
  uint8_t tunnels = 0;
  ASSERT_EQ(s.mesher.do_advances(tunnels), 2);
  // The parent mesh's apexes move with the stretching; the front follows its parents.
  s.parent.pos[s.f.parent[1]] = s.parent.pos[s.f.parent[1]] + DPoint3{0, 0, 0.01};
  std::vector<double> before(s.f.nnodes + 1);
  for (int n = 1; n <= s.f.nnodes; ++n) before[n] = s.f.nodescale[n];
  s.mesher.coerce_mesh();
  for (int n = 1; n <= s.f.nnodes; ++n) {
    EXPECT_NEAR(s.f.nodescale[n], 0.9 * before[n], 1e-15) << n;
    if (s.f.node_live(n)) {
      EXPECT_EQ(DPoint::distance(s.f.pos[n], s.parent.pos[s.f.parent[n]]), 0.0) << n;
    }
  }
}

TEST(NodeFront3dTest, AdvanceDistanceIsTheMeanOfTheSpacings) {
  // A uniform spacing S asked for everywhere against the node's own x: the settled spacing
  // lies within the stopping rule of S, and the step is the geometric mean of it and x.
  struct Case {
    double x, S;
  } cases[] = {{1, 1}, {1, 0.25}, {0.5, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + " " + std::to_string(k.S));
    TwoFans s;
    s.parent.default_spacing = k.S;
    DPoint3 p;
    const DPoint3 b{1, 2, 3}, d{0, 0.6, 0.8};
    const double step = s.mesher.iterate_scale(p, b, d, k.x);
    EXPECT_NEAR(step * step / k.x, k.S, 0.15 * std::max(k.S, k.x));
    EXPECT_NEAR(DPoint::distance(p, b + step * d), 0.0, 1e-12);
    if (k.x == k.S) {
      EXPECT_DOUBLE_EQ(step, k.x);
    }
  }
}

TEST(NodeFront3dTest, PullApartMovesInteriorParentsHalfWayToTheirNeighbours) {
  TwoFans s;
  for (int q = 1; q <= s.parent.nnodes; ++q) s.parent.nodekind[q] = EntityKind::Face;
  uint8_t tunnels = 0;
  ASSERT_EQ(s.mesher.do_advances(tunnels), 2);
  // The two apexes are the only interior nodes; each is linked to its fan's seven nodes,
  // whose centroid is the fan's centre.
  const DPoint3 apex1 = s.parent.pos[s.f.parent[1]], apex8 = s.parent.pos[s.f.parent[8]];
  s.mesher.pull_apart();
  const DPoint3 want1 = 0.5 * apex1 + 0.5 * DPoint3{0, 0, 0}, want8 = 0.5 * apex8 + 0.5 * DPoint3{10, 0, 0};
  EXPECT_NEAR(DPoint::distance(s.parent.pos[s.f.parent[1]], want1), 0.0, 1e-12);
  EXPECT_NEAR(DPoint::distance(s.f.pos[1], want1), 0.0, 1e-12);
  EXPECT_NEAR(DPoint::distance(s.f.pos[8], want8), 0.0, 1e-12);
  EXPECT_EQ(s.f.node_key(1), s.f.boxgrid.key_of(s.f.pos[1]));
  // Nodes on faces stay.
  EXPECT_EQ(DPoint::distance(s.f.pos[2], DPoint3{1, 0, 0}), 0.0);
}

}  // namespace

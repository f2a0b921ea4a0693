// Tests of the advance of a triangle front node: the table of thresholds (solid angle, the
// hit limit, half way at 1.6, fixed points snapped within 1.4 spacings and refused with a hit
// at 1.75, the shape, proximity and crossing tests), the tetrahedra an advance makes, and
// that a refused advance leaves the front, the parent mesh and the fixed points unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "mesh/CompMesh.h"
#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/TriangleFronts.h"

namespace {

// A flat fan of six faces around node 1 at the origin (normals +z, into the volume to be
// meshed) and extra faces given by their corners; every front node has a parent node at the
// same place. The parent mesh asks for spacing 0.9 everywhere.
struct Fan {
  PDEData pde;
  CompMesh parent{&pde};
  FrontMesh f{&pde, 1, 0, 1.75, 0};
  Domain domain;

  int node(const DPoint3& p) { return front_node(f, parent, p); }
  int face(int a, int b, int c) { return front_face(f, a, b, c); }
  void extra_face(const DPoint3& a, const DPoint3& b, const DPoint3& c) { face(node(a), node(b), node(c)); }

  Fan() {
    pde.quiet = true;
    parent.set_dim_order(3, 1, 1);
    parent.keepscale = 1;
    parent.default_spacing = 0.9;
    f.set_dim_order(2, 1, 1);
    f.parentmesh = &parent;
    f.region = 1;
    f.excluderange = 0.5;
    f.hitlimit = 1.0;
    front_fan(f, parent, DPoint3{0, 0, 0});
  }
  // Planes, near sets, boxes and the advance data of node 1: target (0,0,1), unit 1.
  void prepare() {
    prepare_front(f);
    f.vertex_data(1);
    f.protodir[1] = DPoint3{0, 0, 1};
    f.protopos[1] = DPoint3{0, 0, 1};
    f.protoscale[1] = 1;
  }
};

// A wall facing down at height h, wide enough to catch the ray from the origin.
void wall(Fan& s, double h) { s.extra_face({-5, -5, h}, {0, 5, h}, {5, -5, h}); }

TEST(FrontAdvance3Test, TheThresholdTable) {
  // What the case adds to the front (faces, fixed points) and then changes in the node's
  // advance data, the expected result and the apex reached.
  using Step = std::function<void(Fan&)>;
  const Step none = [](Fan&) {};
  struct Case {
    const char* what;
    Step setup, tweak;
    int result;
    DPoint3 apex;
    bool fixed_apex;  // the apex is the fixed point, taken out of the domain's list
  };
  const double near_x = std::sqrt(0.695 * 0.695 - 0.25), far_x = std::sqrt(0.705 * 0.705 - 0.25);
  auto fixed_at = [](const DPoint3& X) {
    return [X](Fan& s) {
      s.f.frontdomain = &s.domain;
      s.domain.fixedpoints3.push(s.parent.new_node(X, 1));
    };
  };
  const Case cases[] = {
      {"nothing ahead: the target stays", none, none, 1, {0, 0, 1}, false},
      {"solid angle 0.7 is never advanced", none, [](Fan& s) { s.f.solidang[1] = 0.7; }, 0, {}, false},
      {"solid angle 0.667 advances", none, [](Fan& s) { s.f.solidang[1] = 0.667; }, 1, {0, 0, 1}, false},
      {"hit at 2.5: the target stays", [](Fan& s) { wall(s, 2.5); }, none, 1, {0, 0, 1}, false},
      {"hit at 1.6: 0.8 of the way", [](Fan& s) { wall(s, 1.6); }, none, 1, {0, 0, 0.8}, false},
      {"hit exactly at the hit limit", [](Fan& s) { wall(s, 1.0); }, none, 1, {0, 0, 0.5}, false},
      {"hit below the hit limit", [](Fan& s) { wall(s, 0.99); }, none, 0, {}, false},
      {"fixed point at total distance 1.39", fixed_at({near_x, 0, 0.5}), none, 1, {near_x, 0, 0.5}, true},
      {"fixed point at total distance 1.41", fixed_at({far_x, 0, 0.5}), none, 1, {0, 0, 1}, false},
      {"snapped, hit at 1.75",
       [&](Fan& s) {
         fixed_at({0, 0, 0.9})(s);
         wall(s, 1.75);
       },
       none, 0, {}, false},
      {"snapped, hit at 1.76",
       [&](Fan& s) {
         fixed_at({0, 0, 0.9})(s);
         wall(s, 1.76);
       },
       none, 1, {0, 0, 0.9}, true},
      {"a face 0.3 beside the target",
       [](Fan& s) { s.extra_face({0.3, -0.5, 0.5}, {0.3, 0.5, 0.5}, {0.3, 0, 1.5}); }, none, 0, {}, false},
      {"a face 0.6 beside the target",
       [](Fan& s) { s.extra_face({0.6, -0.5, 0.5}, {0.6, 0.5, 0.5}, {0.6, 0, 1.5}); }, none, 1, {0, 0, 1}, false},
      {"a front edge through a new face",
       [](Fan& s) { s.extra_face({0.3, 0.1, 0.3}, {1.5, 0.1, 0.3}, {1.5, 0.8, 0.3}); }, none, 0, {}, false},
      {"the same face outside the new cells",
       [](Fan& s) { s.extra_face({1.2, 0.1, 0.3}, {2.0, 0.1, 0.3}, {2.0, 0.8, 0.3}); }, none, 1, {0, 0, 1}, false},
      {"a target too close to the faces", none, [](Fan& s) { s.f.protopos[1] = DPoint3{0, 0, 0.001}; }, 0, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fan s;
    k.setup(s);
    s.prepare();
    k.tweak(s);
    const int fixed_before = s.domain.fixedpoints3.length;
    const int fixed_node = fixed_before ? s.domain.fixedpoints3[1] : 0;
    const int parent_nodes = s.parent.nnodes;
    const DPoint3 pos = s.f.pos[1], protopos = s.f.protopos[1], protodir = s.f.protodir[1];
    const double protoscale = s.f.protoscale[1];
    const int old_parent = s.f.parent[1];

    EXPECT_EQ(s.f.advance3d(1, false), k.result);
    if (k.result == 0) {
      EXPECT_EQ(s.parent.ncells, 0);
      EXPECT_EQ(s.parent.nnodes, parent_nodes);
      EXPECT_EQ(s.domain.fixedpoints3.length, fixed_before);
      EXPECT_EQ(s.f.parent[1], old_parent);
      EXPECT_EQ(DPoint::distance(s.f.pos[1], pos), 0.0);
      EXPECT_EQ(DPoint::distance(s.f.protopos[1], protopos), 0.0);
      EXPECT_EQ(DPoint::distance(s.f.protodir[1], protodir), 0.0);
      EXPECT_EQ(s.f.protoscale[1], protoscale);
      continue;
    }
    // Six positive tetrahedra on the fan, the apex the node's new parent.
    const int b = s.f.parent[1];
    EXPECT_EQ(s.parent.ncells, 6);
    EXPECT_NEAR(DPoint::distance(s.parent.pos[b], k.apex), 0.0, 1e-12);
    EXPECT_NEAR(DPoint::distance(s.f.pos[1], k.apex), 0.0, 1e-12);
    for (int c = 1; c <= 6; ++c) {
      EXPECT_GT(mesh_volume_of(s.parent, c), 0) << c;
      EXPECT_EQ(s.parent.nodix(c, 4), b);
    }
    // The hexagon's area times a third of the apex height.
    EXPECT_NEAR(mesh_volume(s.parent), 1.5 * std::sqrt(3.0) * k.apex.z / 3, 1e-12);
    EXPECT_DOUBLE_EQ(s.parent.nodescale[b], 0.9);
    if (k.fixed_apex) {
      EXPECT_EQ(b, fixed_node);
      EXPECT_EQ(s.parent.nnodes, parent_nodes);
      EXPECT_EQ(s.domain.fixedpoints3.length, fixed_before - 1);
    } else {
      EXPECT_EQ(b, parent_nodes + 1);
      EXPECT_EQ(s.domain.fixedpoints3.length, fixed_before);
    }
  }
}

TEST(FrontAdvance3Test, HalfWayTakesTheSpacingAtTheOldPlace) {
  // A refused advance after the half-way rule puts the target and unit back; a successful
  // one moves 0.8 of a unit and the new parent gets the spacing asked for there.
  Fan s;
  wall(s, 1.6);
  s.prepare();
  s.f.protoscale[1] = 1;
  ASSERT_EQ(s.f.advance3d(1, false), 1);
  EXPECT_NEAR(s.f.pos[1].z, 0.8, 1e-12);
  EXPECT_DOUBLE_EQ(s.f.nodescale[1], 0.9);
  // The faces kept their numbers and moved with the node; its advance data is new.
  for (int c = 1; c <= 6; ++c) EXPECT_NE(s.f.vertex_index(c, 1), 0);
  EXPECT_NEAR(s.f.protodir[1].z, 1.0, 1e-12);
}

}  // namespace

namespace {

// Face 1 of the fan, (0,0,0) (1,0,0) (1/2, sqrt 3/2, 0), and a copy of it 0.8 above facing
// down, turned by `tilt` about the x axis through its centre; the facing-face search (a test
// double) reports the copy from face 1 at 0.8 units.
struct Tunnel : Fan {
  int copy = 0;
  explicit Tunnel(double tilt) {
    const DPoint3 c{0.5, std::sqrt(3.0) / 6, 0.8};
    auto turned = [&](double x, double y) {
      const double dy = y - c.y;
      return DPoint3{x, c.y + dy * std::cos(tilt), c.z + dy * std::sin(tilt)};
    };
    const int a = node(turned(0, 0)), b = node(turned(1, 0)), d = node(turned(0.5, std::sqrt(3.0) / 2));
    copy = face(a, d, b);
    f.face_hits = [this](FrontMesh& front, int face, const DPoint3&, double) {
      front.hits.length = 0;
      front.hitdist.length = 0;
      if (face != 1) return;
      front.hits.push(copy);
      front.hitdist.push(0.8);
    };
    prepare();
  }
};

int live_faces(const FrontMesh& f) {
  int n = 0;
  for (int c = 1; c <= f.ncells; ++c) n += f.cell_live(c);
  return n;
}

TEST(FrontAdvance3Test, FacingFacesCloseATunnelWithThreeTetrahedra) {
  struct Case {
    double degrees;  // angle between the two normals
    int result;
  } cases[] = {{180, -1}, {150, -1}, {130, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.degrees) + " degrees");
    Tunnel s((180 - k.degrees) * M_PI / 180);
    EXPECT_NEAR(DPoint::dot(s.f.faceplane[1].N, s.f.faceplane[static_cast<size_t>(s.copy)].N),
                std::cos(k.degrees * M_PI / 180), 1e-12);
    const int faces = live_faces(s.f);
    EXPECT_EQ(s.f.advance_tunnel(1), k.result);
    if (k.result == 0) {
      EXPECT_EQ(s.parent.ncells, 0);
      EXPECT_EQ(live_faces(s.f), faces);
      continue;
    }
    // Three positive tetrahedra fill the prism; two faces go and six come.
    EXPECT_EQ(s.parent.ncells, 3);
    for (int c = 1; c <= 3; ++c) EXPECT_GT(mesh_volume_of(s.parent, c), 0) << c;
    EXPECT_FALSE(s.f.cell_live(1));
    EXPECT_FALSE(s.f.cell_live(s.copy));
    EXPECT_EQ(live_faces(s.f), faces - 2 + 6);
    if (k.degrees == 180) {
      EXPECT_NEAR(mesh_volume(s.parent), 0.8 * std::sqrt(3.0) / 4, 1e-12);
    }
  }
  // Through the advance: a tunnel closed instead of advancing returns -1 once tunnels are
  // allowed, and without them the node advances half way.
  for (const bool tunnels : {true, false}) {
    Tunnel s(0);
    s.f.hitlimit = 0.5;
    EXPECT_EQ(s.f.advance3d(1, tunnels), tunnels ? -1 : 1);
    EXPECT_EQ(s.parent.ncells, tunnels ? 3 : 6);
  }
}

}  // namespace

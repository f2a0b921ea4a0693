// Tests of the taco geometry of a triangle front: the dihedral angles of the face edges, the
// linkable flags, the taco of smallest angle and the refusals of a broken front.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/RTException.h"
#include "geometry/TetraMeasure.h"
#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"
#include "support/TriangleFronts.h"

namespace {

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const RTException& x) {
    return std::string(x.message());
  }
  return "";
}

// A square pyramid (base z = 0, apex (0.5, 0.5, 1)) with its base split along the diagonal
// 1-3 into faces 1 (1,2,3) and 2 (1,3,4): the two lie in one plane.
void pyramid(FrontMesh& f) {
  f.set_dim_order(2, 1, 1);
  const DPoint3 p[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
  for (int i = 0; i < 5; ++i) f.parent[f.new_node(p[i], 0)] = 10 + i;
  front_face(f, 1, 2, 3);
  front_face(f, 1, 3, 4);
  front_face(f, 2, 1, 5);
  front_face(f, 3, 2, 5);
  front_face(f, 4, 3, 5);
  front_face(f, 1, 4, 5);
}

TEST(FrontMeshTaco, CornerTetrahedronAnglesAreItsInteriorDihedralAngles) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  corner_tetra(f, 100);
  prepare_tacos(f);
  const double right = M_PI / 2, slanted = std::acos(1 / std::sqrt(3.0));
  for (int c = 1; c <= 4; ++c)
    for (int i = 1; i <= 3; ++i) {
      // The hinge lies on an axis when one of its ends is the origin (node 1).
      const int v1 = f.nodix(c, i % 3 + 1), v2 = f.nodix(c, (i + 1) % 3 + 1);
      const double want = v1 == 1 || v2 == 1 ? right : slanted;
      EXPECT_NEAR(f.tacoangle(c, i), want, 1e-12) << "face " << c << " edge " << i;
      EXPECT_EQ(f.tacolink(c, i), 1) << "face " << c << " edge " << i;
    }
  Taco t;
  ASSERT_TRUE(f.pick_taco(t));
  // Equal smallest angles on the three slanted edges: the lowest face, then the lowest edge.
  EXPECT_EQ(t.face1, 1);
  EXPECT_EQ(t.side1, 1);
  EXPECT_EQ(t.face2, 3);
  EXPECT_EQ(t.n1, 1);
  EXPECT_EQ(t.n2, 2);
  EXPECT_EQ(t.n3, 3);
  EXPECT_EQ(t.n4, 4);
  EXPECT_NEAR(t.angle, slanted, 1e-12);
  Taco made;
  EXPECT_NEAR(f.create_taco(made, 1, 2, 3, 4), slanted, 1e-12);
  EXPECT_EQ(made.face1, 1);
  EXPECT_EQ(made.face2, 3);
  EXPECT_EQ(made.side1, 1);
  EXPECT_EQ(made.side2, f.nabor_index(3, 1));
}

TEST(FrontMeshTaco, TheKeptApartPairNeverLinks) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  corner_tetra(f, 100);
  f.keepapart[0] = 4;
  f.keepapart[1] = 1;
  prepare_tacos(f);
  EXPECT_EQ(f.tacolink(1, 1), 0);
  EXPECT_EQ(f.tacolink(3, f.nabor_index(3, 1)), 0);
  Taco t;
  ASSERT_TRUE(f.pick_taco(t));
  // The next slanted edge in face order: edge (4, 2) of face 2, apexes 1 and 3.
  EXPECT_EQ(t.face1, 2);
  EXPECT_EQ(t.side1, 1);
  EXPECT_EQ(t.n1, 1);
  EXPECT_EQ(t.n4, 3);
}

TEST(FrontMeshTaco, CoplanarFacesAreFlatAndNotLinkable) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  pyramid(f);
  prepare_tacos(f);
  const int i = f.nabor_index(1, 2);
  EXPECT_NEAR(f.tacoangle(1, i), M_PI, 1e-12);
  EXPECT_EQ(f.tacolink(1, i), 0);
  EXPECT_EQ(f.tacolink(2, f.nabor_index(2, 1)), 0);
  // Base to side: the angle atan(2) of the pyramid's slope.
  EXPECT_NEAR(f.tacoangle(1, f.nabor_index(1, 3)), std::atan(2.0), 1e-12);
  // A front whose angles all lie above the limit offers no taco.
  FrontMesh narrow(&pde, 0, 0, 0.5, 0);
  pyramid(narrow);
  prepare_tacos(narrow);
  Taco t;
  t.face1 = 7;
  EXPECT_FALSE(narrow.pick_taco(t));
  EXPECT_EQ(t.face1, 0);
  EXPECT_EQ(t.side1, 0);
}

TEST(FrontMeshTaco, BrokenFrontsAreRefused) {
  PDEData pde;
  FrontMesh open(&pde, 0, 0, 1.75, 0);
  open.set_dim_order(2, 1, 1);
  for (int i = 0; i < 3; ++i) open.parent[open.new_node({double(i), double(i * i), 0}, 0)] = i + 1;
  front_face(open, 1, 2, 3);
  open.resolve_nabors2();
  open.cell_resize();
  open.face_data(1);
  EXPECT_NE(error_of([&] { open.build_tacos(); }).find("Illegal Face Mesh (k2=0)"), std::string::npos);

  // No face of the pyramid holds nodes 2, 3 and 4.
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  pyramid(f);
  prepare_tacos(f);
  Taco t;
  EXPECT_NE(error_of([&] { f.create_taco(t, 1, 2, 3, 4); }).find("No Common Cell in create_taco"), std::string::npos);
}

TEST(FrontMeshTaco, ConstantSpacingWalksOneSpacingUnit) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  for (const double s : {0.1, 0.37, 2.0}) {
    DPoint3 Q;
    const double d = f.integrate_scale(Q, {1, 2, 3}, {0, 0, 1}, s);
    EXPECT_GE(d, s - 1e-12) << s;
    EXPECT_LT(d, 1.05 * s + 1e-12) << s;
    EXPECT_NEAR(Q.z, 3 + d, 1e-12);
  }
  DPoint3 Q;
  EXPECT_EQ(f.integrate_scale(Q, {1, 2, 3}, {0, 0, 0}, 0.5), 0.0);
  EXPECT_NE(error_of([&] { f.integrate_scale(Q, {1, 2, 3}, {1, 0, 0}, 0.0); })
                .find("Mesh spacing 0 is not positive at (1,2,3)"),
            std::string::npos);
  EXPECT_NE(error_of([&] { f.integrate_scale(Q, {1, 2, 3}, {1, 0, 0}, NAN); }).find("is not positive"),
            std::string::npos);
}

TEST(FrontMeshTaco, VertexDataOfAPyramidApexPointsIntoTheVolume) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  pyramid(f);
  prepare_tacos(f);
  if (f.nodescale.length < 5) f.nodescale.resize(5, 5);
  for (int n = 1; n <= 5; ++n) f.nodescale[n] = 0.25;
  // The apex: its four faces lean inward around -z; it advances down, into the pyramid.
  f.vertex_data(5);
  EXPECT_EQ(f.nearset[5].length, 4);
  EXPECT_NEAR(f.protodir[5].x, 0, 1e-12);
  EXPECT_NEAR(f.protodir[5].y, 0, 1e-12);
  EXPECT_NEAR(f.protodir[5].z, -1, 1e-12);
  EXPECT_NEAR(f.protoscale[5], 0.25, 0.05 * 0.25 + 1e-12);
  EXPECT_NEAR(f.protopos[5].z, 1 - f.protoscale[5], 1e-12);
  // The solid angle of the volume seen from the apex: the pyramid's apex cone.
  const double apex = TetraMeasure::solid_angle(f.pos[5], f.pos[1], f.pos[2], f.pos[3]) +
                      TetraMeasure::solid_angle(f.pos[5], f.pos[1], f.pos[3], f.pos[4]);
  EXPECT_NEAR(f.solidang[5], apex, 1e-9);
  EXPECT_GT(f.solidang[5], 0);
  EXPECT_LT(f.solidang[5], 0.5);
}

TEST(FrontMeshTaco, ValidTacoRefusesAnEdgeThroughTheSpindleAroundTheNewLeg) {
  // The corner tetrahedron's taco closes along the leg from node 1 (0,0,0) to node 4 (0,0,1).
  // A front edge of another part of the front beside the leg, crossing neither new face:
  // refused within the spindle's thickness (about 0.14 here), accepted farther out.
  struct Case {
    const char* name;
    DPoint3 p, q;
    bool valid;
  };
  const Case cases[] = {
      {"no other edge", {-3, -3, 3}, {-3, -3.1, 3}, true},
      {"edge ending 0.1 from the leg", {-0.06, -0.5, 0.5}, {-0.06, -0.08, 0.5}, false},
      {"edge 0.5 from the leg", {-0.3, -0.4, 0.5}, {-0.3, -0.9, 0.5}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PDEData pde;
    FrontMesh f(&pde, 0, 0, 1.75, 0);
    corner_tetra(f, 100);
    prepare_tacos(f);
    lone_edge(f, k.p, 200, k.q, 201);
    cube_boxes(f, -5, 5, 20.0);
    Taco t;
    ASSERT_TRUE(f.pick_taco(t));
    ASSERT_EQ(t.n1, 1);
    ASSERT_EQ(t.n4, 4);
    EXPECT_EQ(f.valid_taco(t), k.valid);
  }
}

}  // namespace

// Tests of the hit tests of a triangle front: the one-sided ray test of a face with its range
// and tolerance, and the test whether a front edge crosses a new triangle.
#include <gtest/gtest.h>

#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"
#include "support/TriangleFronts.h"

namespace {

// Face 1 is the triangle (0,0,0), (1,0,0), (0,1,0) with its normal along +z.
void unit_face(FrontMesh& f) {
  f.set_dim_order(2, 1, 1);
  const DPoint3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) front_node_of(f, p[i], 1 + i);
  const int c = front_face(f, 1, 2, 3);
  f.cell_resize();
  f.face_data(c);
}

TEST(FrontMeshHits, RayTestOfOneFace) {
  struct Case {
    const char* name;
    DPoint3 start, dir;
    double range, tol, want;
  };
  const DPoint3 down{0, 0, -1}, up{0, 0, 1};
  const Case cases[] = {
      {"straight down from above", {0.25, 0.25, 1}, down, 3, 0, 1},
      {"from behind the face", {0.25, 0.25, -1}, up, 3, 0.5, 3},
      {"away from the face", {0.25, 0.25, 1}, up, 3, 0.5, 3},
      {"exactly at the range", {0.25, 0.25, 3}, down, 3, 0.5, 3},
      {"just inside the range", {0.25, 0.25, 2.999}, down, 3, 0.5, 2.999},
      {"half a unit outside an edge, tolerance 0.5", {-0.5, 0.25, 1}, down, 3, 0.5, 1},
      {"half a unit outside an edge, tolerance 0.4", {-0.5, 0.25, 1}, down, 3, 0.4, 3},
      {"in the face's plane", {0.25, 0.25, 0}, down, 3, 0.5, 3},
  };
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  unit_face(f);
  for (const Case& k : cases) EXPECT_NEAR(f.hit_cell(1, k.start, k.dir, k.range, k.tol), k.want, 1e-12) << k.name;
}

TEST(FrontMeshHits, CutTestsOfANewTriangle) {
  struct Case {
    const char* name;
    DPoint3 p, q;  // a front edge from node 4 to node 5
    bool cut, cutp;
  };
  const Case cases[] = {
      {"edge through the middle", {0.25, 0.25, -1}, {0.25, 0.25, 1}, true, true},
      {"edge touching the plane at an end", {0.25, 0.25, 0}, {0.25, 0.25, 1}, true, false},
      {"edge in the plane, midpoint inside", {0.1, 0.1, 0}, {0.3, 0.1, 0}, true, false},
      {"edge in the plane, far away", {2, 2, 0}, {3, 2, 0}, false, false},
      {"edge passing beside the triangle", {2, 2, -1}, {2, 2, 1}, false, false},
      {"edge parallel above the plane", {0.1, 0.1, 0.5}, {0.3, 0.1, 0.5}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PDEData pde;
    FrontMesh f(&pde, 0, 0, 1.75, 0);
    unit_face(f);
    lone_edge(f, k.p, 4, k.q, 5);
    cube_boxes(f, -5, 5, 20.0);
    f.boxgrid.gather(f.pos[1], true);
    EXPECT_EQ(f.cut_cell(1, 2, 3), k.cut);
    EXPECT_EQ(f.cut_cellp(1, 2, f.pos[3]), k.cutp);
  }
}

TEST(FrontMeshHits, ATriangleIsNeverCutByItsOwnEdges) {
  // A copy of node 2 (same parent) with an edge through the triangle counts as node 2 itself.
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  unit_face(f);
  lone_edge(f, {0.25, 0.25, -1}, 2, {0.25, 0.25, 1}, 9);
  cube_boxes(f, -5, 5, 20.0);
  f.boxgrid.gather(f.pos[1], true);
  EXPECT_FALSE(f.cut_cell(1, 2, 3));
  EXPECT_FALSE(f.cut_cell(3, 1, 2));
}

TEST(FrontMeshHits, FindHitsKeepsFacesWithinThreeUnits) {
  // Node 4 above the face, advancing straight down with a spacing unit of 0.5: the face lies
  // 1.2 away, 2.4 units.
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  unit_face(f);
  front_node_of(f, {0.25, 0.25, 1.2}, 4);
  f.node_resize();
  f.protodir[4] = {0, 0, -1};
  f.protoscale[4] = 0.5;
  f.protopos[4] = {0.25, 0.25, 0.7};
  cube_boxes(f, -5, 5, 20.0);
  f.find_hits(4);
  ASSERT_EQ(f.hits.length, 1);
  EXPECT_EQ(f.hits[1], 1);
  EXPECT_NEAR(f.hitdist[1], 2.4, 1e-12);
  // 1.5 away is exactly three units: not kept.
  f.pos[4] = {0.25, 0.25, 1.5};
  f.find_hits(4);
  EXPECT_EQ(f.hits.length, 0);
}

TEST(FrontMeshHits, FindHitsOfAFaceLooksAheadOfItsCentre) {
  // Face 1 on z = 0 looks up (length unit 0.5) at face 2 at height h facing down; face 3 at
  // z = -1 faces down too, so face 1's centre lies behind it. Face 1 never hits itself.
  struct Case {
    double h;
    int hits;
  };
  for (const Case c : {Case{1.2, 1}, Case{1.5, 0}, Case{0.3, 1}}) {
    SCOPED_TRACE(c.h);
    PDEData pde;
    FrontMesh f(&pde, 0, 0, 1.75, 0);
    unit_face(f);
    auto face = [&](const DPoint3& a, const DPoint3& b, const DPoint3& d) {
      const int first = f.nnodes + 1;
      for (const DPoint3& p : {a, b, d}) front_node_of(f, p, f.nnodes);
      const int e = front_face(f, first, first + 1, first + 2);
      f.cell_resize();
      f.face_data(e);
    };
    face({0, 0, c.h}, {0, 1, c.h}, {1, 0, c.h});
    face({0, 0, -1}, {0, 1, -1}, {1, 0, -1});
    f.node_resize();
    cube_boxes(f, -5, 5, 20.0);
    f.find_hits_k(1, {0, 0, 1}, 0.5);
    ASSERT_EQ(f.hits.length, c.hits);
    if (c.hits) {
      EXPECT_EQ(f.hits[1], 2);
      EXPECT_NEAR(f.hitdist[1], c.h / 0.5, 1e-12);
    }
    // Looking down from face 1 meets face 3 from behind: no hit, whatever the distance.
    f.find_hits_k(1, {0, 0, -1}, 0.5);
    EXPECT_EQ(f.hits.length, 0);
  }
}

TEST(FrontMeshHits, FindHitsAfterACompactionSeesTheMovedFacesPlanes) {
  // Face 1 (dead) is the unit face turned over, its normal along -z; face 2 is the unit face
  // itself. The compaction moves face 2 to 1 with its plane, so node 4 above, advancing
  // straight down with a spacing unit of 0.5, still hits it 2.4 units away; the dead face's
  // plane would put the node behind it.
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  f.set_dim_order(2, 1, 1);
  const DPoint3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) f.parent[f.new_node(p[i], 0)] = 1 + i;
  for (const bool up : {false, true}) {
    const int c = f.new_frontcell();
    f.set_nodix3(c, 1, up ? 2 : 3, up ? 3 : 2);
    for (const int v : {1, 2, 3}) f.new_nodecell(v, c);
    f.cell_resize();
    f.face_data(c);
  }
  for (const int v : {1, 2, 3}) f.remove_nodecell(v, 1);
  f.cellflags[1] &= ~CellFlag::LIVE;
  f.parent[f.new_node({0.25, 0.25, 1.2}, 0)] = 4;
  EXPECT_NE(f.front_compress3(), 0);
  ASSERT_EQ(f.ncells, 1);
  f.protodir[4] = {0, 0, -1};
  f.protoscale[4] = 0.5;
  f.protopos[4] = {0.25, 0.25, 0.7};
  DRect3 box;
  box.xmin = box.ymin = box.zmin = -5;
  box.xmax = box.ymax = box.zmax = 5;
  f.build_boxes(box, 1, 20.0);
  f.find_hits(4);
  ASSERT_EQ(f.hits.length, 1);
  EXPECT_EQ(f.hits[1], 1);
  EXPECT_NEAR(f.hitdist[1], 2.4, 1e-12);
  // The same face moved up by face_data: 1.0 away, two units.
  for (const int v : {1, 2, 3}) f.pos[v].z = 0.2;
  f.face_data(1);
  f.find_hits(4);
  ASSERT_EQ(f.hits.length, 1);
  EXPECT_NEAR(f.hitdist[1], 2.0, 1e-12);
}

}  // namespace

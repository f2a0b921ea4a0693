// The 2D mesh driver on laid-out polygon domains: a mesh with sides, materials and domain
// lists; a mesher failure logged with the trace and reported as false; the boundary path and
// its 3D-only midpoint.
#include "support/SymbolicFixture.h"
#include "support/PointEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "domain/Face.h"
#include "draw/Drawing.h"
#include "geometry/DRect2.h"
#include "mesh/CompMesh.h"
#include "support/DrawWords.h"
#include "support/LogCapture.h"
#include "support/PolygonMeshing.h"
#include "support/Raised.h"

namespace {

using namespace polygon_meshing;

TEST(CompMeshGrid2d, LaidOutSquareBecomesAFinishedMesh) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.layout();
  CompMesh& m = *s.mesh;
  ASSERT_TRUE(m.newmesh2("square", 3, 1, 0, nullptr));
  EXPECT_EQ(m.hookrelax, 0);
  EXPECT_TRUE(m.validsides);
  EXPECT_EQ(m.check_mesh("TEST", 0x13f, 0), "");
  // A domain without a material map falls back to material 1; otherwise the first map entry is
  // what the cells of this one region must carry.
  const int material = s.d.domain.matmap.length >= 1 ? s.d.domain.matmap[1] : 1;
  for (int c = 1; c <= m.ncells; ++c) {
    if (m.cell_live(c)) {
      EXPECT_EQ(m.cellmat[c], material) << c;
    }
  }
  ASSERT_EQ(m.enodelist.length, 4);
  EXPECT_GE(m.enodelist[1].length, 10);
}

TEST(CompMeshGrid2d, MesherFailureIsLoggedWithTheTrace) {
  Meshing s;
  // Taken in this order, edge 1 from (0,0) to (1,1) and edge 3 from (1,0) to (0,1) meet at (0.5,
  // 0.5), so the outline bounds no simple region.
  s.d.polygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}});  // crosses itself
  s.layout();
  LogCapture log(true);
  EXPECT_FALSE(s.mesh->newmesh2("bowtie", 3, 1, 0, nullptr));
  const std::string text = log.text();
  const size_t at = text.find("\n\nMESHGEN FAILED!!\n");
  ASSERT_NE(at, std::string::npos) << text;
  // The search starts at the failure heading, so a mention of the method logged earlier would not
  // satisfy it.
  EXPECT_NE(text.find("CompMesh::newmesh2", at), std::string::npos) << text.substr(at);
}

TEST(CompMeshGrid2d, BoundaryPathHasEightPointsAndItsMidpointNeeds3D) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.layout();
  CompMesh& m = *s.mesh;
  DVector dist;
  DPoint3Vector px;
  // The first and third nodes of edge 1 put one node between the ends. The edge is straight, so
  // the path's last distance must equal the chord from a to b.
  const int a = m.enodelist[1][1], b = m.enodelist[1][3];
  m.trace_path(a, b, 1, dist, px, nullptr);
  ASSERT_EQ(px.length, 8);
  ASSERT_EQ(dist.length, 8);
  EXPECT_EQ(dist[1], 0.0);
  EXPECT_EQ(px[1].x, m.pos[a].x);
  EXPECT_EQ(px[8].x, m.pos[b].x);
  EXPECT_NEAR(dist[8], DPoint::length(m.pos[b] - m.pos[a]), 1e-12);
  EXPECT_EQ(raised([&] { m.push_to_edge_3d(a, b, 1, dist, px, nullptr); }),
            "Error: call to push_to_edge_3d is not 3D!\n");
}

TEST(CompMeshGrid2d, ASideWallPathLiesOnItsWalls) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.layout();
  CompMesh& m = *s.mesh;
  // Edge 1, (0,0) to (1,0), becomes the meeting line of a cylinder wall through both ends:
  // centre (0.5, -1), radius^2 1.25. A dead wall and a surface face on the edge are ignored.
  FaceList faces;
  s.d.domain.faces = &faces;
  using namespace tb;
  // Adds a circular cylinder wall to edge 1. Its function is (x - 0.5)^2 + (y - cy)^2 - (0.25 +
  // cy^2), which is zero at (0,0) and (1,0) whatever cy is, so every wall made here passes through
  // both ends of the edge. The gradient is written out by hand and must stay the derivative of
  // that function.
  auto wall = [&](int kind, double cy, bool alive) {
    const int f = faces.add_face(kind);
    Face& face = faces[f];
    face.alive = alive;
    Tree* dx = sub(coord(1), num(0.5));
    Tree* dy = sub(coord(2), num(cy));
    face.function = sub(add(mul(dx, Tree::copy_tree(dx)), mul(dy, Tree::copy_tree(dy))), num(0.25 + cy * cy));
    face.gradient = Tree::make(mul(num(2), sub(coord(1), num(0.5))), mul(num(2), sub(coord(2), num(cy))), num(0));
    s.d.edges[1].faces.push(f);
  };
  // Only the first wall may shape the path. The other two would give flatter arcs, with tops near
  // 0.041 for cy = -3 and 0.025 for cy = -5, so following either fails the bulge test of 0.1 as
  // well as the radius test.
  wall(sidewall_face, -1, true);
  wall(sidewall_face, -3, false);
  wall(surface_face, -5, true);
  s.d.edges[1].type = arc3_edge;
  PointEvaluator ev;
  DVector dist;
  DPoint3Vector px;
  const int a = m.enodelist[1][1], b = m.enodelist[1][m.enodelist[1].length];
  ASSERT_GT(m.nodescale[a], 0);
  m.trace_path(a, b, 1, dist, px, &ev);
  ASSERT_EQ(px.length, 8);
  double bulge = 0;
  // Points 1 and 8 are the path's ends, so only the six between them show whether the path was
  // moved onto the wall.
  for (int k = 2; k <= 7; ++k) {
    EXPECT_NEAR(std::hypot(px[k].x - 0.5, px[k].y + 1), std::sqrt(1.25), 1e-6) << k;
    bulge = std::max(bulge, px[k].y);
  }
  EXPECT_GT(bulge, 0.1) << "the chord's middle moved out onto the arc (its top is at 0.118)";
  // The traced length is the polyline's, longer than the chord (the arc is 1.0366).
  const double chord = DPoint::length(m.pos[b] - m.pos[a]);
  EXPECT_GT(dist[8], chord + 0.03);
  // The face list is declared after s and is destroyed before it, so the domain must let go of the
  // pointer first.
  s.d.domain.faces = nullptr;
}

TEST(CompMeshGrid2d, NearNodesWindowIsSquaredAroundTheirCells) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.layout();
  CompMesh& m = *s.mesh;
  ASSERT_TRUE(m.newmesh2("square", 3, 1, 0, nullptr));
  // The final count expects all four edges to be drawn, so each is marked alive beforehand.
  for (int e = 1; e <= s.d.edges.count; ++e) s.d.edges[e].flags |= edge_alive;
  const int a = m.enodelist[1][1];  // the corner (0,0)
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (int k = 1; k <= m.nodecells[a].length; ++k)
    for (int i = 1; i <= 3; ++i) {
      const DPoint3& p = m.pos[m.nodix(m.nodecells[a][k], i)];
      lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
      lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
    }
  Drawing d;
  m.show_near_nodes(d, a, a, "x", "y");
  // The first frame is the mesh's window: centred on the cells' box, 2.5 times its larger
  // size each way; then the mesh's sides and the domain's four edges follow.
  const double half = 2.5 * std::max(hi[0] - lo[0], hi[1] - lo[1]);
  const DRect2 want{0.5 * (lo[0] + hi[0]) - half, 0.5 * (lo[1] + hi[1]) - half, 0.5 * (lo[0] + hi[0]) + half,
                    0.5 * (lo[1] + hi[1]) + half};
  int lines = 0;
  for (const DrawOpWords& o : load_ops(*d.page->data_list))
    if (o.op == DLline) ++lines;
  EXPECT_GE(lines, 4) << "the domain's edges at least";
  // A separate drawing of the mesh alone in the expected window serves as the reference. Its
  // operations must form the exact beginning of the first drawing, which checks the window and the
  // drawing order together.
  Drawing fresh;
  m.show_mesh(fresh, want, "x", "y", m.cellreg, false);
  std::vector<DrawOpWords> mine = load_ops(*d.page->data_list), theirs = load_ops(*fresh.page->data_list);
  // Being strictly shorter keeps the loop's index valid in both lists and leaves room for the
  // domain's edges at the end.
  ASSERT_LT(theirs.size(), mine.size());
  for (size_t i = 0; i < theirs.size(); ++i) {
    EXPECT_EQ(mine[i].op, theirs[i].op) << i;
    EXPECT_EQ(mine[i].args, theirs[i].args) << i;
  }
  EXPECT_EQ(mine.size() - theirs.size(), 4u * 2u) << "then one pen and one line per domain edge";
  Drawing none;
  m.show_near_nodes(none, m.nnodes + 5, m.nnodes + 6, "x", "y");
  EXPECT_EQ(load_ops(*none.page->data_list).size(), 0u) << "no such nodes: nothing drawn";
}

}  // namespace

// The 2D mesh driver on laid-out polygon domains: a mesh with sides, materials and domain
// lists; a mesher failure logged with the trace and reported as false; the boundary path and
// its 3D-only midpoint.
#include <gtest/gtest.h>

#include <string>

#include "mesh/CompMesh.h"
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
  s.d.polygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}});  // crosses itself
  s.layout();
  LogCapture log(true);
  EXPECT_FALSE(s.mesh->newmesh2("bowtie", 3, 1, 0, nullptr));
  const std::string text = log.text();
  const size_t at = text.find("\n\nMESHGEN FAILED!!\n");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("CompMesh::newmesh2", at), std::string::npos) << text.substr(at);
}

TEST(CompMeshGrid2d, BoundaryPathHasEightPointsAndItsMidpointNeeds3D) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.layout();
  CompMesh& m = *s.mesh;
  DVector dist;
  DPoint3Vector px;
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

}  // namespace

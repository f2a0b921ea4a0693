// Material splitting and box trimming, on small hand-built plot meshes: node copies per
// material, image links across interfaces only, and the cells a window keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/PlotMesh.h"
#include "support/MeshFixtures.h"

namespace {

// A fan of triangles around node 1 at the origin, one per material in the list, the ring
// closed; node 1 has boundary id 3, node kind Joint and a reference point of its own.
void fan(PlotMesh& mesh, const std::vector<int>& materials) {
  const int n = static_cast<int>(materials.size());
  mesh.new_node(DPoint3{0, 0, 0}, 3);
  mesh.nodekind[1] = EntityKind::Joint;
  mesh.refpos[1] = DPoint3{7, 8, 9};
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const int node = mesh.new_node(DPoint3{std::cos(a), std::sin(a), 0}, 0);
    mesh.refpos[node] = mesh.pos[node];
  }
  for (int i = 0; i < n; ++i) {
    const int c = mesh.make_triangle(1, 2 + i, 2 + (i + 1) % n, 1);
    mesh.cellmat[c] = materials[i];
  }
  mesh.resolve_nabors2();
}

int nodes_at(const PlotMesh& mesh, const DPoint3& p) {
  int count = 0;
  for (int n = 1; n <= mesh.nnodes; ++n)
    if (mesh.pos[n].x == p.x && mesh.pos[n].y == p.y) ++count;
  return count;
}

// Every link is reciprocal, negative exactly across a change of material.
void expect_links_follow_materials(const PlotMesh& mesh, const char* name) {
  for (int e = 1; e <= mesh.ncells; ++e)
    for (int k = 1; k <= 3; ++k) {
      const int n = mesh.nabor(e, k);
      if (n == 0) continue;
      const int other = std::abs(n);
      EXPECT_EQ(n < 0, mesh.cellmat[e] != mesh.cellmat[other]) << name << " cell " << e;
      EXPECT_NE(mesh.nabor_index(other, n < 0 ? -e : e), 0) << name << " cell " << e;
    }
}

TEST(PlotMeshReshape, MaterialSplitTable) {
  struct Case {
    const char* name;
    std::vector<int> materials;
    int copies_at_centre;  // nodes at the centre after the split
  } cases[] = {
      {"one material", {1, 1, 1, 1}, 1},
      {"home, m2, m3", {1, 2, 3}, 3},
      {"home, m2, home, m2", {1, 2, 1, 2}, 2},
      {"runs of two materials", {1, 1, 2, 2, 2, 1}, 2},
  };
  for (const Case& c : cases) {
    PlotMesh mesh(nullptr, 2, nullptr);
    fan(mesh, c.materials);
    const int before = mesh.nnodes;
    mesh.replicate2(nullptr);
    EXPECT_EQ(nodes_at(mesh, DPoint3{0, 0, 0}), c.copies_at_centre) << c.name;
    if (c.copies_at_centre == 1) {
      EXPECT_EQ(mesh.nnodes, before) << c.name;
    }
    expect_links_follow_materials(mesh, c.name);
    // Each copy keeps the reference point, kind and boundary id of its original.
    for (int n = before + 1; n <= mesh.nnodes; ++n)
      if (mesh.pos[n].x == 0 && mesh.pos[n].y == 0) {
        EXPECT_EQ(mesh.refpos[n].z, 9) << c.name;
        EXPECT_EQ(mesh.nodekind[n], EntityKind::Joint) << c.name;
        EXPECT_EQ(mesh.nbdid[n], 3) << c.name;
      }
    // Each cell of a material at the centre holds the one node of its material there.
    for (int e = 1; e <= mesh.ncells; ++e)
      for (int f = 1; f <= mesh.ncells; ++f) {
        const bool same_node = mesh.nodix(e, 1) == mesh.nodix(f, 1);
        if (mesh.cellmat[e] != mesh.cellmat[f]) {
          EXPECT_FALSE(same_node) << c.name;
        }
      }
    for (int n = 1; n <= mesh.nnodes; ++n)
      for (int cell : mesh.nodecells[n]) EXPECT_NE(mesh.vertex_index(cell, n), 0) << c.name;
    EXPECT_EQ(mesh.check_mesh("SPLIT", 0x08, 0), "") << c.name;
  }
}

// The unit square of 2*n*n cells as a straight plot mesh with neighbours and sides.
void square(PlotMesh& mesh, int n) {
  fill_square(mesh, n);
  mesh.resolve_nabors2();
  mesh.build_side_lists(false);
}

TEST(PlotMeshReshape, TrimboxKeepsWhatTouchesTheWindow) {
  PlotMesh mesh(nullptr, 2, nullptr);
  square(mesh, 4);  // cells of 1/4 by 1/4
  mesh.trimbox(DRect2{0.1, 0.1, 0.3, 0.3});
  // Kept: the cells of the first square (0..0.25)^2, and those of its neighbours that reach
  // into the window past 0.25.
  std::vector<int> live;
  for (int c = 1; c <= mesh.ncells; ++c)
    if (mesh.cell_live(c)) live.push_back(c);
  for (int c : live) {
    double xmin = 1, ymin = 1;
    for (int k = 1; k <= 3; ++k) {
      xmin = std::min(xmin, mesh.pos[mesh.nodix(c, k)].x);
      ymin = std::min(ymin, mesh.pos[mesh.nodix(c, k)].y);
    }
    EXPECT_LE(xmin, 0.25) << c;
    EXPECT_LE(ymin, 0.25) << c;
  }
  // Both cells of the squares at (0,0) and (1/4,1/4), the upper cell of the square to the
  // right and the lower cell of the square above.
  EXPECT_EQ(live.size(), 6u);
  mesh.cell_compress(0);
  mesh.node_compress(0);
  mesh.side_compress(0, 0);
  EXPECT_EQ(mesh.ncells, 6);
  EXPECT_EQ(mesh.refcell.length, 6);
  EXPECT_EQ(mesh.refpos.length, mesh.nnodes);
  EXPECT_EQ(mesh.check_mesh("TRIM", 0x01 | 0x02 | 0x10, 0), "");
}

TEST(PlotMeshReshape, AWindowInsideOneTriangleKeepsThatTriangle) {
  PlotMesh mesh(nullptr, 2, nullptr);
  square(mesh, 1);  // (0,0),(1,0),(1,1) and (0,0),(1,1),(0,1)
  mesh.trimbox(DRect2{0.65, 0.15, 0.75, 0.25});
  EXPECT_TRUE(mesh.cell_live(1));
  EXPECT_FALSE(mesh.cell_live(2));
  EXPECT_FALSE(mesh.node_live(3));  // the corner only the removed cell held
  EXPECT_EQ(mesh.nabor_index(1, 2), 0);
}

TEST(PlotMeshReshape, CurvedCellsAreNotTrimmed) {
  PlotMesh mesh(nullptr, 2, nullptr);
  square(mesh, 2);
  mesh.set_dim_order(2, 2, 2);
  mesh.trimbox(DRect2{5, 5, 6, 6});
  for (int c = 1; c <= mesh.ncells; ++c) EXPECT_TRUE(mesh.cell_live(c));
}

}  // namespace

// Sheet meshes into the 3D mesh: the square (0,4)^2 extruded over z = 0, 1, its two sheets
// meshed by hand (3 x 3 nodes: joints at the corners, edge nodes at the side midpoints, one
// interior node), copied in turn. Coinciding nodes become one 3D node with the later
// spacing; a region whose interior nodes coincide only in part stops the build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/LayeredBuild.h"
#include "support/MeshFixtures.h"
#include "support/SheetGrid.h"

namespace {

const char script[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE\nEND";

}  // namespace

TEST(DomainSpecSheetTransfer, SheetNodesBecomeThreeDNodesOfTheirKind) {
  const struct {
    const char* name;
    double top_z;     // the height the top sheet's mesh is put at
    bool extra;       // the top sheet gets one more interior node at (1,1)
    bool pinch;       // the bottom sheet gets a second cell group at its corner (0,0)
    int nodes;        // 3D nodes afterwards
    double scale;     // the spacing of the 3D node at the bottom centre
    const char* error;
  } cases[] = {
      {"two surfaces", 1, false, false, 18, 0.5, ""},
      // A triangle outside the square touches the bottom's corner (0,0): the corner is
      // pinched, and the vertical edge above it is marked.
      {"pinched corner", 1, false, true, 20, 0.5, ""},
      // The top mesh lies on the bottom one: one 3D node each, the top's spacing.
      {"coinciding", 0, false, false, 9, 0.25, ""},
      {"partially merged", 0, true, false, 10, 0.25,
       "category 100: Line 4 Col 18: Surfaces 1 and 2 are partially merged at (2,2)\n"
       "You should split this region into merged and unmerged subregions\n"},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script);
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    b.problem().quiet = true;
    DomainSpec& s = b.spec();
    Domain& D3 = b.d3();
    CompMesh bottom(&b.problem()), top(&b.problem()), mesh3(&b.problem());
    sheet_grid(bottom, s.sheetdomains[1], 0, 0.5);
    sheet_grid(top, s.sheetdomains[2], c.top_z, 0.25);
    if (c.extra) {
      const int p = top.new_node(DPoint3{1, 1, c.top_z}, 1);
      top.nodekind[p] = static_cast<uint8_t>(EntityKind::Interior);
      top.nodescale[p] = 0.25;
    }
    if (c.pinch) {
      const int a = bottom.new_node(DPoint3{-1, -0.5, 0}, 1), d = bottom.new_node(DPoint3{-0.5, -1, 0}, 1);
      for (int n : {a, d}) {
        bottom.nodekind[n] = static_cast<uint8_t>(EntityKind::Interior);
        bottom.nodescale[n] = 0.5;
      }
      bottom.make_triangle(1, d, a, 1);
    }
    mesh3.set_dim_order(3, 1, 1);
    s.sheetmeshes.assign(3, nullptr);
    s.sheetmeshes[1] = &bottom;
    s.sheetmeshes[2] = &top;
    const std::string error = raised([&] {
      s.copy_surface_nodes(mesh3, 1);
      s.copy_surface_nodes(mesh3, 2);
    });
    s.sheetmeshes.clear();
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(mesh3.nnodes, c.nodes) << c.name;
    // The bottom centre: a face node of the bottom face.
    const int centre = s.nodeassign[1][5];
    EXPECT_EQ(mesh3.nodekind[centre], EntityKind::Face) << c.name;
    EXPECT_EQ(mesh3.nbdid[centre], s.sheetfacemap[1][1]) << c.name;
    EXPECT_DOUBLE_EQ(mesh3.nodescale[centre], c.scale) << c.name;
    if (c.top_z != 1) continue;
    // Every 3D joint of the two sheets holds one node, and each corner node is of kind Joint.
    for (int k = 1; k <= 2; ++k) {
      const Domain& Q = s.sheetdomains[k];
      for (int j = 1; j <= Q.joints->count; ++j) {
        const int J = s.sheetjointmap[k][j];
        ASSERT_GE(mesh3.jnodelist.length, J) << c.name;
        ASSERT_EQ(mesh3.jnodelist[J].length, 1) << c.name << " joint " << J;
        EXPECT_EQ(mesh3.nodekind[mesh3.jnodelist[J][1]], EntityKind::Joint) << c.name;
      }
    }
    int hour = 0;
    for (int e = 1; e <= D3.edges->count; ++e) {
      const Edge& E = (*D3.edges)[e];
      if (!(E.flags & edge_hour)) continue;
      ++hour;
      EXPECT_EQ(E.type, vline_edge) << c.name;
      EXPECT_EQ(E.start, s.sheetjointmap[1][joint_at(s.sheetdomains[1], 0, 0)]) << c.name;
    }
    EXPECT_EQ(hour, c.pinch ? 1 : 0) << c.name;
    EXPECT_EQ(D3.hourglass, c.pinch ? 1 : 0) << c.name;
  }
}

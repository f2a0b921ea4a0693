// The plot mesh class: construction, reference arrays kept at the counts through creation,
// growth, copies and compression, the printed columns, shared boundary ids, element loading.
#include "plot/PlotMesh.h"

#include <gtest/gtest.h>

#include <string>

#include "eval/CellElement.h"
#include "support/MeshFixtures.h"
#include "support/PrintCapture.h"

namespace {

TEST(PlotMesh, ConstructionMakesAStraightPlotMesh) {
  PlotMesh mesh(nullptr, 2, nullptr);
  EXPECT_EQ(mesh.meshkind, 2);
  EXPECT_EQ(mesh.order, 1);
  EXPECT_EQ(mesh.gorder, 1);
  EXPECT_EQ(mesh.dim, 2);
  EXPECT_FALSE(mesh.dokmap);
  EXPECT_EQ(mesh.plotmesh_debug, 0);
}

TEST(PlotMesh, ReferenceArraysFollowTheCounts) {
  PlotMesh mesh(nullptr, 2, nullptr);
  // With n squares a side the fixture gives (n+1)^2 nodes and 2*n*n cells, so n = 3 gives 16 and
  // 18. The reference arrays must reach those counts through plain creation, with no call of their
  // own.
  fill_square(mesh, 3);  // 16 nodes, 18 cells
  EXPECT_EQ(mesh.refpos.length, mesh.nnodes);
  EXPECT_EQ(mesh.refcell.length, mesh.ncells);
  EXPECT_EQ(mesh.refside.length, mesh.ncells);
  // A length follows the count in use, while a limit is the room allocated. The limit has to cover
  // celllimit, or a cell created within the mesh's own room would have no reference entry.
  EXPECT_GE(mesh.refcell.limit(), mesh.celllimit);
  EXPECT_EQ(mesh.kmap.length, 0);  // no maps without dokmap
  EXPECT_EQ(mesh.rmap.length, 0);
  // The first argument becomes the length and the second the least room, so refpos grows from 16
  // to 40 entries with space for 100.
  mesh.more_nodes(40, 100);
  EXPECT_EQ(mesh.refpos.length, 40);
  EXPECT_GE(mesh.refpos.limit(), 100);
  EXPECT_EQ(mesh.kmap.length, 0);
  // Maps are switched on after nodes already exist. The next new_node has to bring kmap and rmap
  // from length 0 up to n in one step, which is what makes entry 1 usable below.
  mesh.dokmap = true;
  const int n = mesh.new_node(DPoint3{2, 2, 0}, 0);
  EXPECT_EQ(mesh.kmap.length, n);
  EXPECT_EQ(mesh.rmap.length, n);
  mesh.kmap[n] = 7;
  mesh.refpos[n] = DPoint3{5, 6, 7};
  // The destination comes first: node n's map entry and reference point are written over those of
  // node 1.
  mesh.copy_node(1, n);
  EXPECT_EQ(mesh.kmap[1], 7);
  EXPECT_EQ(mesh.refpos[1].z, 7);
}

TEST(PlotMesh, CompressionKeepsEachSurvivorsReferences) {
  PlotMesh mesh(nullptr, 2, nullptr);
  fill_square(mesh, 2);  // 8 cells
  mesh.resolve_nabors2();
  // Each cell is tagged with values derived from its number, so a survivor can be recognised after
  // renumbering.
  for (int c = 1; c <= mesh.ncells; ++c) {
    mesh.refcell[c] = 100 + c;
    mesh.refside[c] = static_cast<uint8_t>(c % 4);
  }
  // Expunging does not renumber, so 5 here still means the fifth original cell. The numbers close
  // up in cell_compress, which keeps the order: new cell 2 is old cell 3, with refcell 103 and
  // refside 3.
  mesh.expunge(2);
  mesh.expunge(5);
  mesh.cell_compress(0);
  ASSERT_EQ(mesh.ncells, 6);
  EXPECT_EQ(mesh.refcell.length, 6);
  EXPECT_EQ(mesh.refside.length, 6);
  const int kept[] = {1, 3, 4, 6, 7, 8};
  for (int c = 1; c <= 6; ++c) {
    EXPECT_EQ(mesh.refcell[c], 100 + kept[c - 1]) << c;
    EXPECT_EQ(mesh.refside[c], kept[c - 1] % 4) << c;
  }
  mesh.node_compress(0);
  EXPECT_EQ(mesh.refpos.length, mesh.nnodes);
}

TEST(PlotMesh, SummaryAndCellColumns) {
  PlotMesh mesh(nullptr, 2, nullptr);
  fill_square(mesh, 1);
  mesh.refcell[2] = 17;
  mesh.refside[2] = 3;
  const std::string summary = captured([&](FILE* f) { mesh.mesh_summary(f, "T"); });
  // Cutting at the last REFPOS leaves out whatever the summary prints before it, so only the
  // reference array counts are pinned.
  EXPECT_EQ(summary.substr(summary.rfind("REFPOS")), "REFPOS[4] REFCELL[2] DOKMAP=0 KMAP[0] RMAP[0]\n");
  // The printed width is added to the caller's value rather than stored over it: the header has 9
  // characters, and 5 + 9 = 14. Cell 0 asks for the header; a real cell number prints its row, and
  // the width pointer may then be null.
  int width = 5;
  EXPECT_EQ(captured([&](FILE* f) { mesh.print_cell_extra(f, 0, &width); }), "| RefC.S ");
  EXPECT_EQ(width, 14);
  EXPECT_EQ(captured([&](FILE* f) { mesh.print_cell_extra(f, 2, nullptr); }), " |  17.3");
}

// The width is 2 + 11 * refdim, which gives 13, 24 and 35. Header and row must agree on it, or the
// columns printed after them would shift.
TEST(PlotMesh, NodeColumnWidthFollowsTheReferenceDimension) {
  PlotMesh mesh(nullptr, 2, nullptr);
  fill_square(mesh, 1);
  mesh.refpos[2] = DPoint3{0.5, -1.25, 3};
  struct Case {
    int refdim, width;
    const char* header;
    const char* row;
  } cases[] = {
      {1, 13, "|   Ref Pos  ", "|   0.500000 "},
      {2, 24, "|   Ref Pos             ", "|   0.500000  -1.250000 "},
      {3, 35, "|   Ref Pos                        ", "|   0.500000  -1.250000   3.000000 "},
  };
  for (const Case& c : cases) {
    mesh.refdim = c.refdim;
    int width = 0, returned = 0;
    // The lambda stores the return value while the capture yields the text, so one call checks
    // both. As with cells, number 0 selects the header.
    EXPECT_EQ(captured([&](FILE* f) { returned = mesh.print_node_extra(f, 0, &width); }), c.header);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(returned, c.width);
    EXPECT_EQ(captured([&](FILE* f) { returned = mesh.print_node_extra(f, 2, nullptr); }), c.row);
    EXPECT_EQ(returned, c.width);
  }
}

TEST(PlotMesh, SharedBoundaryIdsOfNodes) {
  PlotMesh mesh(nullptr, 2, nullptr);
  fill_square(mesh, 1);
  // Node 1 is interior, nodes 2 and 3 are edge nodes sharing id 4, and node 4 is an edge node with
  // id 5.
  const int ids[] = {0, 4, 4, 5};
  const uint8_t kinds[] = {EntityKind::Interior, EntityKind::Edge, EntityKind::Edge, EntityKind::Edge};
  for (int n = 1; n <= 4; ++n) {
    mesh.nbdid[n] = ids[n - 1];
    mesh.nodekind[n] = kinds[n - 1];
  }
  EXPECT_EQ(mesh.side_bdid_of_nodes(2, 3), 4);
  EXPECT_EQ(mesh.side_bdid_of_nodes(2, 4), 0);  // differing ids
  EXPECT_EQ(mesh.side_bdid_of_nodes(1, 2), 0);  // an interior node
  // Ids of nodes 1 and 2 now agree, so the node kind alone can be what makes the result 0.
  mesh.nbdid[1] = 4;
  EXPECT_EQ(mesh.side_bdid_of_nodes(1, 2), 0);  // still interior, whatever its id
  EXPECT_EQ(mesh.face_bdid_of_nodes(2, 3, 4), 0);
  mesh.nbdid[4] = 4;
  EXPECT_EQ(mesh.face_bdid_of_nodes(2, 3, 4), 4);
  // Nodes 1, 2 and 3 all carry id 4 by now; the interior node 1 still rules the face out.
  EXPECT_EQ(mesh.face_bdid_of_nodes(1, 2, 3), 0);
}

TEST(PlotMesh, LoadingAnElementGivesOneCoefficientPerVertex) {
  PlotMesh mesh(nullptr, 2, nullptr);
  fill_square(mesh, 1);
  CellElement e;
  mesh.load_element(e, 2);
  EXPECT_EQ(e.mesh, &mesh);
  // On this straight mesh a coefficient index is simply the node number of the vertex, counted
  // from 1.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(e.ecofix[k], mesh.nodix(2, k)) << k;
  EXPECT_EQ(e.cslices_source, nullptr);
}

}  // namespace

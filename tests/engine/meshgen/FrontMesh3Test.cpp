// Tests of the triangle front operations: coinciding opposite faces, nodes of one parent, the
// connected parts of a front, compaction that carries face and box data, and the node boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"
#include "support/OwnLogCapture.h"
#include "support/TriangleFronts.h"

namespace {

// A front that records what it would ask the user instead of asking.
class RecordingFront : public FrontMesh {
public:
  using FrontMesh::FrontMesh;
  void pause_quit(const char* message, int) override { asked.emplace_back(message); }
  std::vector<std::string> asked;
};

void triangle_front(FrontMesh& f) { f.set_dim_order(2, 1, 1); }

int add_node(FrontMesh& f, double x, double y, double z, int parent) { return front_node_of(f, {x, y, z}, parent); }

// The four outward faces of the tetrahedron on nodes a, b, c, d (d above the face a, b, c
// taken counterclockwise).
void tetra_faces(FrontMesh& f, int a, int b, int c, int d) {
  front_face(f, a, c, b);
  front_face(f, a, b, d);
  front_face(f, b, c, d);
  front_face(f, c, a, d);
}

void tetra_nodes(FrontMesh& f, double x0, int parent0) {
  add_node(f, x0, 0, 0, parent0);
  add_node(f, x0 + 1, 0, 0, parent0 + 1);
  add_node(f, x0, 1, 0, parent0 + 2);
  add_node(f, x0, 0, 1, parent0 + 3);
}

TEST(FrontMesh3, FacingPairsGoAndOtherPairsStay) {
  struct Case {
    const char* name;
    int second[3];
    bool extra_face;  // a face (1, 2, 4) that keeps nodes 1 and 2 alive
    bool removed;
    bool live[4];
  };
  const Case cases[] = {
      {"opposite orientation", {1, 3, 2}, false, true, {false, false, false, true}},
      {"opposite, rotated", {3, 2, 1}, false, true, {false, false, false, true}},
      {"same orientation", {2, 3, 1}, false, false, {true, true, true, true}},
      {"opposite with a third face", {2, 1, 3}, true, true, {true, true, false, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PDEData pde;
    FrontMesh f(&pde, 0, 0, 1.75, 0);
    triangle_front(f);
    for (int i = 0; i < 4; ++i) add_node(f, i, i * i, 0, 10 + i);
    const int c1 = front_face(f, 1, 2, 3);
    const int c2 = front_face(f, k.second[0], k.second[1], k.second[2]);
    if (k.extra_face) front_face(f, 1, 2, 4);
    f.cell_resize();
    f.facetag[c1] = 7;
    f.facetag[c2] = 9;
    EXPECT_EQ(f.check_facing_cells(1, f.facetag), k.removed);
    EXPECT_EQ(f.cell_live(c1), !k.removed);
    EXPECT_EQ(f.cell_live(c2), !k.removed);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(f.node_live(n), k.live[n - 1]) << "node " << n;
    if (k.removed) {
      ASSERT_EQ(f.removedpairs.length, 1);
      EXPECT_EQ(f.removedpairs.keys[1], 7);
      EXPECT_EQ(f.removedpairs.values[1], 9);
      EXPECT_EQ(f.nodecells[3].length, 0);
    } else {
      EXPECT_EQ(f.removedpairs.length, 0);
    }
  }
}

TEST(FrontMesh3, MergeParentsMovesTheFacesOfTheFirstLaterMatch) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  triangle_front(f);
  const int parents[7] = {11, 50, 13, 14, 50, 16, 50};
  for (int i = 0; i < 7; ++i) add_node(f, i, 0, 0, parents[i]);
  const int a = front_face(f, 5, 1, 3);
  const int b = front_face(f, 5, 3, 4);
  const int c = front_face(f, 7, 4, 6);
  f.cell_resize();
  f.merge_parents();
  EXPECT_FALSE(f.node_live(5));
  EXPECT_TRUE(f.node_live(2));
  EXPECT_TRUE(f.node_live(7));
  EXPECT_EQ(f.nodix(a, 1), 2);
  EXPECT_EQ(f.nodix(b, 1), 2);
  EXPECT_EQ(f.nodix(c, 1), 7);
  EXPECT_NE(f.nodecells[2].find(a), 0);
  EXPECT_NE(f.nodecells[2].find(b), 0);
  EXPECT_EQ(f.nodecells[2].find(c), 0);
}

TEST(FrontMesh3, MergedNodesCloseAFoldedPair) {
  // Two faces that become one face in both orientations once nodes 4 and 1 merge.
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  triangle_front(f);
  add_node(f, 0, 0, 0, 21);
  add_node(f, 1, 0, 0, 22);
  add_node(f, 0, 1, 0, 23);
  add_node(f, 0, 0, 0, 21);
  const int a = front_face(f, 1, 2, 3);
  const int b = front_face(f, 4, 3, 2);
  f.cell_resize();
  f.merge_parents();
  EXPECT_FALSE(f.cell_live(a));
  EXPECT_FALSE(f.cell_live(b));
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(f.node_live(n)) << n;
}

TEST(FrontMesh3, ChainsAreTheConnectedPartsOfTheFront) {
  PDEData pde;
  RecordingFront f(&pde, 0, 0, 1.75, 0);
  triangle_front(f);
  tetra_nodes(f, 0, 100);
  tetra_nodes(f, 5, 200);
  tetra_faces(f, 1, 2, 3, 4);
  tetra_faces(f, 5, 6, 7, 8);
  LVector2 nodes, cells;
  EXPECT_EQ(f.build_chains(nodes, cells), 8);
  ASSERT_EQ(nodes.length, 2);
  ASSERT_EQ(cells.length, 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(nodes[k].length, 4);
    EXPECT_EQ(cells[k].length, 4);
    for (int t = 1; t <= 4; ++t) {
      EXPECT_EQ((nodes[k][t] - 1) / 4 + 1, k);
      EXPECT_EQ((cells[k][t] - 1) / 4 + 1, k);
    }
  }
  EXPECT_EQ(nodes[1][1], 1);
  EXPECT_TRUE(f.asked.empty());
}

TEST(FrontMesh3, ChainsSharingNodesOrFacesAreReported) {
  // Two broken fronts whose second shell reaches into the first: a face of the second shell
  // names node 1 without being in its list, or node 8 lists a face of the first shell.
  struct Case {
    const char* name;
    bool face_names_node;
    const char* asked;
    const char* line;
  };
  const Case cases[] = {
      {"face names a node of the first shell", true, "NODESET OVERLAP!", "NODE 1 IS IN CHAINS 1 AND 2\n"},
      {"node lists a face of the first shell", false, "CELLSET OVERLAP!", "CELL 1 IS IN CHAINS 1 AND 2\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PDEData pde;
    RecordingFront f(&pde, 0, 0, 1.75, 0);
    triangle_front(f);
    tetra_nodes(f, 0, 100);
    tetra_nodes(f, 5, 200);
    tetra_faces(f, 1, 2, 3, 4);
    tetra_faces(f, 5, 6, 7, 8);
    if (k.face_names_node)
      f.nodix(8, 3) = 1;  // face (7, 5, 8) becomes (7, 5, 1); node 1 does not list it
    else
      f.new_nodecell(8, 1);
    OwnLogCapture log;
    LVector2 nodes, cells;
    EXPECT_EQ(f.build_chains(nodes, cells), 8);
    EXPECT_EQ(nodes.length, 2);
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0], k.asked);
    const std::string text = log.text();
    EXPECT_NE(text.find(k.line), std::string::npos) << text;
  }
}

TEST(FrontMesh3, CompressionCarriesTagsPlanesAndKeysButNotAdvanceData) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  triangle_front(f);
  add_node(f, 9, 9, 9, 99);  // node 1: dies before the compaction
  tetra_nodes(f, 0, 100);    // nodes 2..5
  const int dead = front_face(f, 1, 2, 3);
  tetra_faces(f, 2, 3, 4, 5);  // faces 2..5
  f.remove_nodecell(1, dead);
  f.remove_nodecell(2, dead);
  f.remove_nodecell(3, dead);
  f.cellflags[dead] &= ~CellFlag::LIVE;
  f.kill_node(1);
  cube_boxes(f, 0, 10, 1.0);
  f.node_resize();
  f.cell_resize();
  for (int c = 1; c <= 5; ++c) {
    f.facetag[c] = 10 + c;
    f.faceplane[static_cast<size_t>(c)].P1 = {double(c), 0, 0};
  }
  for (int n = 1; n <= 5; ++n) f.protodir[n] = {double(n), 0, 0};
  const int key2 = f.node_key(2), key5 = f.node_key(5);
  EXPECT_NE(f.front_compress3(), 0);
  ASSERT_EQ(f.nnodes, 4);
  ASSERT_EQ(f.ncells, 4);
  for (int e = 1; e <= 4; ++e) {
    EXPECT_EQ(f.facetag[e], 11 + e) << e;
    EXPECT_EQ(f.faceplane[static_cast<size_t>(e)].P1.x, e + 1.0) << e;
  }
  EXPECT_EQ(f.node_key(1), key2);
  EXPECT_EQ(f.node_key(4), key5);
  EXPECT_EQ(f.parent[1], 100);
  // The advance data is the owner's to recompute: node 1 keeps the old node 1's direction.
  EXPECT_EQ(f.protodir[1].x, 1.0);
  // Every box list holds the new numbers; the dead node is gone.
  int entries = 0;
  for (const LVector& list : f.boxgrid.boxes)
    for (int t = 1; t <= list.length; ++t) {
      ++entries;
      EXPECT_GE(list[t], 1);
      EXPECT_LE(list[t], 4);
      EXPECT_EQ(f.boxgrid.key_of(f.pos[list[t]]), f.node_key(list[t]));
    }
  EXPECT_EQ(entries, 4);
  EXPECT_EQ(f.nearset[1].length, 3);
}

TEST(FrontMesh3, NodeBoxChecksRepairKeysAndMoveWrongEntries) {
  PDEData pde;
  FrontMesh f(&pde, 1, 0, 1.75, 0);
  triangle_front(f);
  add_node(f, 0.5, 0.5, 0.5, 1);
  add_node(f, 0.6, 0.4, 0.5, 2);
  add_node(f, 1.5, 1.5, 1.5, 3);
  cube_boxes(f, 0, 1.9, 1.0);
  ASSERT_EQ(f.boxgrid.nx, 2);
  const int low = BoxGrid::pack(1, 1, 1), high = BoxGrid::pack(2, 2, 2);
  EXPECT_EQ(f.node_key(1), low);
  EXPECT_EQ(f.node_key(3), high);
  // Two consecutive wrong entries ahead of a right one, and one wrong stored key.
  LVector& lowbox = f.boxgrid.box(1, 1, 1);
  LVector& highbox = f.boxgrid.box(2, 2, 2);
  lowbox.length = 0;
  highbox.length = 0;
  highbox.push(1);
  highbox.push(2);
  highbox.push(3);
  f.set_node_key(3, low);
  OwnLogCapture log;
  f.check_node_boxes();
  EXPECT_EQ(f.node_key(3), high);
  ASSERT_EQ(highbox.length, 1);
  EXPECT_EQ(highbox[1], 3);
  ASSERT_EQ(lowbox.length, 2);
  EXPECT_EQ(lowbox[1], 1);
  EXPECT_EQ(lowbox[2], 2);
  const std::string text = log.text();
  EXPECT_NE(text.find("NODE 3 BOXID MISMATCH\n(2,2,2)(1,1,1)"), std::string::npos) << text;
  EXPECT_NE(text.find("NODE 1 IS IN WRONG BOX! (2,2,2)::(1,1,1)"), std::string::npos) << text;
  EXPECT_NE(text.find("NODE 2 IS IN WRONG BOX! (2,2,2)::(1,1,1)"), std::string::npos) << text;
  EXPECT_NE(text.find("nodeboxloc"), std::string::npos);
}

}  // namespace

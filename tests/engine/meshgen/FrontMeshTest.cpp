// Tests of the front mesh record: its construction from the job's settings, the parent column
// of the report, the members kept in step with the counts and the segment operations of a 2D
// front.
#include <gtest/gtest.h>

#include <string>

#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"

namespace {

// A closed 2D front of n segments around the unit circle: segment s runs from node s to node
// s + 1 (cyclic); each node stands for parent node 100 + s.
void ring(FrontMesh& f, int n) {
  f.set_dim_order(1, 1, 1);
  for (int i = 1; i <= n; ++i) {
    const int node = f.new_node({double(i), 0, 0}, 0);
    f.parent[node] = 100 + i;
  }
  for (int s = 1; s <= n; ++s) {
    const int c = f.new_frontcell();
    const int q = s % n + 1;
    f.set_nodix2(c, s, q);
  }
  for (int s = 1; s <= n; ++s) {
    const int next = s % n + 1, prev = (s + n - 2) % n + 1;
    f.nabor(s, 1) = next;  // beyond the end node
    f.nabor(s, 2) = prev;  // before the start node
    f.new_nodecell(next, s);
    f.new_nodecell(s, s);
  }
}

TEST(FrontMesh, ConstructionTakesTheJobSettings) {
  PDEData pde;
  pde.EXCLUDERANGE = 0.25;
  pde.FRONTMESH = 1;
  FrontMesh f(&pde, 1, 1, 1.75, 0.0);
  EXPECT_EQ(f.meshkind, 3);
  EXPECT_EQ(f.excluderange, 0.25);
  EXPECT_EQ(f.hitlimit, 1.0);
  EXPECT_EQ(f.maxangle, 1.75);
  EXPECT_EQ(f.boxed, 1);
  EXPECT_EQ(f.parentcheck, 1);
  EXPECT_EQ(f.dbg_frontmesh, 1);
  EXPECT_EQ(f.nearcells.length, 2);
  EXPECT_STREQ(f.tacolink.name, "BMatrix");
  PDEData plain;
  EXPECT_EQ(FrontMesh(&plain, 0, 0, 3.0, 0.1).excluderange, 0.5);
}

TEST(FrontMesh, ParentColumnAndMembersFollowTheCounts) {
  PDEData pde;
  FrontMesh f(&pde, 1, 0, 1.75, 0);
  ring(f, 4);
  char* text = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&text, &size);
  int width = 0;
  EXPECT_EQ(f.print_node_extra(file, 0, &width), 9);
  EXPECT_EQ(f.print_node_extra(file, 3, nullptr), 9);
  fclose(file);
  EXPECT_EQ(std::string(text, size), "| Parent |     103");
  free(text);
  EXPECT_EQ(width, 9);
  f.copy_node(1, 3);
  EXPECT_EQ(f.parent[1], 103);
  f.node_resize();
  f.cell_resize();
  EXPECT_EQ(f.protodir.length, 4);
  EXPECT_EQ(f.nearset.length, 4);
  EXPECT_EQ(f.nodeboxloc.length, 12);
  EXPECT_EQ(f.tacoangle.I, 4);
  EXPECT_EQ(f.tacoangle.J, 2);
  EXPECT_EQ(f.faceplane.size(), 5u);
  EXPECT_EQ(f.facetag.length, 4);
}

TEST(FrontMesh, RemoveSplicesTheSegmentOut) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  ring(f, 4);
  f.remove(2);  // 2 -> 3 goes; segment 1 now runs 1 -> 3
  EXPECT_EQ(f.nodix(1, 2), 3);
  EXPECT_EQ(f.nabor(1, 1), 3);
  EXPECT_EQ(f.nabor(3, 2), 1);
  EXPECT_EQ(f.nodecells[3].length, 2);
  EXPECT_EQ(f.nodecells[3][1], 1);
  EXPECT_EQ(f.nodecells[3][2], 3);
  EXPECT_FALSE(f.node_live(2));
  EXPECT_FALSE(f.cellflags[2] & CellFlag::LIVE);
}

TEST(FrontMesh, NullSegmentsGoWhenNeighboursShareAParent) {
  struct Case {
    const char* name;
    int parent1, parent3;
    bool images;
    int dead_nodes;
  };
  for (const Case c : {Case{"neighbours of 2 share a parent: both segments go", 7, 7, false, 2},
                       Case{"but never at an image pair", 7, 7, true, 0},
                       Case{"node 1 stands for node 2's parent: one segment goes", 102, 9, false, 1}}) {
    SCOPED_TRACE(c.name);
    PDEData pde;
    FrontMesh f(&pde, 0, 0, 1.75, 0);
    ring(f, 5);
    f.parent[1] = c.parent1;
    f.parent[3] = c.parent3;
    if (c.images) {
      f.keepimages = 1;
      f.nodeimage.resize(5, 5);
      f.set_image_pair(1, 3);
    }
    f.null_check(2, 0, -1);
    int dead = 0;
    for (int n = 1; n <= 5; ++n) dead += !f.node_live(n);
    EXPECT_EQ(dead, c.dead_nodes);
  }
}

TEST(FrontMesh, CompressionOfASegmentFront) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  ring(f, 4);
  f.remove(2);
  EXPECT_NE(f.front_compress2(), 0);
  EXPECT_EQ(f.nnodes, 3);
  EXPECT_EQ(f.ncells, 3);
  EXPECT_EQ(f.parent[2], 103) << "the parent travels with its node";
}

}  // namespace

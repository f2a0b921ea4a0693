// The plot-mesh copy: a full copy, a marked strip, sides and legs remapped, plot-base corners,
// left-out nodes and the signed links of one-dimensional meshes.
#include <gtest/gtest.h>

#include <memory>

#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "support/MeshFixtures.h"

namespace {

// The unit square in 2*n*n triangles with neighbours and side lists.
void square(TestMesh& m, int n) {
  fill_square(m, n);
  m.resolve_nabors2();
  m.build_side_lists(false);
}

TEST(PlotBaseCopy, AFullCopyKeepsCountsAndReferences) {
  TestMesh source(nullptr);
  square(source, 3);
  // The values 9, Edge and 5 are markers that differ from their neighbours' defaults, so finding
  // them in the copy shows that these fields were carried over.
  source.sbdid[1] = 9;
  source.sidekind[1] = EntityKind::Edge;
  PlotBase base(nullptr, 1);
  base.ccorners[1] = 5;
  // The caller owns the returned mesh, hence the unique_ptr. No cell, node or side is marked here:
  // passing true copies everything regardless of marks.
  std::unique_ptr<PlotMesh> mesh(base.copy_pmesh(source, true));
  EXPECT_EQ(mesh->nnodes, source.nnodes);
  EXPECT_EQ(mesh->ncells, source.ncells);
  EXPECT_EQ(mesh->nsides, source.nsides);
  // The copy keeps a plain pointer to its source, so the source must outlive any use of it.
  EXPECT_EQ(mesh->source_mesh, &source);
  EXPECT_EQ(mesh->refdim, 2);
  for (int c = 1; c <= mesh->ncells; ++c) {
    EXPECT_EQ(mesh->refcell[c], c);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(mesh->nodix(c, k), source.nodix(c, k));
      EXPECT_EQ(mesh->nabor(c, k), source.nabor(c, k));
      EXPECT_EQ(mesh->sidix(c, k), source.sidix(c, k));
    }
  }
  for (int n = 1; n <= mesh->nnodes; ++n) {
    EXPECT_EQ(mesh->refpos[n].x, source.pos[n].x);
    EXPECT_EQ(mesh->refpos[n].y, source.pos[n].y);
  }
  EXPECT_EQ(mesh->sbdid[1], 9);
  EXPECT_EQ(mesh->sidekind[1], EntityKind::Edge);
  // ccorners holds a source cell number and pcorners the matching copied one. In a full copy the
  // numbers agree, so 5 stays 5, and an entry left unset stays 0.
  EXPECT_EQ(base.pcorners[1], 5);
  EXPECT_EQ(base.pcorners[2], 0);
  EXPECT_EQ(mesh->check_mesh("COPY", 0x01 | 0x02 | 0x10, 0), "");
}

TEST(PlotBaseCopy, AMarkedStripIsCutFromItsNeighbours) {
  TestMesh source(nullptr);
  square(source, 2);  // cells 1-4 in the lower row, 5-8 in the upper
  PlotBase base(nullptr, 1);
  for (int c : {3, 4, 5}) base.cellmark.set(c);
  // With every node and side marked, the cell marks and the retired node alone limit the copy.
  // Nodes that no copied cell uses are still kept: 9 nodes less the retired one gives 8.
  for (int n = 1; n <= source.nnodes; ++n) base.nodemark.set(n);
  for (int s = 1; s <= source.nsides; ++s) base.sidemark.set(s);
  base.ccorners[1] = 4;
  base.ccorners[2] = 1;  // not marked
  source.nodeflags[9] &= static_cast<uint8_t>(~NodeFlag::LIVE);  // a retired node
  std::unique_ptr<PlotMesh> mesh(base.copy_pmesh(source, false));
  ASSERT_EQ(mesh->ncells, 3);
  EXPECT_EQ(mesh->nnodes, source.nnodes - 1);
  EXPECT_EQ(mesh->refcell[1], 3);
  EXPECT_EQ(mesh->refcell[3], 5);
  // Source cell 4 is the second marked cell, so its corner becomes 2. Cell 1 was not copied, so
  // its corner becomes 0.
  EXPECT_EQ(base.pcorners[1], 2);
  EXPECT_EQ(base.pcorners[2], 0);
  for (int c = 1; c <= 3; ++c) {
    const int from = mesh->refcell[c];
    for (int k = 1; k <= 3; ++k) {
      const int n = source.nabor(from, k);
      // Copied cells are numbered in ascending source order: 3, 4 and 5 become 1, 2 and 3. A link
      // to any other cell becomes 0, which turns the cut into an outer boundary.
      const int expected = n == 3 ? 1 : n == 4 ? 2 : n == 5 ? 3 : 0;
      EXPECT_EQ(mesh->nabor(c, k), expected) << c << " " << k;
    }
  }
  // Every kept side names copied cells only; the side of an uncopied pair has no cells.
  for (int s = 1; s <= mesh->nsides; ++s) {
    // Copied cells run from 1 to 3, so a larger value would be a source number carried over
    // unmapped.
    EXPECT_LE(mesh->sidecells(s, 1), 3);
    EXPECT_LE(mesh->sidecells(s, 2), 3);
  }
  for (int c = 1; c <= 3; ++c)
    for (int k = 1; k <= 3; ++k) {
      // Checks the link in both directions: the side a cell names must name that cell in one of
      // its two places.
      const int s = mesh->sidix(c, k);
      ASSERT_GT(s, 0);
      EXPECT_TRUE(mesh->sidecells(s, 1) == c || mesh->sidecells(s, 2) == c);
    }
}

TEST(PlotBaseCopy, OneDimensionalImageLinksAreMapped) {
  TestMesh source(nullptr);
  source.set_dim_order(1, 1, 1);
  for (int i = 0; i <= 3; ++i) source.new_node(DPoint3{double(i), 0, 0}, 0);
  for (int i = 1; i <= 3; ++i) source.make_segment(i, i + 1, 1);
  source.resolve_nabors1();
  // A negative link marks an image, and its size is the cell number. Only the size is mapped: with
  // cell 2 left out, source cell 3 becomes copy 2, so -3 turns into -2, while -1 stays as it is.
  source.nabor(1, 2) = -3;  // a periodic link from the left end to the right end
  source.nabor(3, 1) = -1;
  PlotBase base(nullptr, 1);
  for (int c : {1, 3}) base.cellmark.set(c);
  for (int n = 1; n <= 4; ++n) base.nodemark.set(n);
  std::unique_ptr<PlotMesh> mesh(base.copy_pmesh(source, false));
  ASSERT_EQ(mesh->ncells, 2);
  EXPECT_EQ(mesh->nabor(1, 2), -2);
  EXPECT_EQ(mesh->nabor(2, 1), -1);
}

TEST(PlotBaseCopy, LegsOfATetrahedralMeshAreRemapped) {
  TestMesh source(nullptr);
  fill_kuhn_cube(source, 1);
  source.resolve_nabors3(0);
  source.build_side_lists(false);
  source.build_leg_lists(false);
  source.lbdid[2] = 6;
  PlotBase base(nullptr, 1);
  std::unique_ptr<PlotMesh> mesh(base.copy_pmesh(source, true));
  EXPECT_EQ(mesh->nlegs, source.nlegs);
  EXPECT_EQ(mesh->lbdid[2], 6);
  // A full copy keeps the numbering, so the leg numbers can be compared directly, six to each
  // tetrahedron.
  for (int c = 1; c <= mesh->ncells; ++c)
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(mesh->legix(c, l), source.legix(c, l));
  for (int l = 1; l <= mesh->nlegs; ++l) EXPECT_EQ(mesh->legcells[l].length, source.legcells[l].length);
  EXPECT_EQ(mesh->check_mesh("COPY", 0x01 | 0x04 | 0x10, 0), "");
}

}  // namespace

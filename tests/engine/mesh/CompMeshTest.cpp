// Tests of the computational mesh's own services: the basis switch, the structure copy with
// its check, the size report, the modification list, the merges that keep a boundary node and
// the element loaders of element arrays.
#include <gtest/gtest.h>

#include <string>

#include "eval/CellElement.h"
#include "job/Config.h"
#include "support/CompMeshFixtures.h"
#include "support/LogCapture.h"

namespace {

// An order of 0 takes the configured default, which is set to 3 before the loop because the first
// case depends on it. A geometric order of 0 or -1 follows the basis order but stops at 2: order 1
// gives 1, order 2 gives 2 and order 3 gives 2. An explicit 1 is kept even under order 3.
TEST(CompMeshTest, BasisOrdersAndTheirDefaults) {
  struct Case {
    int order, geometric, want_order, want_geometric;
  } cases[] = {{0, 0, 3, 2}, {1, 0, 1, 1}, {2, -1, 2, 2}, {3, 0, 3, 2}, {3, 1, 3, 1}};
  config().default_order = 3;
  for (const Case& c : cases) {
    PDEData pde;
    CompMesh m(&pde);
    m.set_basis(2, c.order, c.geometric);
    EXPECT_EQ(m.order, c.want_order);
    EXPECT_EQ(m.gorder, c.want_geometric);
    EXPECT_EQ((*m.elements)[1].sbasis, m.basis);
  }
  PDEData pde;
  CompMesh m(&pde);
  EXPECT_EQ(m.elements->count, 4);
  EXPECT_EQ(m.cofstep, 16384);
  EXPECT_EQ(m.imaging, 1);
  // The two trailing zeros switch off keepscale and imaging; without them imaging starts at 1.
  CompMesh plain(&pde, 0, 0);
  EXPECT_EQ(plain.keepscale, 0);
  EXPECT_EQ(plain.imaging, 0);
}

TEST(CompMeshTest, CopyMeshTakesTheStructureButNotTheCoefficients) {
  NumberedSquare s(2, 2);
  s.mesh.measure[3] = 0.75;
  PDEData pde;
  CompMesh copy(&pde);
  LogCapture log(true);
  EXPECT_EQ(copy.copy_mesh(s.mesh, 0x3f), "");
  EXPECT_EQ(copy.ncells, s.mesh.ncells);
  EXPECT_EQ(copy.nsides, s.mesh.nsides);
  EXPECT_EQ(copy.measure[3], 0.75);
  EXPECT_EQ(copy.sideimage.length, s.mesh.nsides);
  EXPECT_EQ(copy.meshdof, 0);
  EXPECT_EQ(copy.nodecoflist.length, 0);
}

TEST(CompMeshTest, SizesLineAndModificationList) {
  NumberedSquare s(1, 1);
  LogCapture log(true);
  s.mesh.print_sizes("T");
  s.mesh.push_modlist(1, 2, 3, 4);
  s.mesh.push_modlist(5, 6, 7, 8);
  s.mesh.print_modlist();
  int c = 0, d = 0, a = 0, b = 0;
  // Both calls take an entry off the list, the last one first. next_modlist returns 2, the number
  // of the entry it took, and yields 5 + 6 + 7 + 8 = 26; pop_modlist then yields the first entry,
  // and the emptied list answers 0.
  EXPECT_EQ(s.mesh.next_modlist(c, d, a, b), 2);
  EXPECT_EQ(c + d + a + b, 26);
  s.mesh.pop_modlist(c, d, a, b);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(s.mesh.next_modlist(c, d, a, b), 0);
  char sizes[400];
  // One square cut in two has 4 nodes, 2 cells and 5 sides, the fifth being the diagonal. The
  // limits are read from the mesh because they are capacities, not counts that follow from the
  // square.
  snprintf(sizes, sizeof sizes,
           "SIZES(T): NODES(4,%d) NCELLS(2,%d) POS(4) NODEFLAGS(4) NODEKIND(4) KINDEX(4) CELLFLAGS(2) CELLREG(2) \n"
           "      NODIX(2) NABOR(2) SIDIX(2) LEGIX(0)\n"
           "      sideimage(5) SCALE(4) CELLMAT(2) SPLITNODE(2) MEASURE(2) \n",
           s.mesh.nodelimit, s.mesh.celllimit);
  EXPECT_EQ(log.text(), std::string(sizes) + "\nMODLIST\nCELL 1 SIDE 2 NODES (3,4)\nCELL 5 SIDE 6 NODES (7,8)\n");
}

TEST(CompMeshTest, MergesKeepTheBoundaryNode) {
  NumberedSquare s(2, 1);
  CompMesh& m = s.mesh;
  m.nodekind[2] = m.nodekind[1] = EntityKind::Edge;
  LVector cells;
  EXPECT_EQ(m.merge_side_nodes(1, 2, m.common_cell(1, 2), m.last_common_cell(1, 2), cells), 0);
  EXPECT_TRUE(m.node_live(2));
  // The two cells on side 2-5 are looked up first, since the merge removes node 5 and the pair
  // can't be searched for afterwards.
  const int a = m.common_cell(2, 5), b = m.last_common_cell(2, 5);
  EXPECT_EQ(m.merge_side_nodes(5, 2, a, b, cells), 2);  // the roles swap
  cells.length = 0;
  EXPECT_TRUE(m.node_live(2));
  EXPECT_FALSE(m.node_live(5));
  EXPECT_EQ(m.ucofindex[m.nodecoflist[1][5]], 0);  // the dropped node's coefficient is killed
}

TEST(CompMeshTest, ElementArraysLoadCellsWithTheirValues) {
  NumberedSquare s(1, 2);
  // Ten times its own number in each coefficient lets the slice values show which coefficient was
  // loaded into which of the six places of a quadratic triangle.
  for (int c = 1; c <= s.mesh.meshdof; ++c) s.u[c] = 10 * c;
  CellElementArray array;
  s.mesh.load_element_pair(2, 1, array);
  ASSERT_EQ(array.count, 2);
  EXPECT_EQ(array[1].cell, 2);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(array[1].cslices[1][j], 10 * array[1].ecofix[j]);
  LVector cells;
  cells.push(1);
  // add_elements appends, so the count goes from 2 to 3. The two loaders below start the array
  // afresh: 3 becomes 1, then 1 becomes 2 rather than 3.
  s.mesh.add_elements(cells, array);
  EXPECT_EQ(array.count, 3);
  s.mesh.load_element1(1, array);
  EXPECT_EQ(array.count, 1);
  cells.push(2);
  s.mesh.load_elements(cells, array);
  EXPECT_EQ(array.count, 2);
  EXPECT_EQ(array[2].cell, 2);
}

}  // namespace

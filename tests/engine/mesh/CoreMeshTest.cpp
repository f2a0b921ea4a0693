// Tests of the mesh record: construction and dimension setting, growth, appending, finding,
// deleting, compaction with its maps, the summary, the link editors and their errors, the side
// and leg tables and the neighbour resolution on structured meshes with known counts.
#include "mesh/CoreMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "eval/CellElement.h"
#include "support/DialogRecord.h"
#include "support/LogCapture.h"
#include "support/MeshFixtures.h"

namespace {

// Returns the message of the RTException that f throws, an empty string if that exception carries
// no message, and "no error" if f returns normally. An expected error that never comes therefore
// shows up as a plain string mismatch. An exception of another type is not caught here and fails
// the test by itself.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const RTException& e) {
    return e.message() ? e.message() : "";
  }
  return "no error";
}

std::string summary_of(CoreMesh& m, const char* title) {
  LogCapture capture;
  m.mesh_summary(capture.file(), title);
  return capture.text();
}

// Counts by asking each slot, not from deadcells, because an expunged cell keeps its slot and
// stays inside 1..ncells until a compaction.
int live_cells(const CoreMesh& m) {
  int n = 0;
  for (int c = 1; c <= m.ncells; ++c) n += m.cell_live(c);
  return n;
}

TEST(CoreMeshTest, ConstructionAndDimensionOrder) {
  PDEData pde;
  TestMesh m(&pde);
  EXPECT_EQ(m.nodeinc, 16384);
  EXPECT_EQ(m.cellinc, 16384);
  EXPECT_EQ(m.trapping, 0);
  EXPECT_EQ(m.areatrap, 1);
  EXPECT_EQ(m.totalmeasure, 0);
  // The solution and geometry orders are separate: order 3 gives the ten-node basis, (3+1)(3+2)/2
  // = 10, while the third argument 0 gives geometry order 2 with (2+1)(2+2)/2 = 6 nodes. Order 2
  // geometry is what sets curved here; the next test gets curved 0 from order 1.
  m.set_dim_order(2, 3, 0);
  EXPECT_EQ(m.gorder, 2);
  EXPECT_STREQ(m.gbasis->name, "tri6");
  EXPECT_STREQ(m.basis->name, "tri10");
  EXPECT_STREQ(m.lbasis->name, "tri3");
  EXPECT_EQ(m.nvert, 3);
  EXPECT_EQ(m.nedges, 3);
  EXPECT_EQ(m.nodecell_limit, 81);
  EXPECT_EQ(m.ndof, 10);
  EXPECT_EQ(m.gndof, 6);
  EXPECT_EQ(m.curved, 1);
}

TEST(CoreMeshTest, BulgeFollowsCurvatureOrMovement) {
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 1);
  m.resolve_nabors3(0);
  m.build_leg_lists(false);
  // One cube cut into six tetrahedra has 12 cube edges, 6 face diagonals and 1 body diagonal, so
  // 19 legs. The leg lists have to exist before set_dim_order, because in 3D the bulge array gets
  // one entry per leg.
  ASSERT_EQ(m.nlegs, 19);
  m.set_dim_order(3, 1, 1);
  EXPECT_EQ(m.curved, 0);
  EXPECT_EQ(m.bulge.length, 0);
  // Movement alone is enough to allocate the bulges: the geometry order stays 1, yet the second
  // set_dim_order call gives 19 entries where the first gave none.
  m.moving = 1;
  m.set_dim_order(3, 1, 1);
  EXPECT_EQ(m.gorder, 1);
  EXPECT_EQ(m.bulge.length, 19);
  int a, b;
  m.leg_nodes(a, b, 1, 6);
  EXPECT_EQ(a, m.nodix(1, 4));
  EXPECT_EQ(b, m.nodix(1, 3));
  EXPECT_EQ(m.cell_size_ratio(1, 0.5), 0) << "no scales kept";
}

TEST(CoreMeshTest, GrowthByIncrements) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  for (int i = 1; i <= 16384; ++i) m.new_node({double(i), 0, 0}, 0);
  EXPECT_EQ(m.nodelimit, 16384);
  m.new_node({0, 0, 0}, 0);
  EXPECT_EQ(m.nodelimit, 32768);
  EXPECT_EQ(m.nodeinc, 16384);
  // A request for a total of 33 increments is met exactly, and only then does the increment become
  // 32768. The later request for one node more is rounded up to a multiple of the new increment:
  // 540673 becomes 17 * 32768 = 557056, which is 34 * 16384.
  m.more_nodes(0, 33 * 16384);
  EXPECT_EQ(m.nodelimit, 33 * 16384);
  EXPECT_EQ(m.nodeinc, 32768) << "past 32 increments the increment doubles";
  EXPECT_EQ(m.pos.limit(), 33 * 16384);
  EXPECT_EQ(m.nnodes, 16385);
  m.more_nodes(0, 33 * 16384 + 1);
  EXPECT_EQ(m.nodelimit, 34 * 16384);
}

// Appends move every entity array to the count, within the capacity and across a growth, and
// leave the limits the growth gave.
TEST(CoreMeshTest, AppendsKeepEveryArrayAtTheCount) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  // The switches for the optional arrays are set before the first append, since their lengths are
  // checked from entity 1 on along with those of the others.
  m.validsides = 1;
  m.keepscale = 1;
  m.keepimages = 1;
  for (int i = 1; i <= 16385; ++i) {
    m.new_node({double(i), 0, 0}, 0);
    m.new_cell(1);
    m.new_side(i, 0);
    // Only the counts where a length or limit could slip are checked: the first entity, the last
    // two that fit the first capacity of 16384, and the one that forces the growth to 32768.
    if (i != 1 && i != 16383 && i != 16384 && i != 16385) continue;
    SCOPED_TRACE(testing::Message() << "entities " << i);
    for (int length : {m.pos.length, m.nodeflags.length, m.nodekind.length, m.nbdid.length, m.nodecells.length,
                       m.nodescale.length, m.nodeimage.length, m.nodix.I, m.nabor.I, m.sidix.I, m.cellflags.length,
                       m.cellreg.length, m.cellmat.length, m.sidecells.I, m.sideflags.length, m.sidekind.length,
                       m.sbdid.length})
      EXPECT_EQ(length, i);
    const int limit = i <= 16384 ? 16384 : 32768;
    EXPECT_EQ(m.celllimit, limit);
    for (int capacity : {m.nodix.capacity(), m.nabor.capacity(), m.sidix.capacity(), m.cellflags.limit(),
                         m.cellreg.limit(), m.cellmat.limit(), m.pos.limit(), m.nbdid.limit(), m.nodescale.limit(),
                         m.sidecells.capacity(), m.sbdid.limit()})
      EXPECT_EQ(capacity, limit);
    EXPECT_EQ(m.nabor(i, 1), 0);
    EXPECT_EQ(m.sidecells(i, 1), i);
  }
}

TEST(CoreMeshTest, NewEntitiesClearExactlyTheirRows) {
  TestMesh m(nullptr);
  fill_square(m, 1);
  m.resolve_nabors2();
  m.build_side_lists(false);
  m.cellmat[2] = 5;
  // The 7s are marks left in row 2. Dropping cell 2 and compacting lowers the count to 1 without
  // ending the life of the slot, so the next new_cell gets number 2 again and has to clear the
  // marks itself.
  for (int k = 1; k <= 3; ++k) m.nabor(2, k) = m.sidix(2, k) = 7;
  m.expunge(2);
  m.mesh_compress(0, 0);
  ASSERT_EQ(m.ncells, 1);
  // Read beyond the current count on purpose: new_cell resets links, flags and region but leaves
  // the vertex row as it was, so a caller that forgets to fill the vertices would get those of the
  // removed cell.
  const int stale_vertex = m.nodix(2, 1);
  const int c = m.new_cell(3);
  ASSERT_EQ(c, 2);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(m.nabor(c, k), 0);
    EXPECT_EQ(m.sidix(c, k), 0);
  }
  EXPECT_EQ(m.cellflags[c], CellFlag::LIVE);
  EXPECT_EQ(m.cellreg[c], 3);
  EXPECT_EQ(m.nodix(c, 1), stale_vertex) << "the caller fills the vertices";
  const int s = m.new_side(2, 0);
  EXPECT_EQ(m.sidecells(s, 1), 2);
  EXPECT_EQ(m.sidekind[s], 0);
  EXPECT_EQ(m.sbdid[s], 0);
  EXPECT_EQ(m.sideflags[s], SideFlag::LIVE);
  // A node slot reused after a compaction starts empty.
  m.nodekind[4] = EntityKind::Edge;
  m.nodeflags[4] = 0;
  m.node_compress(0, 0);
  const int n = m.new_node({5, 5, 0}, 9);
  EXPECT_EQ(m.nodecells[n].length, 0);
  EXPECT_EQ(m.nodekind[n], EntityKind::Interior);
  EXPECT_EQ(m.nbdid[n], 9);
  EXPECT_EQ(m.nodeflags[n], NodeFlag::LIVE);
}

TEST(CoreMeshTest, NewLegListsOnlyPositiveCells) {
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 1);
  m.resolve_nabors3(0);
  m.build_leg_lists(true);
  // The first leg gets a negative second cell and the second leg gets the same cell twice. Both
  // end with a single entry, so a leg's list holds neither image links nor duplicates.
  const int a = m.new_leg(5, -3), b = m.new_leg(2, 2);
  EXPECT_EQ(m.legcells[a].length, 1);
  EXPECT_EQ(m.legcells[a][1], 5);
  EXPECT_EQ(m.legcells[b].length, 1);
  EXPECT_EQ(m.lrefnode[a], 0);
  EXPECT_EQ(m.legkind[a], 0);
  EXPECT_EQ(m.legflags[a], LegFlag::LIVE);
}

TEST(CoreMeshTest, MakeNode) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  EXPECT_EQ(m.make_node({1, 1, 0}, 0, 0.1), 1);
  m.new_node({2, 0, 0}, 0);
  m.new_node({1, 0, 0}, 0);
  // A power of two keeps 1 + h exact in a double, so the distance to node 3 is exactly h. With
  // tolerance h that is no match and node 4 is made; with 2h it is a match. Node 3 is then
  // returned although node 4 lies at the very point asked for: the first node in number order
  // within the tolerance wins, not the nearest.
  const double h = 1.0 / (1 << 20) / (1 << 20);  // 2^-40, exact
  EXPECT_EQ(m.make_node({1 + h, 0, 0}, 0, h), 4) << "the tolerance is strict";
  EXPECT_EQ(m.make_node({1 + h, 0, 0}, 0, 2 * h), 3);
  EXPECT_EQ(m.make_node({1 + h, 0, 0}, 2, 2 * h), 5) << "only nodes 1..count are scanned";
  m.delete_node(3);
  EXPECT_EQ(m.make_node({1, 0, 0}, 0, 0.5), 4) << "a dead node is never returned";
  // Reusing a boundary node takes more than closeness: 5.05 is within 0.1 of 5 in each call below,
  // but only the call with the same kind and the same identifier gets j back. A different kind or
  // identifier makes a new node at nearly the same place.
  const int j = m.make_joint_node({5, 5, 0}, 7, {0.1, 0.1, 0.1}, 0);
  EXPECT_EQ(m.nodekind[j], EntityKind::Joint);
  EXPECT_EQ(m.nbdid[j], 7);
  EXPECT_EQ(m.make_joint_node({5.05, 5, 0}, 7, {0.1, 0.1, 0.1}, 0), j);
  EXPECT_NE(m.make_edge_node({5.05, 5, 0}, 7, {0.1, 0.1, 0.1}, 0), j);
  EXPECT_NE(m.make_joint_node({5.05, 5, 0}, 8, {0.1, 0.1, 0.1}, 0), j);
}

TEST(CoreMeshTest, CompactionKeepsLinksAndMaps) {
  PDEData pde;
  // Both marks are raised so that the compaction can be seen to lower them; what they vouch for is
  // tied to the old cell and node numbers.
  pde.bc_tabulated = pde.active_mapped = 1;
  TestMesh m(&pde);
  fill_square(m, 4);  // 32 cells
  m.resolve_nabors2();
  m.build_side_lists(false);
  // An image link from cell 2 to cell 10 (across a boundary side of each).
  const int k2 = m.nabor_index(2, 0), k10 = m.nabor_index(10, 0);
  ASSERT_TRUE(k2 && k10);
  // A negative entry is an image link: its magnitude is the partner cell. Both slots held 0, a
  // boundary side, so no real neighbour is overwritten.
  m.nabor(2, k2) = -10;
  m.nabor(10, k10) = -2;
  // Cell 5's interior side with cell 6: the side's first cell is 5.
  const int k = m.nabor_index(5, 6);
  const int shared = m.sidix(5, k);
  ASSERT_EQ(m.sidecells(shared, 1), 5);
  const int corner_node = 1;  // used only by cells 1 and 2
  m.expunge(5);
  // Deleting the dead cell 5 again raises deadcells to 2 although one cell is gone. The compaction
  // must therefore go by the live flags and not by this counter: cells 1, 2 and 5 are removed, and
  // 32 - 3 = 29 remain.
  m.delete_cell(5);
  EXPECT_EQ(m.deadcells, 2) << "each deletion counts";
  m.finder.built = 1;
  m.expunge(1);
  m.expunge(2);
  EXPECT_FALSE(m.node_live(corner_node)) << "a node left without cells is deleted";
  const int moved = m.mesh_compress(0, 0);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(m.ncells, 29);
  EXPECT_EQ(m.deadcells, 0);
  EXPECT_EQ(m.finder.built.load(), 0);
  EXPECT_EQ(pde.bc_tabulated, 0);
  EXPECT_EQ(pde.active_mapped, 0);
  // The map is indexed by old number and keeps the old length; 0 means removed. Survivors shift
  // down by the removed cells before them: 6 has three before it (1, 2, 5) and becomes 3, 9
  // becomes 6 and 10 becomes 7.
  EXPECT_EQ(m.cellremap.length, 32);
  EXPECT_EQ(m.cellremap[5], 0);
  EXPECT_EQ(m.cellremap[6], 3);
  EXPECT_EQ(m.cellremap[9], 6);
  EXPECT_EQ(m.noderemap[1], 0);
  EXPECT_EQ(m.nnodes, 24);
  // The image link of cell 10 (now 7) lost its partner; none points at a removed cell.
  EXPECT_EQ(m.nabor(7, k10), 0);
  for (int c = 1; c <= m.ncells; ++c)
    for (int j = 1; j <= 3; ++j) EXPECT_LE(std::abs(m.nabor(c, j)), m.ncells);
  // The side shared by 5 and 6 keeps 6 (now 3) as its first cell.
  const int s = m.sideremap[shared];
  ASSERT_GT(s, 0);
  EXPECT_EQ(m.sidecells(s, 1), 3);
  EXPECT_EQ(m.sidecells(s, 2), 0);
  EXPECT_EQ(m.leg_compress(0, 0), 0) << "no legs";
}

TEST(CoreMeshTest, ImageLinksKeepTheirSign) {
  TestMesh m(nullptr);
  fill_square(m, 4);
  m.resolve_nabors2();
  const int k2 = m.nabor_index(2, 0);
  // Only cell 5 goes, so cell 9 becomes 8 and the link -9 has to become -8. Using the entry
  // directly as an index into the map, or storing the mapped number without its sign, would turn
  // an image link into something else.
  m.nabor(2, k2) = -9;
  m.expunge(5);
  m.cell_compress(0, 0);
  EXPECT_EQ(m.nabor(2, k2), -8);
  EXPECT_EQ(m.cellremap[6], 5);
  EXPECT_EQ(m.cellflags[32], 0) << "slots past the count lose their LIVE bit";
}

TEST(CoreMeshTest, SummaryLines) {
  TestMesh m(nullptr);
  fill_square(m, 1);
  m.resolve_nabors2();
  m.build_side_lists(true);
  const std::string text = summary_of(m, "T");
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  char first[200];
  // The title line prints the address of the mesh, so the expected text has to be built at run
  // time from the same object.
  snprintf(first, sizeof first, " T  MESH_SUMMARY(%p)   gtri3(2d) validsides=1 validlegs=0 validsiderefs=1 validlegrefs=0",
           static_cast<void*>(&m));
  EXPECT_EQ(line, first);
  std::getline(in, line);
  EXPECT_EQ(line, " CELLS=2 NODES=4 SIDES=5 LEGS=0");
  const char* labels[] = {"NODIX(", "NABOR(", "CELLFLAGS(", "CELLREG(", "CELLMAT(", "SPLITNODE NVector2(",
                          "SIDIX(", "LEGIX(", "POS DPoint3Vector(", "NODEFLAGS(", "NODEKIND(", "NBDID(",
                          "NODECELLS LVector2(", "SIDECELLS(", "SIDEFLAGS(", "SIDEKIND(", "SBDID(",
                          "LEGCELLS LVector2(", "LEGFLAGS(", "LEGKIND(", "LBDID(", "SREFNODE(", "LREFNODE(",
                          "BULGE DPoint3Vector("};
  // The lines must come in this order, each with its label at the start, and the getline after the
  // loop checks that none follows. An array added to the summary needs its label here at the right
  // place.
  for (const char* label : labels) {
    ASSERT_TRUE(std::getline(in, line)) << label;
    EXPECT_EQ(line.rfind(label, 0), 0u) << line;
  }
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_NE(text.find("NODIX(I 2,J 3,"), std::string::npos);
  EXPECT_NE(text.find("CELLFLAGS(2,16384,"), std::string::npos);
}

TEST(CoreMeshTest, LinkErrors) {
  TestMesh m(nullptr);
  fill_square(m, 1);
  m.resolve_nabors2();
  LogCapture log(true);
  EXPECT_EQ(error_of([&] { m.new_nodecell(99, 3); }), "Error: BAD NODECELL\n");
  // rfind with start 0 can match only at the beginning, so a result of 0 means "starts with". The
  // log line naming the node and cell is written even though the call ends in an exception.
  EXPECT_EQ(log.text().rfind("NEW_NODECELL NODE 99 CELL 3\n", 0), 0u);
  m.new_nodecell(1, 0);
  m.new_nodecell(1, 1);
  EXPECT_EQ(m.nodecells[1].length, 2) << "cell 0 and a listed cell change nothing";
  EXPECT_EQ(error_of([&] { m.add_legcell(99, 1); }), "Error: BAD LEGCELL\n");
  EXPECT_NE(log.text().find("\nADD_LEGCELL LEG 99 CELL 1\n"), std::string::npos);
  const int k = m.nabor_index(1, 2);
  // Cell 1 has no neighbour 7, so there is nothing to replace and the call throws. The row it logs
  // must be the unchanged one, which is why the expected text is built from the entries after the
  // failure.
  EXPECT_EQ(error_of([&] { m.patch_nabor(1, 7, 8); }), "Error: BAD NEIGHBOR PATCH\n");
  std::string row = std::to_string(m.nabor(1, 1)) + "," + std::to_string(m.nabor(1, 2)) + "," +
                    std::to_string(m.nabor(1, 3));
  EXPECT_NE(log.text().find("FIX_NABOR cell 1  from 7 to 8 was(" + row + ")\n"), std::string::npos);
  m.nabor(1, k) = -2;
  // Signs are handled on both sides: cell -1 edits row 1, and the search for 2 finds the entry -2
  // by magnitude. The new number 5 takes over the sign of the entry it replaces.
  m.replace_nabor(-1, 2, 5);
  EXPECT_EQ(m.nabor(1, k), -5) << "an image link stays an image link";
  // A node list that lacks a moved cell is an internal error.
  m.nodecells[m.nodix(2, 1)].remove_ordered(2);
  // Removing cell 1 is what makes cell 2 move to slot 1. The compaction then has to rename 2 to 1
  // in the lists of its nodes, and one of those lists no longer has the 2.
  m.expunge(1);
  EXPECT_EQ(error_of([&] { m.cell_compress(0, 0); }), "Error: Bad Nodecell Patch\n");
}

TEST(CoreMeshTest, SideLinksAndMasks) {
  TestMesh m(nullptr);
  fill_square(m, 1);
  m.build_side_lists(false);
  const int s = m.new_side(3, 4);
  // Replacing the first cell by 0 moves the second one up, so (3,4) becomes (4,0) and not (0,4).
  // Code that counts boundary sides by testing the second cell for 0 relies on this. Side 0 is
  // accepted and reported as no change.
  EXPECT_EQ(m.fix_sidecell(s, 3, 0), 1);
  EXPECT_EQ(m.sidecells(s, 1), 4);
  EXPECT_EQ(m.sidecells(s, 2), 0);
  EXPECT_EQ(m.fix_sidecell(0, 3, 0), 0);
  // The bits fall into groups: 0x01 to 0x08 for vertices 1 to 4, 0x10 to 0x80 for sides 1 to 4,
  // and from 0x100 on for legs. Side 3 of a triangle joins vertices 1 and 2, hence 0x03 | 0x40.
  // Face 4 of a tetrahedron holds vertices 1 to 3 and three legs, and leg 6 joins vertices 3 and
  // 4, hence 0x2000 | 0x0c.
  struct Case {
    int dim, k, side, leg;
  } cases[] = {{1, 1, 0x02 | 0x10, 0}, {1, 2, 0x01 | 0x20, 0}, {2, 1, 0x06 | 0x10, 0},
               {2, 3, 0x03 | 0x40, 0}, {3, 4, 0x07 | 0x80 | 0x100 | 0x200 | 0x400, 0x2000 | 0x0c}};
  for (const Case& c : cases) {
    m.dim = c.dim;
    EXPECT_EQ(m.side_mask(c.k), c.side) << c.dim << " " << c.k;
    if (c.dim == 3) {
      EXPECT_EQ(m.leg_mask(6), c.leg);
    }
  }
  m.dim = 0;
  EXPECT_EQ(m.side_mask(1), 0);
}

TEST(CoreMeshTest, SquareFixtures) {
  for (int n : {1, 2, 4, 8}) {
    TestMesh m(nullptr);
    fill_square(m, n);
    EXPECT_EQ(m.totalmeasure, 1.0) << n;
    EXPECT_EQ(m.resolve_nabors2(), 4 * n) << n;
    m.build_side_lists(true);
    // The 2n^2 triangles have 6n^2 sides in all, where interior ones count twice and the 4n
    // boundary ones once. Adding 4n and halving gives 3n^2 + 2n, so 16 for n = 2.
    EXPECT_EQ(m.nsides, 3 * n * n + 2 * n) << n;
    int boundary = 0;
    for (int s = 1; s <= m.nsides; ++s) boundary += m.sidecells(s, 2) == 0;
    EXPECT_EQ(boundary, 4 * n);
    for (int c = 1; c <= m.ncells; ++c)
      for (int k = 1; k <= 3; ++k) {
        int a, b;
        // The two lookups differ in direction: side_of_nodes finds a side only in the cell's own
        // order of its end nodes, while side_of_pair takes them either way. A neighbour sees the
        // shared side reversed, so the choice matters when crossing it.
        m.side_nodes2(a, b, c, k);
        EXPECT_EQ(m.side_of_nodes(c, a, b), k);
        EXPECT_EQ(m.side_of_nodes(c, b, a), 0);
        EXPECT_EQ(m.side_of_pair(c, b, a), k);
        const int e = m.nabor(c, k);
        if (e > 0) {
          EXPECT_EQ(m.sidix(e, m.nabor_index(e, c)), m.sidix(c, k));
        }
      }
    // The reference node of a boundary side is its first node in the side table.
    EXPECT_EQ(m.srefnode[m.sidix(1, 1)], m.nodix(1, 2));
  }
}

TEST(CoreMeshTest, KuhnCubeFixtures) {
  for (int n : {1, 2, 3}) {
    TestMesh m(nullptr);
    fill_kuhn_cube(m, n);
    m.resolve_nabors3(0);
    m.build_side_lists(false);
    m.build_leg_lists(true);
    EXPECT_EQ(m.ncells, 6 * n * n * n);
    // Each of the 6n^3 tetrahedra has four faces, and the six cube faces carry 2n^2 triangles
    // each. So (24n^3 + 12n^2) / 2 = 12n^3 + 6n^2 sides, which is 18 for n = 1.
    EXPECT_EQ(m.nsides, 12 * n * n * n + 6 * n * n) << n;
    int single = 0;
    for (int s = 1; s <= m.nsides; ++s) single += m.sidecells(s, 2) == 0;
    EXPECT_EQ(single, 12 * n * n) << n;
    EXPECT_EQ(m.nlegs, 7 * n * n * n + 9 * n * n + 3 * n) << n;
    double volume = 0;
    for (int c = 1; c <= m.ncells; ++c) {
      EXPECT_GT(m.tet_measure(c), 0);
      volume += m.tet_measure(c);
    }
    EXPECT_NEAR(volume, 1.0, 1e-13);
    EXPECT_NEAR(m.totalmeasure, 1.0, 1e-13);
    int a, b;
    m.leg_endpoints(a, b, 1);
    EXPECT_EQ(m.lrefnode[1], m.nodix(1, 2));
    EXPECT_EQ(m.tet_measure(1), 1.0 / (6 * n * n * n));
    const int nc = m.ncells, ns = m.nsides, nl = m.nlegs;
    // Given the present counts, pruning has nothing beyond them to retire, so all cells stay live
    // and the three dead counters stay 0.
    m.prune_mesh(nc, ns, nl);
    EXPECT_EQ(live_cells(m), nc);
    EXPECT_EQ(m.deadcells + m.deadsides + m.deadlegs, 0);
  }
}

TEST(CoreMeshTest, ImageLinkGivesTwoSideRecords) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  for (DPoint3 p : {DPoint3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}}) m.new_node(p, 0);
  m.make_triangle(1, 2, 3, 1);
  m.make_triangle(5, 6, 4, 1);  // a separate triangle across an image boundary
  // The pair is linked in both rows, but an image link does not merge the sides: each triangle
  // keeps its own three records, 6 in all, where a true shared side would leave 5.
  m.nabor(1, 1) = -2;
  m.nabor(2, 1) = -1;
  m.build_side_lists(false);
  EXPECT_EQ(m.nsides, 6);
  EXPECT_NE(m.sidix(1, 1), m.sidix(2, 1));
}

TEST(CoreMeshTest, ResolveDropsDegenerateTriangles) {
  TestMesh m(nullptr);
  fill_square(m, 2);
  // Node 4 is used twice, so the triangle has no area. The resolution both removes it and
  // compacts, which brings the count back to 8 and takes cell 9 out of the list of node 4; the
  // result 8 is the 4n open sides of the square.
  const int bad = m.make_triangle(4, 4, 9, 2);
  EXPECT_EQ(bad, 9);
  EXPECT_EQ(m.resolve_nabors2(), 8);
  EXPECT_EQ(m.ncells, 8);
  EXPECT_EQ(m.nodecells[4].find(9), 0);
  // An inverted triangle on a shared side is not linked.
  TestMesh t(nullptr);
  t.set_dim_order(2, 1, 1);
  for (DPoint3 p : {DPoint3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}) t.new_node(p, 0);
  t.make_triangle(1, 2, 3, 1);
  // Listed as 2, 3, 4 this triangle is clockwise, and it runs the shared side from 2 to 3 just as
  // the first one does. Neighbours must run it in opposite directions, so all 3 + 3 sides stay
  // open; as 3, 2, 4 it would link and leave 4.
  t.make_triangle(2, 3, 4, 1);
  EXPECT_EQ(t.resolve_nabors2(), 6);
}

TEST(CoreMeshTest, OrderNodecells) {
  TestMesh m(nullptr);
  fill_square(m, 2);
  m.resolve_nabors2();
  // Interior node 5: a closed ring, the result is the start cell.
  std::reverse(m.nodecells[5].begin(), m.nodecells[5].end());
  const int r = m.order_nodecells(5);
  const LVector& ring = m.nodecells[5];
  ASSERT_EQ(ring.length, 6);
  EXPECT_EQ(r, ring[1]);
  // The index i % 6 + 1 wraps from 6 to 1, so the last cell is also checked against the first and
  // the ring is truly closed.
  for (int i = 1; i <= 6; ++i) EXPECT_GT(m.nabor_index(ring[i], ring[i % 6 + 1]), 0) << i;
  // Boundary node 2: ordered from one boundary side to the other.
  EXPECT_EQ(m.order_nodecells(2), 0);
  const LVector& fan = m.nodecells[2];
  for (int i = 1; i < fan.length; ++i) EXPECT_GT(m.nabor_index(fan[i], fan[i + 1]), 0);
  // Two cuts split node 5's ring into two fans: no walk places every cell.
  const int a = ring[1], b = ring[2], c = ring[4], d = ring[5];
  m.nabor(a, m.nabor_index(a, b)) = 0;
  m.nabor(b, m.nabor_index(b, a)) = 0;
  m.nabor(c, m.nabor_index(c, d)) = 0;
  m.nabor(d, m.nabor_index(d, c)) = 0;
  std::vector<int> before(m.nodecells[5].begin(), m.nodecells[5].end());
  EXPECT_EQ(m.order_nodecells(5), -1);
  EXPECT_EQ(std::vector<int>(m.nodecells[5].begin(), m.nodecells[5].end()), before);
}

// Neighbour rows after a local change must equal what a resolution from scratch gives.
void expect_relinked(TestMesh& m) {
  // Compacting first takes the retired cells out, so both passes walk the same live cells under
  // the same numbers. The rows are copied before resolve_nabors2 because it writes its result into
  // the same table.
  m.mesh_compress(0, 0);
  std::vector<int> kept;
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k) kept.push_back(m.nabor(c, k));
  for (int n = 1; n <= m.nnodes; ++n)
    for (int t = 1; t <= m.nodecells[n].length; ++t) {
      const int c = m.nodecells[n][t];
      ASSERT_TRUE(m.cell_live(c));
      EXPECT_GT(m.vertex_index(c, n), 0);
    }
  m.resolve_nabors2();
  std::vector<int> fresh;
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k) fresh.push_back(m.nabor(c, k));
  EXPECT_EQ(kept, fresh);
}

TEST(CoreMeshTest, CollapseSide) {
  TestMesh m(nullptr);
  fill_square(m, 2);
  m.resolve_nabors2();
  LVector cells, common;
  m.common_cells(common, 5, 6);
  ASSERT_EQ(common.length, 2);
  // Node 5 has six cells and the boundary node 6 has three, two of them shared. The shared two
  // collapse, so node 5 ends with 6 + 3 - 2 - 2 = 5 cells and the mesh with 8 - 2 = 6.
  m.collapse_side(5, 6, common[1], common[2], cells);
  EXPECT_FALSE(m.node_live(6));
  EXPECT_EQ(live_cells(m), 6);
  EXPECT_EQ(m.nodecells[5].length, 5);
  expect_relinked(m);
}

TEST(CoreMeshTest, MergeNodesRetiresTheCommonCells) {
  TestMesh m(nullptr);
  fill_square(m, 2);
  m.resolve_nabors2();
  LVector cells, common;
  // Unlike collapse_side, which is handed the two shared cells, merge_nodes finds them itself and
  // returns them in common. The result is the surviving node, and the cells in common are already
  // dead on return.
  EXPECT_EQ(m.merge_nodes(5, 6, cells, common), 5);
  EXPECT_EQ(common.length, 2);
  for (int i = 1; i <= common.length; ++i) EXPECT_FALSE(m.cell_live(common[i]));
  EXPECT_FALSE(m.node_live(6));
  EXPECT_EQ(live_cells(m), 6);
  expect_relinked(m);
}

TEST(CoreMeshTest, ImagePairs) {
  TestMesh m(nullptr);
  fill_square(m, 1);
  EXPECT_EQ(m.is_image_pair(1, 2), 0);
  m.set_image_pair(1, 2);
  EXPECT_EQ(m.keepimages, 1);
  EXPECT_EQ(m.is_image_pair(1, 2), 1);
  EXPECT_EQ(m.is_image_pair(2, 1), 1);
  EXPECT_EQ(m.is_image_pair(1, 3), 0);
  // Once image pairs are kept, a later node must still extend the image array and start with 0, no
  // partner.
  const int n = m.new_node({3, 3, 0}, 0);
  EXPECT_EQ(m.nodeimage[n], 0);
}

TEST(CoreMeshTest, OneDimensionalNeighbours) {
  TestMesh m(nullptr);
  m.set_dim_order(1, 1, 1);
  for (int i = 0; i < 4; ++i) m.new_node({double(i), 0, 0}, 0);
  m.make_segment(1, 2, 1);
  m.make_segment(2, 3, 1);
  m.make_segment(3, 4, 1);
  m.resolve_nabors1();
  // As in higher dimensions, a neighbour is stored at the vertex opposite the shared one: cells 1
  // and 2 meet at node 2, the second vertex of cell 1, so cell 2 stands in slot 1 of cell 1. Slot
  // 2 lies across node 1, the end of the line, and is 0.
  EXPECT_EQ(m.nabor(1, 1), 2);
  EXPECT_EQ(m.nabor(2, 2), 1);
  EXPECT_EQ(m.nabor(2, 1), 3);
  EXPECT_EQ(m.nabor(1, 2), 0);
  m.nodix(2, 1) = 2;
  m.nodix(2, 2) = 2;  // both cells have node 2 second now
  m.nodix(1, 2) = 2;
  m.nodix(2, 1) = 3;
  LogCapture log(true);
  // After the edits cell 1 is (1,2) and cell 2 is (3,2). Segments that meet must have the shared
  // node second in one and first in the other, so this pair cannot be linked; the log names both
  // cells before the exception.
  EXPECT_EQ(error_of([&] { m.resolve_nabors1(); }), "Error: Bad 1D Nabors\n");
  const std::string text = log.text();
  EXPECT_EQ(text.rfind("Bad 1D Nabors (1,2)\n BAD 1D NABORS 1D GRID REPORT(", 0), 0u) << text;
}

TEST(CoreMeshTest, ThreeDimensionalNeighbourFailures) {
  PDEData pde;
  TestMesh m(&pde);
  m.set_dim_order(3, 1, 1);
  for (DPoint3 p : {DPoint3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0.2, 0.2, 1}})
    m.new_node(p, 0);
  m.make_tet(1, 2, 3, 4, 1);
  // The shared face is listed as 1, 3, 2 here and as 1, 2, 3 in the first cell. This opposite
  // winding is what lets the two be neighbours, with nodes 4 and 5 on either side of it.
  m.make_tet(1, 3, 2, 5, 1);
  m.resolve_nabors3(0);
  EXPECT_EQ(m.nabor(1, 4), 2);
  EXPECT_EQ(m.nabor(2, m.face_of_nodes_either(2, 1, 2, 3)), 1);
  // A third cell on face (1,2,3): interactive runs are asked and go on; quiet runs stop.
  m.make_tet(1, 2, 3, 6, 1);
  paused_texts().clear();
  LogCapture log(true);
  m.naborize3_node(1);
  ASSERT_FALSE(paused_texts().empty());
  EXPECT_EQ(paused_texts()[0], "Too Many Neighbors for (1,2,3)");
  EXPECT_NE(log.text().find("Too Many Neighbors for (1,2,3)\n"), std::string::npos);
  pde.quiet = true;
  // In a quiet run the question itself becomes the exception's text, so it lacks the "Error: "
  // prefix and the newline that the other failures carry.
  EXPECT_EQ(error_of([&] { m.naborize3_cell(1, m.worklist2); }), "Too Many Neighbors for (1,2,3)");
  // Two cells on one face with the same orientation cannot be neighbours.
  TestMesh t(nullptr);
  t.set_dim_order(3, 1, 1);
  for (DPoint3 p : {DPoint3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1, 0.1, 2}}) t.new_node(p, 0);
  t.make_tet(1, 2, 3, 4, 1);
  t.make_tet(1, 2, 3, 5, 1);
  EXPECT_EQ(error_of([&] { t.resolve_nabors3(0); }), "Error: Neighbor Failure\n");
}

// The tables of every cell: neighbour rows, the cells of each side and of each leg.
struct Tables {
  std::vector<int> nabors;
  // Sides and legs are compared by the cells they join and not by their own numbers, because a
  // rebuild may number them differently. Cell numbers do have to agree, as the entries follow cell
  // order. A boundary side contributes a set that contains 0.
  std::vector<std::set<int>> side_cells, leg_cells;
  bool operator==(const Tables&) const = default;
};

Tables tables_of(const TestMesh& m, bool legs) {
  Tables t;
  for (int c = 1; c <= m.ncells; ++c) {
    EXPECT_TRUE(m.cell_live(c));
    for (int k = 1; k <= m.nvert; ++k) {
      t.nabors.push_back(m.nabor(c, k));
      const int s = m.sidix(c, k);
      t.side_cells.push_back({m.sidecells(s, 1), m.sidecells(s, 2)});
    }
    if (legs)
      for (int l = 1; l <= 6; ++l) {
        const LVector& list = m.legcells[m.legix(c, l)];
        t.leg_cells.emplace_back(list.begin(), list.end());
      }
  }
  return t;
}

// Random expunges and a compaction leave the same tables a rebuild from scratch gives.
void expect_tables_agree(TestMesh& m, bool legs) {
  const Tables kept = tables_of(m, legs);
  const int nsides = m.nsides, nlegs = m.nlegs, nnodes = m.nnodes;
  for (int n = 1; n <= m.nnodes; ++n) {
    std::set<int> listed(m.nodecells[n].begin(), m.nodecells[n].end());
    EXPECT_FALSE(listed.empty()) << "node " << n;
    for (int c : listed) EXPECT_GT(m.vertex_index(c, n), 0);
  }
  if (m.dim == 2)
    m.resolve_nabors2();
  else {
    // Emptying the table first ensures that the 3D rows compared below come from this resolution
    // and not from links that were already there.
    m.nabor.Fill(0);
    m.resolve_nabors3(0);
  }
  m.build_side_lists(false);
  if (legs) m.build_leg_lists(false);
  EXPECT_EQ(m.nsides, nsides);
  EXPECT_EQ(m.nlegs, nlegs);
  EXPECT_EQ(m.nnodes, nnodes);
  const Tables fresh = tables_of(m, legs);
  EXPECT_EQ(kept.nabors, fresh.nabors);
  EXPECT_EQ(kept.side_cells, fresh.side_cells);
  EXPECT_EQ(kept.leg_cells, fresh.leg_cells);
}

TEST(CoreMeshTest, CompactionAgreesWithRebuild) {
  for (int dim : {2, 3}) {
    // A fixed seed gives the same removals on every run and platform, since the output of mt19937
    // is fixed by the standard; a failure can be repeated.
    std::mt19937 random(1234 + dim);
    TestMesh m(nullptr);
    if (dim == 2) {
      fill_square(m, 8);
      m.resolve_nabors2();
    } else {
      fill_kuhn_cube(m, 3);
      m.resolve_nabors3(0);
      m.build_leg_lists(false);
    }
    m.build_side_lists(false);
    const int cells = m.ncells;
    // Expunging leaves the numbering alone until the compaction, so the loop can go through the
    // original numbers while cells disappear.
    for (int c = 1; c <= cells; ++c)
      if (random() % 4 == 0) m.expunge(c);
    m.mesh_compress(0, 0);
    EXPECT_LT(m.ncells, cells);
    expect_tables_agree(m, dim == 3);
  }
}

}  // namespace

namespace {

TEST(CoreMeshGeometryTest, CellMeasureAndCurvedPoint) {
  TestMesh m(nullptr);
  fill_square(m, 2);
  m.resolve_nabors2();
  m.build_side_lists(false);
  CellElement e;
  // Each of the eight triangles is half of a 0.5 by 0.5 square, so 0.125. The call also fills the
  // element with the cell number and its nodes.
  EXPECT_EQ(m.cell_area(1, e), 0.125);
  EXPECT_EQ(e.cell, 1);
  EXPECT_EQ(e.enodix[2], m.nodix(1, 2));
  m.set_dim_order(2, 2, 2);
  // In 2D the bulges go by side, not by leg, so the side lists must be built before the order is
  // raised.
  ASSERT_EQ(m.bulge.length, m.nsides);
  const int s = m.sidix(1, 3);  // side 3 joins vertices 1 and 2
  m.bulge[s] = {0, -0.25, 0};
  m.cellflags[1] |= CellFlag::WARPED;
  m.load_element(e, 1);
  e.point.lambda[1] = e.point.lambda[2] = 0.5;
  e.point.lambda[3] = 0;
  const DPoint3 p = m.cell_point(1, e);
  const DPoint3 &a = m.pos[m.nodix(1, 1)], &b = m.pos[m.nodix(1, 2)];
  EXPECT_EQ(p.x, 0.5 * (a.x + b.x));
  EXPECT_EQ(p.y, 0.5 * (a.y + b.y) - 0.25) << "the midpoint moves by the whole bulge";
  // Out-of-range cells give nothing instead of reading past the rows.
  EXPECT_EQ(m.vertex_index(99, 1), 0);
  EXPECT_EQ(m.side_of_pair(-3, 1, 2), 0);
}

TEST(CoreMeshGeometryTest, CopyStructureAndHistories) {
  PDEData pde;
  pde.history = 1;
  TestMesh m(&pde), empty(&pde), copy(&pde);
  copy.copy_structure(empty);
  EXPECT_EQ(copy.ncells, 0);
  copy.mesh_compress(0, 0);
  fill_square(m, 2);
  // History keeping is switched on only after the mesh was filled. The two growth calls ask for no
  // extra room and come before the compaction, which is the step that records old numbers.
  m.keephistory = 1;
  m.more_cells(0, 0);
  m.more_nodes(0, 0);
  m.resolve_nabors2();
  m.build_side_lists(true);
  copy.copy_structure(m);
  EXPECT_EQ(copy.ncells, 8);
  EXPECT_EQ(copy.nsides, m.nsides);
  for (int c = 1; c <= 8; ++c)
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(copy.nodix(c, k), m.nodix(c, k));
      EXPECT_EQ(copy.sidix(c, k), m.sidix(c, k));
    }
  EXPECT_EQ(copy.nodecells[5].length, 6);
  m.expunge(1);
  m.mesh_compress(0, 0);
  ASSERT_EQ(m.cell_history[1].length, 1);
  EXPECT_EQ(m.cell_history[1][1], 2) << "the moved cell remembers its old number";
  EXPECT_EQ(m.node_history[1].length, 0) << "node 1 kept a cell and did not move";
}

}  // namespace

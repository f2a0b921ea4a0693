// Tests of the consistency check: a table of corrupted small meshes, each giving exactly its
// first log line and returned text; the order of the tests; the duplicate-node tolerance; the
// tangle report in interactive and quiet runs; the timing lines of an empty mesh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "support/DialogRecord.h"
#include "support/LogCapture.h"
#include "support/MeshFixtures.h"

namespace {

// Text without a newline comes back whole, because find then gives npos and substr stops at the
// end of the string.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

void square(TestMesh& m) {
  fill_square(m, 1);  // cells (1,2,4) and (1,4,3)
  m.resolve_nabors2();
}

void cube(TestMesh& m) {
  fill_kuhn_cube(m, 1);
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
}

TEST(CoreMeshCheckTest, CorruptedMeshes) {
  // The centroid of cell 1, whose nodes are (0,0), (1,0) and (1,1): x = (0+1+1)/3 = 0.666667 and y
  // = (0+0+1)/3 = 0.333333. Neighbour faults are located there, whereas faults between cells and
  // nodes give the position of the node.
  const std::string tangled_cell1 = "\nMesh is tangled near (0.666667,0.333333,0)!";
  struct Case {
    const char* name;
    std::function<void(TestMesh&)> corrupt;
    // Selects the optional tests. The cases with 0 show that the links between cells and their
    // nodes are tested with no bit set.
    int flags;
    // An empty log_line marks a case where result is just a fragment to find in the returned text;
    // otherwise both strings must match exactly.
    std::string log_line, result;
  } cases[] = {
      {"nonreciprocal neighbour", [](TestMesh& m) { square(m); m.nabor(2, m.nabor_index(2, 1)) = 0; }, 0x10,
       "Cell 1 Nabor 2 Nonreciprocal!", "Cell 1 Nabor 2 Nonreciprocal!" + tangled_cell1},
      {"dead neighbour", [](TestMesh& m) { square(m); m.nabor(1, 1) = 2147483647; }, 0x10,
       "Cell 1 Nabor 2147483647 Nonreciprocal!", "Cell 1 Nabor 2147483647 Nonreciprocal!" + tangled_cell1},
      {"dead vertex", [](TestMesh& m) { square(m); m.delete_node(2); }, 0,
       "Cell 1 Live, Vertex 2 Dead!", "Cell 1 Live, Vertex 2 Dead!\nMesh is tangled near (1,0,0)!"},
      {"vertex not listing its cell", [](TestMesh& m) { square(m); m.nodecells[2].remove_ordered(1); }, 0,
       "Cell 1 Vertex 2 Nonreciprocal!", "Cell 1 Vertex 2 Nonreciprocal!\nMesh is tangled near (1,0,0)!"},
      {"node listing a foreign cell", [](TestMesh& m) { square(m); m.nodecells[2].push(2); }, 0,
       "Node 2 Cell 2 Nonreciprocal!", "Node 2 Cell 2 Nonreciprocal!\n\nMesh is tangled near (1,0,0)!"},
      {"cell listed twice", [](TestMesh& m) { square(m); m.nodecells[1].push(1); }, 0,
       "Node 1 Cell 1 Listed Twice!", "Node 1 Cell 1 Listed Twice!\n\nMesh is tangled near (0,0,0)!"},
      {"inverted cell", [](TestMesh& m) { square(m); std::swap(m.nodix(1, 2), m.nodix(1, 3)); }, 0x08,
       " 1 Cells Are Inverted! trapping=1 areatrap=1", " 1 Cells Are Inverted!\n"},
      {"side links", [](TestMesh& m) { square(m); m.build_side_lists(false); m.sidix(1, 1) = m.sidix(2, 1); }, 0x02,
       "1 Cells With Inconsistent Side Links!", "1 Cells With Inconsistent Side Links!"},
      {"side reference node", [](TestMesh& m) { square(m); m.build_side_lists(true); m.srefnode[1] = 3; }, 0x02,
       "BAD SIDE REFNODES SIDE 1 REF 3 CELLS 1 NODES(2,4)", "1 Cells With Inconsistent Side Links!"},
      {"cell missing from its leg", [](TestMesh& m) { cube(m); m.legcells[m.legix(1, 1)].remove_ordered(1); }, 0x04,
       "", "BAD CELL/LEG LINKS!"},
      {"leg without cells", [](TestMesh& m) { cube(m); m.new_leg(0, 0); }, 0x04,
       "1 LEGS WITH BAD DATA!", "1 LEGS WITH BAD DATA!"},
      {"3D image link to a plain neighbour",
       [](TestMesh& m) {
         cube(m);
         // Outer faces hold 0, and negating 0 would leave the mesh sound, so the first positive
         // link is taken. The neighbour keeps its positive link back, and that makes the pair
         // inconsistent.
         for (int k = 1; k <= 4; ++k)
           if (m.nabor(1, k) > 0) {
             m.nabor(1, k) = -m.nabor(1, k);
             break;
           }
       },
       0x10, "", "Nonreciprocal!"},
  };
  for (const Case& c : cases) {
    PDEData pde;
    TestMesh m(&pde);
    c.corrupt(m);
    // The list outlives a case, so without this the size check below would count reports from
    // earlier cases.
    paused_texts().clear();
    LogCapture log(true);
    const std::string result = m.check_mesh("TEST", c.flags, 0);
    if (c.log_line.empty()) {
      EXPECT_NE(result.find(c.result), std::string::npos) << c.name << ": " << result;
    } else {
      EXPECT_EQ(first_line(log.text()), c.log_line) << c.name;
      // The exact match also pins the blank line that the node-to-cell messages have before the
      // tangle report and the others do not.
      EXPECT_EQ(result, c.result) << c.name;
    }
    // Interactive runs are shown the tangle report and go on.
    if (result.find("tangled") != std::string::npos) {
      ASSERT_EQ(paused_texts().size(), 1u) << c.name;
      EXPECT_EQ(paused_texts()[0], result);
      EXPECT_EQ(m.trapping, 0);
    }
  }
}

TEST(CoreMeshCheckTest, FirstFailureEndsTheCheck) {
  TestMesh m(nullptr);
  square(m);
  std::swap(m.nodix(1, 2), m.nodix(1, 3));  // inverted, and its neighbour links no longer match
  LogCapture log(true);
  // Cell 1 is now (1,4,2) with signed area -0.5. Both selected tests would fail, and the inversion
  // test is the one that reports.
  const std::string result = m.check_mesh("TEST", 0x08 | 0x10, 0);
  EXPECT_EQ(result, " 1 Cells Are Inverted!\n");
  EXPECT_EQ(log.text().find("Nonreciprocal"), std::string::npos) << "later tests do not run";
  // The log line of this fault says trapping=1, but the mesh must not be left in that state.
  EXPECT_EQ(m.trapping, 0);
}

// A leg is met once from each of its cells. A faulty leg is reported from every one of them,
// however many sound legs were met before: a leg listing a cell that lacks one of its ends.
TEST(CoreMeshCheckTest, AFaultyLegIsReportedFromEachOfItsCells) {
  TestMesh m(nullptr);
  cube(m);
  // The leg with the most cells short of all of them.
  int leg = 0;
  // A leg shared by all cells would leave none to use as the foreign one, so it is passed over.
  // Among legs with equal counts the first stays, because the comparison is strict.
  for (int l = 1; l <= m.nlegs; ++l)
    if (m.legcells[l].length < m.ncells && (!leg || m.legcells[l].length > m.legcells[leg].length)) leg = l;
  ASSERT_GT(leg, 0);
  std::vector<int> on_leg;
  int foreign = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (m.legcells[leg].find(c)) on_leg.push_back(c);
    else if (!foreign) foreign = c;
  }
  // With a single cell the loop below could not tell one report per leg from one per cell.
  ASSERT_GT(on_leg.size(), 1u);
  ASSERT_GT(foreign, 0);
  // on_leg was filled before this, so it holds just the cells that really contain the leg. The
  // list grows by one while the number of cells sharing both ends stays the same: two cells give
  // (Common=2, Legcells=3).
  m.legcells[leg].push(foreign);
  LogCapture log(true);
  EXPECT_NE(m.check_mesh("TEST", 0x04, 0).find("BAD CELL/LEG LINKS!"), std::string::npos);
  const std::string counts = "(Common=" + std::to_string(on_leg.size()) + ", Legcells=" +
                             std::to_string(on_leg.size() + 1) + ")";
  for (int c : on_leg) {
    const std::string line = "CELL " + std::to_string(c) + " LEG " + std::to_string(leg) +
                             " CELL COUNTS DON'T MATCH " + counts;
    EXPECT_NE(log.text().find(line), std::string::npos) << line << "\n" << log.text();
  }
}

TEST(CoreMeshCheckTest, DuplicateNodeTolerance) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  // The box diagonal is 1, so nodes closer than 1e-6 are duplicates.
  for (double x : {0.0, 1.0, 1e-6}) m.new_node({x, 0, 0}, 0);
  EXPECT_EQ(m.check_mesh("TEST", 0x80, 0), "") << "exactly 1e-6 apart is not a duplicate";
  m.new_node({5e-7, 0, 0}, 0);
  m.new_node({5e-7, 0, 0}, 0);
  m.set_image_pair(4, 5);  // the two faces of a contact boundary coincide by design
  LogCapture log(true);
  // Nodes 4 and 5 both lie 5e-7 from node 1 and from node 3, yet the text names just the first
  // pair found, at the position of node 1.
  EXPECT_EQ(m.check_mesh("TEST", 0x80, 0), "Node 1 Duplicates Node 4!\nMesh is tangled near (0,0,0)!");
  EXPECT_EQ(first_line(log.text()), "Node 1 Duplicates Node 4!");
  EXPECT_NE(log.text().find(" DUPLICATE NODE 2D GRID REPORT("), std::string::npos);
}

TEST(CoreMeshCheckTest, QuietRunsStopAtATangle) {
  PDEData pde;
  pde.quiet = true;
  TestMesh m(&pde);
  square(m);
  m.nodecells[2].remove_ordered(1);
  LogCapture log(true);
  try {
    m.check_mesh("TEST", 0x13f, 0);
    // Reached only when nothing was thrown; without it a check that returned normally would pass.
    FAIL() << "no stop";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_exec);
    // The text is the one an interactive run returns for the same damage in the table above.
    EXPECT_STREQ(e.message(), "Cell 1 Vertex 2 Nonreciprocal!\nMesh is tangled near (1,0,0)!");
  }
}

TEST(CoreMeshCheckTest, SoundMeshesPass) {
  PDEData pde;
  pde.timing = true;
  TestMesh empty(&pde);
  LogCapture log(true);
  EXPECT_EQ(empty.check_mesh("EMPTY", 0x1ff, 0), "");
  const std::string text = log.text();
  for (const char* line : {"Timing: Nabor reciprocity ms=", "Timing: Nodix:Nodecell reciprocity ms=",
                           "Timing: Nodecell:Nodix reciprocity ms=", "Timing: Check Coremesh ms="})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  TestMesh flat(nullptr);
  fill_square(flat, 4);
  flat.resolve_nabors2();
  flat.build_side_lists(true);
  // Bit 0x04 is set although no leg lists were built: a mesh with no legs passes that test.
  EXPECT_EQ(flat.check_mesh("GRID2D", 0x13f, 0), "");
  TestMesh solid(nullptr);
  cube(solid);
  EXPECT_EQ(solid.check_mesh("GRID_3D", 0x13f, 0), "");
}

}  // namespace

// Tests of the grid report: the title block, the row layouts, the counters and statistics the
// printers keep, and the golden text of a small 2D mesh with sides and a 3D one with legs.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/LogCapture.h"
#include "support/MeshFixtures.h"

namespace {

// Golden reports; addresses are masked as "@".
const char* const GOLDEN2D = R"( SQUARE 2D GRID REPORT(@)   utri3 xtri3 Linear Cycle=0
 4 NODES   2 CELLS   6 SIDES   0 LEGS
 node  |     X          Y      | bdry | ( #)  cells
---------------------------------------------------------------------------------------
     1 |   0.000000   0.000000 | i  0 | ( 2)      1      2
     2 |   1.000000   0.000000 | i  0 | ( 1)      1
     3 |   0.000000   1.000000 | i  0 | ( 1)      2
     4 |   1.000000   1.000000 | i  0 | ( 2)      1      2
---------------------------------------------------------------------------------------
     0 DEAD NODES


 2 xtri3 CELLS  (b=boundary, w=warped, c=constraint, j=jump)

 cell  | *bwcj |      nodes            |    neighbors         |     sides            | reg mat | xo | area
----------------------------------------------------------------------------------------------------------
     1 |       |       1      2      4 |      0      2      0 |      1      2      3 |   1   0 | x1 |   0.500000 (S* 0.000000)
     2 |       |       1      4      3 |      0      0      1 |      4      5      2 |   1   0 | x1 |   0.500000 (S* 0.000000)
----------------------------------------------------------------------------------------------------------
     0 DEAD CELLS
                                                                                    |   1.000000
AREA MIN(1)=0.5 MAX(1)=0.5 RMS(2)=0.5


 6 SIDES  (b=boundary, w=warped, v=value, n=natural, p=periodic, j=jump, *=dead)
  side | bwvnpj | bdry |     cells     | refnode 
-------------------------------------------------
     1 |        | i  0 |      1      0 |      2  
     2 |        | i  0 |      1      2 |      4  
     3 |        | i  0 |      1      0 |      1  
     4 |        | i  0 |      2      0 |      4  
     5 |        | i  0 |      2      0 |      3  
     6 |   *    | i  0 |      1      0 |      0  
-------------------------------------------------
     1 DEAD SIDES
)";

// The one tetrahedron has volume 1/6 = 0.166667, printed under the heading area, and 0 for each of
// its four neighbours. No side lists are built for it, so the cell rows show legs and there is no
// side table. The comparison is exact, so the blanks that end the leg heading and leg rows must
// stay.
const char* const GOLDEN3D = R"( TET 3D GRID REPORT(@)   utet4 xtet4 Linear Cycle=0
 4 NODES   1 CELLS   0 SIDES   6 LEGS
 node  |     X          Y          Z      | bdry | ( #)  cells
--------------------------------------------------------------------------------------------------
     1 |   0.000000   0.000000   0.000000 | i  0 | ( 1)      1
     2 |   1.000000   0.000000   0.000000 | i  0 | ( 1)      1
     3 |   0.000000   1.000000   0.000000 | i  0 | ( 1)      1
     4 |   0.000000   0.000000   1.000000 | i  0 | ( 1)      1
--------------------------------------------------------------------------------------------------
     0 DEAD NODES


 1 xtet4 CELLS  (b=boundary, w=warped, c=constraint, j=jump)

 cell  | *bwcj |      nodes                   |    neighbors                |      legs                                 | reg mat | xo | area
---------------------------------------------------------------------------------------------------------------------------------------------
     1 |       |       1      2      3      4 |      0      0      0      0 |      1      2      3      4      5      6 |   1   0 | x1 |   0.166667 (S* 0.000000)
---------------------------------------------------------------------------------------------------------------------------------------------
     0 DEAD CELLS
                                                                                                                       |   0.166667
AREA MIN(1)=0.166667 MAX(1)=0.166667 RMS(1)=0.166667


 6 LEGS  (b=boundary, w=warped, v=value, n=natural, p=periodic, j=jump)
   leg | bwvnj | bdry |       nodes     |     cells     
----------------------------------------------------------------------------
     1 |       | i  0 |      2r      3  |     1 
     2 |       | i  0 |      3r      1  |     1 
     3 |       | i  0 |      1r      2  |     1 
     4 |       | i  0 |      4r      1  |     1 
     5 |       | i  0 |      4r      2  |     1 
     6 |       | i  0 |      4r      3  |     1 
----------------------------------------------------------------------------
     0 DEAD LEGS
)";

// Addresses differ from run to run. REPORT(0x7f10) becomes REPORT(@); the pattern takes lower-case
// hex digits after 0x, and another form would stay in the text and fail the comparison.
std::string masked(std::string text) { return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "@"); }

TEST(CoreMeshReportTest, NodeRowsWrapTenCellsALine) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  m.new_node({0, 0, 0}, 0);
  // The numbers go straight into the list and no such cells exist, so the row must come from the
  // list alone. The 25 entries make lines of 10, 10 and 5.
  for (int c = 1; c <= 25; ++c) m.nodecells[1].push(c);
  LogCapture out;
  m.print_node(out.file(), 1);
  const std::string text = out.text();
  // Continuation lines are indented under the first cell column (44 = 8 + 2 x 11 + 7 + 6 - 9).
  std::string expected = "     1 |   0.000000   0.000000 | i  0 | (25)";
  // Each number fills seven columns: 1 gets six blanks and 10 gets five. The text before the first
  // cell is 44 characters long, the same as the indent, so the columns line up.
  for (int c = 1; c <= 10; ++c) expected += std::string(7 - std::to_string(c).size(), ' ') + std::to_string(c);
  expected += "\n" + std::string(44, ' ');
  for (int c = 11; c <= 20; ++c) expected += "     " + std::to_string(c);
  expected += "\n" + std::string(44, ' ');
  for (int c = 21; c <= 25; ++c) expected += "     " + std::to_string(c);
  expected += "\n";
  EXPECT_EQ(text, expected);
}

TEST(CoreMeshReportTest, CellAndLegRows) {
  TestMesh m(nullptr);
  fill_square(m, 2);
  m.resolve_nabors2();
  {
    LogCapture out;
    // The sign is printed, but the data are those of cell 5 with nodes 4, 5 and 8. The returned
    // area is that of one of eight equal triangles in the unit square, 1/8 = 0.125.
    EXPECT_EQ(m.print_cell(out.file(), -5), 0.125);
    // A search backwards from position 0 can match only at the beginning, so this tests a prefix
    // and allows more text after the row.
    EXPECT_EQ(out.text().rfind("    -5 |       |       4      5      8 |      8      6      2 |   1   0 | x1 |   0.125000 (S* 0.000000)\n", 0), 0u) << out.text();
  }
  {
    LogCapture out;
    // The mesh has 8 cells, so 99 is out of range: the row says so and the returned area is 0.
    EXPECT_EQ(m.print_cell(out.file(), 99), 0);
    EXPECT_EQ(out.text(), "    99 | ILLEGAL\n");
  }
  TestMesh t(nullptr);
  fill_kuhn_cube(t, 1);
  t.resolve_nabors3(0);
  t.build_leg_lists(true);
  // Must follow build_leg_lists: the cube has 19 legs (12 edges, 6 face diagonals and 1 body
  // diagonal), so this one gets number 20. With no nodes and no cells its row must still print,
  // each node 0 starred and the cell column empty.
  const int l = t.new_leg(0, 0);
  LogCapture out;
  t.print_leg(out.file(), l, 0);
  EXPECT_EQ(out.text(), "    20 |       | i  0 |      0*      0* |\n");
}

TEST(CoreMeshReportTest, EmptyCellTableStatistics) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  LogCapture log(true);
  m.print_cells(log.file(), 0);
  // With no cells the extremes keep their starting values, 1e+300 for the minimum and -1e+300 for
  // the maximum, and the RMS is 0 instead of the result of dividing by zero.
  EXPECT_NE(log.text().find("AREA MIN(0)=1e+300 MAX(0)=-1e+300 RMS(0)=0\n"), std::string::npos) << log.text();
}

TEST(CoreMeshReportTest, ReportOfSmallMeshes) {
  TestMesh m(nullptr);
  fill_square(m, 1);
  m.resolve_nabors2();
  m.build_side_lists(true);
  // The five sides already built are joined by a sixth that is deleted at once. It stays in the
  // table, starred as dead, and still counts in the 6 SIDES of the title, while cell 1 keeps sides
  // 1, 2 and 3.
  m.delete_side(m.new_side(1, 0));
  LogCapture log(true);
  m.print_mesh(log.file(), "SQUARE", 0);
  // The areas sum to 1, the unit square. MIN(1) and MAX(1) name a cell, the first one on a tie,
  // whereas RMS(2) gives the number of cells.
  EXPECT_EQ(masked(log.text()), GOLDEN2D);
  TestMesh t(nullptr);
  t.set_dim_order(3, 1, 1);
  for (DPoint3 p : {DPoint3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) t.new_node(p, 0);
  t.make_tet(1, 2, 3, 4, 1);
  t.resolve_nabors3(0);
  t.build_leg_lists(true);
  LogCapture log3(true);
  t.print_mesh(log3.file(), "TET", 0);
  EXPECT_EQ(masked(log3.text()), GOLDEN3D);
}

}  // namespace

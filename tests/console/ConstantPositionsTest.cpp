// Named constants wherever a script asks for a constant (path points, arc centres, radii and
// angles, REPEAT bounds, CONST, MESH_SPACING, SELECT values), run through the built console
// program: each script either ends with its exact positioned message or solves
// u = x^2 + y^2 (which quadratic cells hold exactly) on the domain its constants describe.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"
#include "support/TableFile.h"

namespace {

struct Row;

class ConstantPositionsTest : public ConsoleProgram {
protected:
  // Runs the row's script and checks its outcome.
  void run_row(const Row& row);
};

// A script solving div(grad(u)) = 4 with u = x^2 + y^2 on its boundary, quadratic cells and
// a 3 x 3 table; the definitions, the SELECT items after them and region 1's path are the
// row's.
std::string script(const std::string& definitions, const std::string& path,
                   const std::string& select = "SELECT ORDER = 2\n") {
  return "TITLE 'constants'\nVARIABLES u\nDEFINITIONS\n" + definitions + "\n" + select +
         "EQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\nREGION 1\n" + path +
         "\nPLOTS\nTABLE(u) POINTS=3\nEND\n";
}

struct Row {
  const char* what;
  std::string text;
  // A failing script: its message after the script's name; else the table's x extent (its
  // last x; the first is 0) and its middle value is checked against x^2 + y^2.
  std::string message;
  double width;
  // Straight paths hold the solution to round-off; arcs are met by the cells' curved sides.
  double tolerance = 1e-8;
};

const std::string square_path = " START(0,0) VALUE(u) = x^2 + y^2";

}  // namespace

TEST_F(ConstantPositionsTest, NamedConstantsStandWhereTheLanguageAsksForAConstant) {
  const Row rows[] = {
      {"path points", script("w = 2", square_path + " LINE TO (w,0) TO (w,1) TO (0,1) TO CLOSE"), "", 2},
      {"a chain of definitions", script("a = 0.75  w = 2 * a  top = w - a",
                                        square_path + " LINE TO (w,0) TO (w,top) TO (0,top) TO CLOSE"),
       "", 1.5},
      {"pi and functions of constants",
       script("w = sqrt(pi^2) / 2", square_path + " LINE TO (w,0) TO (w,sin(pi/2)) TO (0,1) TO CLOSE"), "",
       std::acos(-1.0) / 2},
      {"an arc's centre and angle",
       script("w = 2  xc = w  yc = 0.5  a = 180",
              square_path + " LINE TO (w,0) ARC(CENTER = xc, yc) ANGLE = a LINE TO (0,1) TO CLOSE"),
       "", 2.5, 1e-5},
      {"an arc's radius", script("w = 2  r = 0.5",
                                 square_path + " LINE TO (w,0) TO (w,1) ARC(RADIUS = r) TO (w - 2*r,1)"
                                               " LINE TO (0,1) TO CLOSE"),
       "", 2, 1e-5},
      {"REPEAT bounds", script("n = 3  last = n",
                               square_path + " REPEAT i = 1 TO last LINE TO (i,0) ENDREPEAT"
                                             " LINE TO (n,1) TO (0,1) TO CLOSE"),
       "", 3},
      {"CONST", script("w = 2", square_path + " LINE TO (CONST(w),0) TO (w,1) TO (0,1) TO CLOSE"), "", 2},
      {"MESH_SPACING", script("w = 2  h = w / 10",
                              " MESH_SPACING = h" + square_path + " LINE TO (w,0) TO (w,1) TO (0,1) TO CLOSE"),
       "", 2},
      {"SELECT values", script("n = 2", square_path + " LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE",
                               "SELECT ORDER = n  NGRID = 5 * n\n"),
       "", 1},
      // The square root of a negative constant is -sqrt(-x) in every form: folded, written as
      // a power, or of a definition evaluated.
      {"sqrt(-4)", script("w = 3 + sqrt(-4)", square_path + " LINE TO (w,0) TO (w,1) TO (0,1) TO CLOSE"), "", 1},
      {"(-4)^0.5", script("w = 3 + (-4)^0.5", square_path + " LINE TO (w,0) TO (w,1) TO (0,1) TO CLOSE"), "", 1},
      {"sqrt of a definition", script("a = -4  w = 3 + sqrt(a)",
                                      square_path + " LINE TO (w,0) TO (w,1) TO (0,1) TO CLOSE"),
       "", 1},
      {"a definition of x", script("w = 2 * x", square_path + " LINE TO (w,0) TO (w,1) TO (0,1) TO CLOSE"),
       "Line 9 Col 42: A Constant value is required", 0},
      {"a definition of the solution",
       script("w = 1 + u", square_path + " LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE",
              "SELECT NGRID = w\n"),
       "Line 5 Col 16: A Constant value is required", 0},
      {"an arc radius of y", script("r = y", square_path + " LINE TO (1,0) ARC(RADIUS = r) TO (0,1) TO CLOSE"),
       "Line 9 Col 61: A Constant value is required", 0},
  };
  for (const Row& row : rows) run_row(row);
}

// An order the elements do not have is refused where it is written, before the mesh is made.
TEST_F(ConstantPositionsTest, AnOrderOutsideOneToThreeIsRefusedAtItsLine) {
  const std::string path = square_path + " LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE";
  const Row rows[] = {
      {"SELECT ORDER = 4", script("n = 4", path, "SELECT ORDER = n\n"), "Line 5 Col 8: Illegal Polynomial Order", 0},
      {"SELECT ORDER = 0", script("", path, "SELECT NGRID = 5\n ORDER = 0\n"),
       "Line 6 Col 2: Illegal Polynomial Order", 0},
      {"SELECT ORDER = 3", script("", path, "SELECT ORDER = 3\n"), "", 1},
  };
  for (const Row& row : rows) run_row(row);
}

void ConstantPositionsTest::run_row(const Row& row) {
  SCOPED_TRACE(row.what);
  write_script("c", row.text);
  const std::string out = run("-S c");
  if (!row.message.empty()) {
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find(dir + "/c.pde: " + row.message + " \n"), std::string::npos) << out;
    return;
  }
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(output_dir("c") + "c_01.tbl"));
  ASSERT_EQ(t.x.size(), 3u);
  ASSERT_EQ(t.data.size(), 9u);
  EXPECT_EQ(t.x[0], 0.0);
  EXPECT_NEAR(t.x[2], row.width, 1e-9);
  const double xm = t.x[1], ym = t.y[1];
  EXPECT_NEAR(t.data[4], xm * xm + ym * ym, row.tolerance) << "at (" << xm << ", " << ym << ")";
}

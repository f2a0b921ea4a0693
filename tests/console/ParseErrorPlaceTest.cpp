// A script error raised without a position of its own (a coordinate name that is a built-in
// function, refused by the symbol table) is shown at the statement being read: the terminal
// names that file, line and column, also when the statement is in an included file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/ConsoleProgram.h"

namespace {

using ParseErrorPlaceTest = ConsoleProgram;

constexpr const char* conflict = "Coordinate name 'SIN' Conflicts with use of the name as a Function \n";

TEST_F(ParseErrorPlaceTest, AnErrorWithoutAPositionNamesTheStatementBeingRead) {
  struct Case {
    const char* name;
    const char* coordinates;  // the script's second line
    const char* shown;        // the file and position before the message
  } cases[] = {
      {"one", "COORDINATES CARTESIAN2('x', 'sin')\n", "/one.pde: Line 2 Col 1: "},
      {"two", "  COORDINATES\n  CARTESIAN2('sin', 'y')\n", "/two.pde: Line 2 Col 3: "},
      {"inc", "#INCLUDE 'coords.inc'\n", "/coords.inc: Line 2 Col 2: "},
  };
  std::ofstream(dir + "/coords.inc") << "{ the coordinates }\n COORDINATES CARTESIAN2('x',\n 'sin')\n";
  for (const Case& c : cases) {
    write_script(c.name, std::string("TITLE 'place'\n") + c.coordinates +
                             "VARIABLES u\nEQUATIONS\n  u: div(grad(u)) + 1 = 0\nBOUNDARIES\n  REGION 1\n"
                             "    START(0,0) VALUE(u) = 0\n    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n");
    const std::string out = run(std::string("-S ") + c.name + ".pde");
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find("\n" + dir + c.shown + conflict), std::string::npos) << out;
    EXPECT_EQ(out.find("Line 0 Col 0"), std::string::npos) << out;
    // The job log keeps the raiser's own line.
    EXPECT_NE(read_file(output_dir(c.name) + c.name + "_log.txt").find("Line 0 Col 0: Coordinate name 'SIN'"),
              std::string::npos);
  }
}

}  // namespace

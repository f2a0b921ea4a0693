// Restart exports of a script through the console program: every EXPORT RESTART item writes
// a file of its own (named by FILE, else by its place among the exports), the end-of-run
// restart file keeps its name, and a later run reads each file back with the values of the
// run that wrote it.
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"

namespace {

// -div(grad(u)) = 3 on the unit square, u = 0 on its sides; the items export its solution.
std::string square(const std::string& plots) {
  return "TITLE 'restart exports'\n"
         "VARIABLES u\n"
         "EQUATIONS u: div(grad(u)) + 3 = 0\n"
         "BOUNDARIES REGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
         "PLOTS\n" +
         plots + "\nEND\n";
}

// A run that only reads u back from a transfer file and tabulates it on a 3 x 3 grid.
std::string reader(const std::string& file) {
  return "TITLE 'read back'\n"
         "VARIABLES v\n"
         "DEFINITIONS TRANSFER('" + file + "', w)\n"
         "EQUATIONS v: div(grad(v)) + 1 = 0\n"
         "BOUNDARIES REGION 1 START(0,0) VALUE(v) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
         "PLOTS TABLE(w) POINTS=3\n"
         "END\n";
}

// The middle row of the table: u(0.5, 0.5) = 3 x 0.0736713533 between the zeros of the sides.
constexpr const char* middle_row = "   0.0000000000   0.2210140701   0.0000000000\n";

class RestartExports : public ConsoleProgram {};

TEST_F(RestartExports, EachItemKeepsItsOwnFileAndReadsBack) {
  struct Case {
    const char* plots;
    std::vector<std::string> files;  // in the output folder, each a whole restart file
  };
  const std::vector<Case> cases = {
      {"EXPORT RESTART EXPORT RESTART", {"x_01_restart.xfr", "x_02_restart.xfr"}},
      {"EXPORT RESTART TABLE(u) POINTS=3 EXPORT RESTART FILE 'named.xfr'",
       {"x_01_restart.xfr", "named.xfr"}},
      {"CONTOUR(u) EXPORT RESTART FILE 'first.xfr' EXPORT RESTART FILE 'second.xfr'",
       {"first.xfr", "second.xfr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plots);
    write_script("x", square(c.plots));
    const std::string out = run("-S x.pde");
    ASSERT_EQ(code, 0) << out;
    // The plain run's own restart file is still there under its name.
    EXPECT_TRUE(exists(output_dir("x") + "x_restart.xfr")) << out;
    for (const std::string& file : c.files) {
      SCOPED_TRACE(file);
      write_script("back", reader("x_output/" + file));
      const std::string back = run("-S back.pde");
      ASSERT_EQ(code, 0) << back;
      const std::string table = read_file(output_dir("back") + "back_01.tbl");
      EXPECT_NE(table.find(middle_row), std::string::npos) << table;
    }
    nftw(output_dir("x").c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
      return remove(p);
    }, 16, FTW_DEPTH | FTW_PHYS);
  }
}

}  // namespace

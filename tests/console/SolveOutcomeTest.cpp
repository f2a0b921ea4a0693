// How a steady run ends when its solve does or does not succeed: iterations stopped by their
// step limit and singular systems end the run with a message naming the variable and exit
// status 2; consistent singular problems, problems whose level a condition fixes and
// converging nonlinear problems end normally with their known values.
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"
#include "support/TableFile.h"

namespace {

// A problem on the unit square: one variable u, the selections, the equation, the condition
// on the whole outer boundary (with any point conditions before it), the extra sections, and
// a 3 x 3 table of u.
std::string square_script(const std::string& name, const std::string& select, const std::string& equation,
                          const std::string& condition, const std::string& extra = "") {
  return "TITLE '" + name + "'\n" + (select.empty() ? "" : "SELECT " + select + "\n") +
         "VARIABLES\n  u\nEQUATIONS\n  u: " + equation + "\n" + extra +
         "BOUNDARIES\n  REGION 1\n    START(0,0) " + condition +
         "\n    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS\n  TABLE(u) POINTS=3\nEND\n";
}

class SolveOutcomeTest : public ConsoleProgram {};

// The singular-matrix message for variable U; the row a zero pivot names depends on rounding,
// so the pattern takes any row.
const char* const singular_u = "Matrix is singular at row [0-9]+ \\(U\\.[0-9]+\\): \n"
                               "The equations do not determine U: no value condition fixes it, or its sources "
                               "do not balance\\.";

// The message as a pattern: the texts of the other rows stand for themselves.
std::string pattern_of(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Runs that must not end normally: the message on the terminal and in the job log, the
// closing line, no error estimate for the unsolved grid, exit status 2.
TEST_F(SolveOutcomeTest, UnsolvedSystemsEndTheRunWithTheirReason) {
  struct Row {
    const char* name;
    std::string script;
    std::string message;  // a pattern
  };
  const Row rows[] = {
      // No solution exists (the source overwhelms the diffusion): Newton wanders to its limit.
      {"stiff", square_script("stiff", "", "div(grad(u)) + exp(20*u) = 0", "VALUE(u) = 0"),
       pattern_of("Newton iteration for U did not converge: Error=") + "[ 0-9.e+-]+" +
           pattern_of(" after 40 steps, limit 2e-06 (SELECT NEWTON sets the steps)")},
      {"newtonlimit", square_script("newtonlimit", "NEWTON=2", "div(grad(u)) + exp(u) = 0", "VALUE(u) = 0"),
       pattern_of("Newton iteration for U did not converge: Error= 0.205851 after 2 steps, limit 2e-06 (SELECT "
                  "NEWTON sets the steps)")},
      // Three Krylov iterations per solve: five refinement steps do not reach the target.
      {"krylovlimit", square_script("krylovlimit", "ITERATE=3", "div(grad(u)) + 1 = 0", "VALUE(u) = 0"),
       pattern_of("Linear iteration for U did not converge: Error= 1.906e-5 after 5 steps, limit 2e-06 (SELECT "
                  "LINUPDATE sets the steps)")},
      // Without a preconditioner twenty iterations are far too few.
      {"noprecon", square_script("noprecon", "NOPRECON ITERATE=20 LINUPDATE=2", "div(grad(u)) + 1 = 0", "VALUE(u) = 0"),
       pattern_of("Linear iteration for U did not converge: Error= 5.604e-4 after 2 steps, limit 2e-06 (SELECT "
                  "LINUPDATE sets the steps)")},
      // A single allowed solve that its iteration limit cut short.
      {"onestep", square_script("onestep", "LINUPDATE=1 ITERATE=5", "div(grad(u)) + 1 = 0", "VALUE(u) = 0"),
       pattern_of("Linear iteration for U did not converge: Error= 0.020205 after 1 step, limit 2e-06 (SELECT "
                  "LINUPDATE sets the steps)")},
      // Pure Neumann problems whose source does not balance: no solution exists.
      {"neumann", square_script("neumann", "", "div(grad(u)) + 1 = 0", "NATURAL(u) = 0"), singular_u},
      {"neumannsteps", square_script("neumannsteps", "LINUPDATE=12", "div(grad(u)) + 1 = 0", "NATURAL(u) = 0"),
       singular_u},
      {"neumannbicg", square_script("neumannbicg", "BICGSTAB", "div(grad(u)) + 1 = 0", "NATURAL(u) = 0"),
       singular_u},
      {"neumannnonlinear", square_script("neumannnonlinear", "", "div((1+u^2)*grad(u)) + 1 = 0", "NATURAL(u) = 0"),
       singular_u},
      // SELECT DIRECT takes the dense solver.
      {"neumanndirect", square_script("neumanndirect", "DIRECT ORDER=1", "div(grad(u)) + 1 = 0", "NATURAL(u) = 0"),
       singular_u},
      // A coarse linear mesh is solved directly: the zero pivot names its row.
      {"neumanncoarse", square_script("neumanncoarse", "ORDER=1 NGRID=2 REGRID=OFF", "div(grad(u)) + 1 = 0",
                                      "NATURAL(u) = 0"),
       singular_u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write_script(row.name, row.script);
    const std::string out = run(std::string("-S ") + row.name);
    EXPECT_EQ(code, 2) << out;
    // The message stands on a line of its own after the progress marks.
    EXPECT_TRUE(std::regex_search(out, std::regex("\n\\*\\*\\*\\*\\* " + row.message + "\n"))) << out;
    EXPECT_NE(out.find(std::string("DONE  ") + row.name + ": stopped by an error\n"), std::string::npos) << out;
    EXPECT_NE(out.find(", no RMS error estimate\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("ended normally"), std::string::npos) << out;
    // The job log holds the message as one line.
    const std::string log = read_file(output_dir(row.name) + row.name + "_log.txt");
    std::string logged = row.message;
    for (size_t at = logged.find('\n'); at != std::string::npos; at = logged.find('\n', at)) logged[at] = ' ';
    EXPECT_TRUE(std::regex_search(log, std::regex("\\| \\*\\*\\*\\*\\* " + logged))) << log;
    EXPECT_EQ(log.find("--DONE--"), std::string::npos) << log;
  }
}

// Runs that must still end normally, with the values their exact solutions give.
TEST_F(SolveOutcomeTest, SolvableProblemsEndNormallyWithTheirValues) {
  struct Row {
    const char* name;
    std::string script;
    // Expected table values, row by row from y = 0; `level_free`: only differences count.
    std::vector<double> values;
    bool level_free;
    double tolerance;
  };
  const double c = 1.0 / 24;  // u = x^2/4 - x^3/6 - 1/24 at x = 0, 0.5, 1
  const double m = 0.5 * 0.5 / 4 - 0.125 / 6 - c;
  const Row rows[] = {
      // -div((1 + u^2) grad u) = -4 (x + y) with u = x + y: the solution is x + y itself.
      {"nonlinear", square_script("nonlinear", "", "div((1+u^2)*grad(u)) = 4*(x+y)", "VALUE(u) = x+y"),
       {0, 0.5, 1, 0.5, 1, 1.5, 1, 1.5, 2}, false, 1e-7},
      // The flux through the sides balances the source: u = -((x-1/2)^2 + (y-1/2)^2)/4 + C.
      {"balancedflux", square_script("balancedflux", "", "div(grad(u)) + 1 = 0", "NATURAL(u) = -0.25"),
       {-0.125, -0.0625, -0.125, -0.0625, 0, -0.0625, -0.125, -0.0625, -0.125}, true, 1e-7},
      // A point value fixes the level of the same problem.
      {"pointvalue", square_script("pointvalue", "", "div(grad(u)) + 1 = 0", "POINT VALUE(u) = 0 NATURAL(u) = -0.25"),
       {0, 0.0625, 0, 0.0625, 0.125, 0.0625, 0, 0.0625, 0}, false, 1e-7},
      // A source of mean zero with a mean-value constraint: u = x^2/4 - x^3/6 - 1/24.
      {"constrained", square_script("constrained", "", "div(grad(u)) + x - 0.5 = 0", "NATURAL(u) = 0",
                                    "CONSTRAINTS\n  integral(u) = 0\n"),
       {-c, m, c, -c, m, c, -c, m, c}, false, 1e-7},
      // A problem solved by its initial value: the first increment is zero.
      {"solved", square_script("solved", "", "div(grad(u)) = 0", "VALUE(u) = 0"), {0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write_script(row.name, row.script);
    const std::string out = run(std::string("-S ") + row.name);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find(std::string("DONE  ") + row.name + ": ended normally\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("*****"), std::string::npos) << out;
    const std::vector<double> got = TableFile::read(read_file(output_dir(row.name) + row.name + "_01.tbl")).data;
    ASSERT_EQ(got.size(), 9u);
    const double shift = row.level_free ? got[4] - row.values[4] : 0;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i] - shift, row.values[i], row.tolerance) << i;
  }
}

// A zero right side is solved at once: one linear step whose increment is zero.
TEST_F(SolveOutcomeTest, AProblemSolvedByItsInitialValueTakesOneStep) {
  write_script("solved", square_script("solved", "", "div(grad(u)) = 0", "VALUE(u) = 0"));
  const std::string out = run("-S solved");
  ASSERT_EQ(code, 0) << out;
  const std::string log = read_file(output_dir("solved") + "solved_log.txt");
  EXPECT_NE(log.find("(1)Linear Step 1 Error= 0.000000 "), std::string::npos) << log;
  EXPECT_EQ(log.find("Linear Step 2"), std::string::npos) << log;
}

// SELECT DIRECT reaches the solver: every step is a dense solve, with the same answer.
TEST_F(SolveOutcomeTest, SelectDirectSolvesDensely) {
  write_script("dense", square_script("dense", "DIRECT ORDER=2", "div(grad(u)) + 1 = 0",
                                      "POINT VALUE(u) = 0 NATURAL(u) = -0.25"));
  const std::string out = run("-S dense");
  ASSERT_EQ(code, 0) << out;
  const std::string log = read_file(output_dir("dense") + "dense_log.txt");
  EXPECT_NE(log.find(" Direct MKL\n"), std::string::npos) << log;
  EXPECT_NE(log.find("(1)Linear Step 1 Error="), std::string::npos) << log;
  for (size_t at = log.find("Linear Step"); at != std::string::npos; at = log.find("Linear Step", at + 1))
    EXPECT_EQ(log.compare(log.find(' ', log.find("Error= ", at) + 7), 11, " Direct(0)\n"), 0) << log.substr(at, 60);
  const std::vector<double> got = TableFile::read(read_file(output_dir("dense") + "dense_01.tbl")).data;
  ASSERT_EQ(got.size(), 9u);
  EXPECT_NEAR(got[4], 0.125, 1e-7);
}

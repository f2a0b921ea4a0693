// How a run ends when a solve cannot go on: a linear solver that fails, an increment that is
// not a number, an expression whose value cannot be taken (the log of a negative number, an
// exponential that overflows) and a starting value that is not a number each stop the run
// with a message naming what failed, never with the internal-error notice, and no result
// file holds the values of the failed grid.
#include <string>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"

namespace {

// A problem on the unit square: the selections, the definitions, the initial value of u, the
// equation, u = 0 on the whole boundary and a 3 x 3 table of u.
std::string square_script(const std::string& name, const std::string& select, const std::string& definitions,
                          const std::string& initial, const std::string& equation) {
  return "TITLE '" + name + "'\n" + (select.empty() ? "" : "SELECT " + select + "\n") + "VARIABLES\n  u\n" +
         "DEFINITIONS\n  " + definitions + "\n" + (initial.empty() ? "" : "INITIAL VALUES\n  u = " + initial + "\n") +
         "EQUATIONS\n  u: " + equation +
         "\nBOUNDARIES\n  REGION 1\n    START(0,0) VALUE(u) = 0\n"
         "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS\n  TABLE(u) POINTS=3\nEND\n";
}

class SolveFailuresTest : public ConsoleProgram {};

}  // namespace

TEST_F(SolveFailuresTest, FailedSolvesEndTheRunWithTheirReason) {
  struct Row {
    const char* name;
    std::string script;
    std::string message;  // the whole message as the terminal shows it (after the script's name)
    bool in_script;       // an error placed in the script (else a run error)
  };
  const Row rows[] = {
      // An infinite source leaves the Krylov solver nothing to work with: its own status says so.
      {"infinitesource", square_script("infinitesource", "", "k = 1e300", "", "div(grad(u)) + k*k = 0"),
       "***** Linear step 1 on grid 1: the linear solve for U failed (CG Failed)\n", false},
      // An infinite coefficient of the matrix.
      {"infinitematrix", square_script("infinitematrix", "", "k = 1e300", "", "div(grad(u)) + k*k*u = 1"),
       "***** Linear step 1 on grid 1: the linear solve for U failed (CG Failed)\n", false},
      // A coefficient that is not a number, in the first Newton step.
      {"nanmatrix", square_script("nanmatrix", "", "k = 1e300", "", "div(grad(u)) + (k*k - k*k)*u^2 = 1"),
       "***** Newton step 1 on grid 1: the linear solve for U failed (CG Failed)\n", false},
      // The dense solver has no status of its own: its increment is not a number.
      {"directinfinite", square_script("directinfinite", "DIRECT ORDER=1", "k = 1e300", "", "div(grad(u)) + k*k = 0"),
       "***** Linear step 1 on grid 1: the increment of U is not a number\n", false},
      // The value of an expression that cannot be taken, at its place in the script (the first
      // evaluation overflows wherever it is taken, so the value shown is the same in every run).
      {"logneg", square_script("logneg", "", "k = 1", "", "div(grad(u)) + ln(u-1) = 0"),
       "logneg.pde: Line 7 Col 21: Log of negative number (-1) \n", true},
      {"expoverflow", square_script("expoverflow", "", "k = 1", "", "div(grad(u)) + exp(1000*(u+1)) = 0"),
       "expoverflow.pde: Line 7 Col 21: Argument of EXP is too large(1000)\nMaximum allowed is 690.776 \n", true},
      // Starting values that are not numbers.
      {"infinitestart", square_script("infinitestart", "", "k = 1e300", "k*k", "div(grad(u)) + 1 = 0"),
       "infinitestart.pde: Line 7 Col 8: The initial value of U is not a number \n", true},
      {"nanstart", square_script("nanstart", "", "k = 1e300", "k*k - k*k", "div(grad(u)) + 1 = 0"),
       "nanstart.pde: Line 7 Col 11: The initial value of U is not a number \n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write_script(row.name, row.script);
    const std::string out = run(std::string("-S ") + row.name);
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find(row.message), std::string::npos) << out;
    EXPECT_EQ(out.find("internal processing error"), std::string::npos) << out;
    EXPECT_EQ(out.find("contact"), std::string::npos) << out;
    const std::string done = std::string("DONE  ") + row.name +
                             (row.in_script ? ": stopped by an error in the script\n" : ": stopped by an error\n");
    EXPECT_NE(out.find(done), std::string::npos) << out;
    EXPECT_NE(out.find(", no RMS error estimate\n"), std::string::npos) << out;
    // No table of the failed grid is written.
    EXPECT_EQ(out.find(std::string(row.name) + "_01.tbl"), std::string::npos) << out;
    EXPECT_FALSE(exists(output_dir(row.name) + row.name + "_01.tbl")) << out;
    const std::string log = read_file(output_dir(row.name) + row.name + "_log.txt");
    EXPECT_EQ(log.find("internal processing error"), std::string::npos) << log;
    // The job log holds the message's first line.
    std::string logged = row.message.substr(row.in_script ? row.message.find(".pde: ") + 6 : 0);
    logged = logged.substr(0, logged.find('\n'));
    EXPECT_NE(log.find(logged), std::string::npos) << log;
    EXPECT_EQ(log.find("--DONE--"), std::string::npos) << log;
  }
}

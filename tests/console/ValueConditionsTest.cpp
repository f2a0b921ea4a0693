// Value conditions through the console program, held exactly where the cells can: a field the
// cells represent (x + 2y in every order, x^2 from cubic cells) under VALUE conditions of
// itself comes out exact along the boundary and inside, steady and over a time run whose
// linear steps replay the kept parts of their matrix, on a square, on a quarter disk whose
// arc the cubic cells curve to and with an inner feature held at its value; and a value
// condition that ties a boundary to another variable's interior unknowns keeps that coupling
// in the replayed steps.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/LineoutBlocks.h"
#include "support/TimeRunOutput.h"

namespace {

constexpr const char* square = "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE";
constexpr const char* quarter_disk = "LINE TO (1,0) ARC(CENTER=0,0) ANGLE=90 LINE TO CLOSE";
// An inner line, held at the value too: its sides are value sides seen from the cells on
// both of their faces.
constexpr const char* feature = "  FEATURE\n    START(0.3,0.2) VALUE(u) = exact LINE TO (0.7,0.6)\n";

struct Case {
  const char* name;
  int order;
  const char* exact;
  const char* laplacian;  // div(grad(exact))
  const char* path;       // the outer loop after START(0,0)
  const char* inner;      // more boundaries, or ""
};

// div(grad(u)) = laplacian (or the heat equation it is the steady state of) with u = exact
// on the outer loop 'outer', started from exact; the table of u - exact on a 6 x 6 grid and
// its elevation round the loop, at t = 0.01 and 0.05 when timed.
std::string script(const Case& c, bool timed) {
  std::string s = std::string("TITLE '") + c.name + "'\nSELECT\n  REGRID = OFF\n  NGRID = 4\n  ORDER = " +
                  std::to_string(c.order) + "\nVARIABLES\n  u\nDEFINITIONS\n  exact = " + c.exact +
                  "\nEQUATIONS\n  u: " + (timed ? "dt(u) = div(grad(u)) - " : "div(grad(u)) = ") + c.laplacian +
                  "\nINITIAL VALUES\n  u = exact\nBOUNDARIES\n  REGION 1\n    START 'outer' (0,0) VALUE(u) = exact\n"
                  "    " + c.path + "\n" + c.inner;
  if (timed) s += "TIME 0 TO 0.05\n";
  s += "PLOTS\n";
  if (timed) s += "  FOR T = 0.01 0.05\n";
  return s + "  TABLE(u - exact) POINTS=6 EXPORT\n  ELEVATION(u - exact) ON 'outer' EXPORT\nEND\n";
}

double largest(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

class ValueConditions : public ConsoleProgram {
protected:
  std::string output(const std::string& name, const std::string& file) {
    return read_file(output_dir(name) + name + file);
  }
  // Runs the case and checks u - exact in its tables (the grid's outer rows and columns lie
  // on the square's boundary; points outside the quarter disk read 0) and along its loop.
  void expect_exact(const Case& c, bool timed) {
    const std::string name = "value";
    write_script(name, script(c, timed));
    const std::string out = run("-S " + name);
    ASSERT_EQ(code, 0) << out;
    ASSERT_NE(out.find("DONE  value: ended normally\n"), std::string::npos) << out;
    const std::vector<std::string> tables = timed ? std::vector<std::string>{"_01_1.tbl", "_01_2.tbl"}
                                                  : std::vector<std::string>{"_01.tbl"};
    const std::vector<std::string> lineouts =
        timed ? std::vector<std::string>{"_1.p01", "_2.p01"} : std::vector<std::string>{".p01"};
    for (size_t i = 0; i < tables.size(); ++i) {
      const std::vector<double> table = data_block(output(name, tables[i]), "u - exact");
      ASSERT_EQ(table.size(), 36u) << tables[i];
      EXPECT_LT(largest(table), 1e-10) << tables[i];
      const auto blocks = lineout_blocks(output(name, lineouts[i]));
      ASSERT_EQ(blocks.size(), 2u) << lineouts[i];
      EXPECT_GT(blocks[1].size(), 100u) << lineouts[i];
      EXPECT_LT(largest(blocks[1]), 1e-10) << lineouts[i];
    }
    if (!timed) return;
    // The steps replayed the kept parts of their matrix, and none was refused.
    long replays = 0, refusals = 0;
    ASSERT_TRUE(kept_counts(output(name, "_debug.txt"), replays, refusals));
    EXPECT_GT(replays, 10);
    EXPECT_EQ(refusals, 0);
  }
};

const Case cases[] = {
    {"linear, cubic", 3, "x + 2*y", "0", square, ""},
    {"x^2, cubic", 3, "x*x", "2", square, ""},
    {"linear, cubic, curved side", 3, "x + 2*y", "0", quarter_disk, ""},
    {"linear, cubic, inner feature", 3, "x + 2*y", "0", square, feature},
    {"linear, quadratic", 2, "x + 2*y", "0", square, ""},
    {"linear, linear", 1, "x + 2*y", "0", square, ""},
};

}  // namespace

// The steady solve: each case exact on its boundary and inside.
TEST_F(ValueConditions, SteadyFieldsTheCellsHoldComeOutExact) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_exact(c, false);
  }
}

// The time run: the field stays exact at t = 0.01 and 0.05, the boundary included, through
// controlled steps that replay the kept matrix parts (the value rows of every replay scaled
// as the residual scales them; scaled otherwise, the boundary values drifted by 1e-6 by
// t = 0.01 and the interior followed).
TEST_F(ValueConditions, TimedFieldsTheCellsHoldStayExactThroughReplayedSteps) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_exact(c, true);
  }
}

// u = v on the boundary while v is free there (its flux given): the boundary rows of u hold
// columns of v's interior unknowns. Both follow v = x + 2y + e^(-pi^2 t) cos(pi x) (whose
// flux through the square's sides is that of x + 2y), u within 2 ERRLIM; the replayed steps
// keep the coupling, so that none of them is refused by the residual check.
TEST_F(ValueConditions, AValueTiedToInteriorUnknownsKeepsItsCouplingInReplayedSteps) {
  write_script("tied",
               "TITLE 'tied'\nSELECT\n  REGRID = OFF\n  NGRID = 5\nVARIABLES\n  u v\nDEFINITIONS\n"
               "  exact = x + 2*y + exp(-pi^2*t)*cos(pi*x)\nEQUATIONS\n  u: dt(u) = div(grad(u))\n"
               "  v: dt(v) = div(grad(v))\nINITIAL VALUES\n  u = exact\n  v = exact\nBOUNDARIES\n  REGION 1\n"
               "    START(0,0) VALUE(u) = v NATURAL(v) = -normal(grad(x + 2*y))\n"
               "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nTIME 0 TO 0.05\nPLOTS\n  FOR T = 0.05\n"
               "  TABLE(u - exact, v - exact) POINTS=6 EXPORT\nEND\n");
  const std::string out = run("-S tied");
  ASSERT_EQ(code, 0) << out;
  const std::string table = output("tied", "_01_1.tbl");
  for (const char* name : {"u - exact", "v - exact"}) {
    const std::vector<double> d = data_block(table, name);
    ASSERT_EQ(d.size(), 36u) << name;
    EXPECT_LT(largest(d), 2 * 0.002) << name;
  }
  long replays = 0, refusals = 0;
  ASSERT_TRUE(kept_counts(output("tied", "_debug.txt"), replays, refusals));
  EXPECT_GT(replays, 10);
  EXPECT_EQ(refusals, 0);
}

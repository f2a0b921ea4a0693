// Tests of the steady-state driver through whole job runs: Poisson errors falling at the
// basis order's rate (both sign forms), an exact quadratic, a nonlinear problem in a few
// Newton steps, one pass when the first error is small, regridding below the error limit, the
// regrid limit with and without an answer, the regrid question's text, the iterated block and
// the FINALLY set, adaptive against uniform meshes at a corner singularity, the split
// threshold when few cells exceed the limit, and a large cell error alone starting a regrid.
#include "solve/CGSolve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "mesh/CompMesh.h"

#include <gtest/gtest.h>

#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "problem/StatusPlot.h"
#include "support/DialogRecord.h"
#include "support/SteadyJob.h"

namespace {

constexpr double pi = 3.14159265358979323846;

const std::string unit_square(const std::string& value) {
  return "BOUNDARIES\nREGION 1 START(0,0) VALUE(u) = " + value +
         " LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
}

// -Laplace u = 2 pi^2 sin(pi x) sin(pi y), u = 0 on the square: u = sin(pi x) sin(pi y).
std::string sine_script(const std::string& select) {
  return "VARIABLES u\nSELECT " + select +
         "\nEQUATIONS u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)\n" + unit_square("0");
}

double sine(double x, double y) { return std::sin(pi * x) * std::sin(pi * y); }

using SteadyStateTest = SteadyJob;

TEST_F(SteadyStateTest, PoissonErrorsFallAtTheOrderOfTheBasis) {
  for (int order : {1, 2, 3}) {
    double previous = 0, slope = 0;
    for (int n : {8, 16}) {
      char select[96];
      snprintf(select, sizeof select, "REGRID = OFF NGRID = %d ORDER = %d", n, order);
      ASSERT_TRUE(run(sine_script(select))) << log();
      EXPECT_EQ(count("GRID "), 1) << "REGRID off: one pass";
      const double e = l2_error(1, sine);
      if (previous > 0) slope = std::log2(previous / e);
      previous = e;
      printf("order %d NGRID %d: cells %d L2 %.3e\n", order, n, live_cells(), e);
    }
    // Unstructured meshes: the rate within a third of the order.
    EXPECT_NEAR(slope, order + 1, 0.35) << "order " << order;
  }
}

// The centre value of sin(pi x) sin(pi y) is 1: the computed one approaches it as the mesh
// and the basis order grow, the error falling with the rest of the field's.
TEST_F(SteadyStateTest, TheCentreValueOfTheSineProblemApproachesOne) {
  const struct {
    const char* select;
    double tolerance;
  } cases[] = {{"REGRID = OFF NGRID = 8 ORDER = 1", 5e-2},
               {"REGRID = OFF NGRID = 16 ORDER = 1", 1e-2},
               {"REGRID = OFF NGRID = 16 ORDER = 2", 5e-5},
               {"REGRID = OFF NGRID = 16 ORDER = 3", 5e-6}};
  double previous = 1;
  for (const auto& c : cases) {
    ASSERT_TRUE(run(sine_script(c.select))) << log();
    const double error = std::fabs(value_at(1, 0.5, 0.5) - 1);
    printf("%s: |u(0.5,0.5) - 1| = %.3e\n", c.select, error);
    EXPECT_LT(error, c.tolerance) << c.select;
    EXPECT_LT(error, previous) << c.select;
    previous = error;
  }
}

TEST_F(SteadyStateTest, TheNegativeFormOfTheEquationGivesTheSameSolution) {
  ASSERT_TRUE(run(sine_script("REGRID = OFF NGRID = 8 ORDER = 2"))) << log();
  const double positive = l2_error(1, sine);
  ASSERT_TRUE(run("VARIABLES u\nSELECT REGRID = OFF NGRID = 8 ORDER = 2\n"
                  "EQUATIONS u: div(grad(u)) + 2*pi^2*sin(pi*x)*sin(pi*y) = 0\n" + unit_square("0")))
      << log();
  EXPECT_NEAR(l2_error(1, sine), positive, 1e-3 * positive);
  EXPECT_LT(positive, 1e-3);
}

TEST_F(SteadyStateTest, AQuadraticSolutionIsExactOnAQuadraticBasis) {
  ASSERT_TRUE(run("VARIABLES u\nSELECT REGRID = OFF NGRID = 6 ORDER = 2\n"
                  "EQUATIONS u: -div(grad(u)) = -4\n" + unit_square("x^2 + y^2")))
      << log();
  EXPECT_LT(l2_error(1, [](double x, double y) { return x * x + y * y; }), 1e-8);
}

TEST_F(SteadyStateTest, ANonlinearProblemConvergesInAFewNewtonSteps) {
  // u = 1 + x + y: (1 + u^2) grad u = (1 + u^2)(1, 1), whose divergence is 4 u.
  ASSERT_TRUE(run("VARIABLES u\nSELECT REGRID = OFF NGRID = 8 ORDER = 2\n"
                  "EQUATIONS u: -div((1 + u^2)*grad(u)) = -4*(1 + x + y)\n" +
                  unit_square("1 + x + y")))
      << log();
  EXPECT_LT(l2_error(1, [](double x, double y) { return 1 + x + y; }), 1e-7) << log();
  const int steps = count("Newton Step");
  EXPECT_GE(steps, 2) << log();
  EXPECT_LE(steps, 8) << log();
}

TEST_F(SteadyStateTest, AnErrorBelowTheLimitMakesOnePass) {
  ASSERT_TRUE(run("VARIABLES u\nSELECT NGRID = 4 ORDER = 1\nEQUATIONS u: -div(grad(u)) = 0\n" +
                  unit_square("x + 2*y")))
      << log();
  EXPECT_EQ(count("GRID "), 1) << log();
  EXPECT_EQ(count("--DONE--"), 1) << log();
  EXPECT_LT(l2_error(1, [](double x, double y) { return x + 2 * y; }), 1e-10);
}

TEST_F(SteadyStateTest, RegriddingBringsTheErrorBelowTheLimit) {
  ASSERT_TRUE(run(sine_script("NGRID = 4 ORDER = 2 ERRLIM = 1e-4"))) << log();
  const PDEData& p = problem();
  EXPECT_GT(count("GRID "), 1) << log();
  EXPECT_LT(count("GRID "), 10) << log();
  EXPECT_LE(p.rms_error, 1e-4) << log();
  EXPECT_EQ(count("GRID LIMIT"), 0) << log();
  EXPECT_LT(l2_error(1, sine), 1e-3);
}

TEST_F(SteadyStateTest, AQuietRunStopsAtTheGridLimitWithoutAsking) {
  options.quiet = true;
  ASSERT_TRUE(run(sine_script("NGRID = 4 ORDER = 1 ERRLIM = 1e-6 GRIDLIMIT = 2"))) << log();
  EXPECT_EQ(count("GRID "), 2 + 1) << "two passes and the limit line\n" << log();
  EXPECT_EQ(count("GRID LIMIT\n"), 1) << log();
  EXPECT_TRUE(asked_questions().empty());
  EXPECT_EQ(count("--DONE--"), 1) << "a normal end on the current mesh\n" << log();
}

TEST_F(SteadyStateTest, AYesAtTheGridLimitGrantsMorePasses) {
  scripted_answers() = {1, 0};
  ASSERT_TRUE(run(sine_script("NGRID = 4 ORDER = 1 ERRLIM = 1e-6 GRIDLIMIT = 2"))) << log();
  // Passes 1 and 2, the yes; passes 3 and 4, the no: the limit stops refining there.
  EXPECT_EQ(asked_questions().size(), 2u);
  EXPECT_EQ(count("GRID LIMIT\n"), 1) << log();
  EXPECT_EQ(count("GRID ") - 1, 4) << log();
}

TEST_F(SteadyStateTest, TheRegridQuestionNamesTheLimitTheCellsAndTheError) {
  ASSERT_TRUE(run(sine_script("NGRID = 4 ORDER = 1 REGRID = OFF"))) << log();
  asked_questions().clear();
  scripted_answers() = {0};
  EXPECT_FALSE(CGSolve::warngrid(problem(), 17, 10, 0.25));
  ASSERT_EQ(asked_questions().size(), 1u);
  EXPECT_EQ(asked_questions()[0],
            "Regrid Limit (10) has been reached.\n 17 Cells exceed ERRLIM control\nMaximum cell error is  0.250000\n"
            "Do you want to continue gridding?\n\n(This regrid limit can be redefined.\nSee GRIDLIMIT in the Help Index.)");
}

// The positions of the sets in the order of their first linear steps.
std::vector<int> solve_order(const std::string& text) {
  std::vector<int> order;
  for (size_t at = text.find("Linear Step 1 "); at != std::string::npos; at = text.find("Linear Step 1 ", at + 1)) {
    const size_t open = text.rfind('(', at);
    order.push_back(std::atoi(text.c_str() + open + 1));
  }
  return order;
}

const std::string four_sets =
    "VARIABLES a b c d\nSELECT REGRID = OFF NGRID = 6 ORDER = 1\n"
    "EQUATIONS a: -div(grad(a)) = 1\n"
    "THEN START_ITERATION b: -div(grad(b)) = 1 + c THEN c: -div(grad(c)) = b END_ITERATION\n"
    "THEN d: -div(grad(d)) = a\n"
    "BOUNDARIES\nREGION 1 START(0,0) VALUE(a) = 0 VALUE(b) = 0 VALUE(c) = 0 VALUE(d) = 0\n"
    "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

TEST_F(SteadyStateTest, AnIteratedBlockRepeatsUntilItsValuesSettle) {
  ASSERT_TRUE(run(four_sets)) << log();
  const std::vector<int> order = solve_order(log());
  ASSERT_GE(order.size(), 6u) << log();
  EXPECT_EQ(order.front(), 1);
  EXPECT_EQ(order.back(), 4);
  for (size_t k = 1; k + 1 < order.size(); ++k) EXPECT_EQ(order[k], k % 2 == 1 ? 2 : 3) << k << "\n" << log();
  EXPECT_EQ(count("EQUATION ITERATION 1\n"), 1) << log();
  EXPECT_EQ(count("EQUATION ITERATION "), 1) << "one line per pass\n" << log();
}

TEST_F(SteadyStateTest, AFinallySetIsSolvedOnceOnTheFinalMesh) {
  ASSERT_TRUE(run(sine_script("NGRID = 4 ORDER = 1 ERRLIM = 3e-3"))) << log();
  const int passes = count("GRID ");
  ASSERT_TRUE(run("VARIABLES u v\nSELECT NGRID = 4 ORDER = 1 ERRLIM = 3e-3\n"
                  "EQUATIONS u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)\nFINALLY v: -div(grad(v)) = u\n"
                  "BOUNDARIES\nREGION 1 START(0,0) VALUE(u) = 0 VALUE(v) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n"))
      << log();
  const std::string text = log();
  EXPECT_GT(passes, 1);
  EXPECT_EQ(count("GRID "), passes) << text;
  EXPECT_EQ(count("(2)Linear Step 1 "), 1) << text;
  EXPECT_GT(text.find("(2)Linear Step 1 "), text.rfind("GRID ")) << "after the last pass\n" << text;
  // -Laplace v = u = sin(pi x) sin(pi y): v = u / (2 pi^2).
  EXPECT_LT(l2_error(2, [](double x, double y) { return sine(x, y) / (2 * pi * pi); }), 2e-3);
}

// u = r^(2/3) sin(2 theta / 3) on the L-shape with its re-entrant corner at the origin
// (theta from the positive x axis, 0 to 3 pi / 2); the angle is taken as atan2 of the point
// turned by -3 pi / 4, so that its cut lies in the missing quadrant.
std::string corner_script(const std::string& select) {
  return "VARIABLES u\nSELECT ORDER = 2 " + select +
         "\nDEFINITIONS th = atan2(-x - y, y - x) + 3*pi/4  ue = (x^2 + y^2)^(1/3)*sin(2*th/3)\n"
         "EQUATIONS u: -div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u) = ue\n"
         "LINE TO (1,0) TO (1,1) TO (-1,1) TO (-1,-1) TO (0,-1) TO CLOSE\nEND\n";
}

double corner(double x, double y) {
  const double th = std::atan2(-x - y, y - x) + 3 * pi / 4;
  return std::cbrt(x * x + y * y) * std::sin(2 * th / 3);
}

TEST_F(SteadyStateTest, AdaptiveRefinementReachesTheCornerErrorWithFewerNodesThanUniform) {
  ASSERT_TRUE(run(corner_script("ERRLIM = 1e-3"))) << log();
  EXPECT_GE(count("GRID "), 2) << "refined at least once\n" << log();
  const double adaptive_error = l2_error(1, corner);
  const int adaptive_nodes = problem().mesh->nnodes;
  int uniform_nodes = 0;
  double uniform_error = 0;
  for (int n : {10, 20, 40, 80}) {
    ASSERT_TRUE(run(corner_script("REGRID = OFF NGRID = " + std::to_string(n)))) << log();
    uniform_error = l2_error(1, corner);
    uniform_nodes = problem().mesh->nnodes;
    printf("uniform NGRID %d: nodes %d L2 %.3e\n", n, uniform_nodes, uniform_error);
    if (uniform_error <= adaptive_error) break;
  }
  printf("adaptive: nodes %d L2 %.3e\n", adaptive_nodes, adaptive_error);
  // Either uniform meshes never got there, or they needed more nodes for it.
  EXPECT_LT(adaptive_nodes, uniform_nodes);
  if (uniform_error <= adaptive_error) {
    EXPECT_GT(uniform_nodes, 2 * adaptive_nodes);
  }
}

// The passes of a run as its "GRID" lines give them.
struct GridLine {
  int cells = 0;
  double rms = 0, max = 0;
};

std::vector<GridLine> grid_lines(const std::string& text) {
  std::vector<GridLine> lines;
  for (size_t at = text.find("GRID "); at != std::string::npos; at = text.find("GRID ", at + 1)) {
    GridLine g;
    int pass = 0, nodes = 0, dof = 0;
    if (sscanf(text.c_str() + at, "GRID %d Nodes=%d Cells=%d DOF=%d RMS ERR=%lf MAX ERR=%lf", &pass, &nodes,
               &g.cells, &dof, &g.rms, &g.max) == 6)
      lines.push_back(g);
  }
  return lines;
}

// -Laplace u = a narrow source: the error sits in the few cells around the spot.
std::string spot_script(const std::string& select) {
  return "VARIABLES u\nSELECT NGRID = 20 ORDER = 2 " + select +
         "\nEQUATIONS u: -div(grad(u)) = exp(-((x-0.3)^2 + (y-0.4)^2)/0.0005)\n" + unit_square("0");
}

// Live cells whose measure exceeds the limit, on the record's current mesh.
int cells_over(const PDEData& p, double limit) {
  const CompMesh& mesh = *p.mesh;
  int n = 0;
  for (int c = 1; c <= mesh.ncells && c <= mesh.measure.length; ++c)
    n += mesh.cell_live(c) && mesh.measure[c] > limit ? 1 : 0;
  return n;
}

// Fewer than one cell in twenty over XERRLIM: the refinement splits down to XERRLIM times
// OVERSPLIT, more cells at once, and one pass fewer reaches the limit. OVERSPLIT = 1 splits
// at XERRLIM itself, the threshold of a run with many cells over the limit.
TEST_F(SteadyStateTest, FewCellsOverTheLimitSplitDownToTheOversplitThreshold) {
  ASSERT_TRUE(run(spot_script("ERRLIM = 1.5e-3 REGRID = OFF"))) << log();
  const int live = live_cells();
  const int over = cells_over(problem(), 1.5e-3);
  EXPECT_EQ(live, 930);
  EXPECT_GT(over, 0);
  EXPECT_LT(over, live / 20) << "the first pass must have fewer than 5% of its cells over the limit";
  EXPECT_GT(cells_over(problem(), 0.2 * 1.5e-3), 2 * over) << "the lower threshold takes many more cells";

  ASSERT_TRUE(run(spot_script("ERRLIM = 1.5e-3"))) << log();
  const std::vector<GridLine> oversplit = grid_lines(log());
  ASSERT_TRUE(run(spot_script("ERRLIM = 1.5e-3 OVERSPLIT = 1"))) << log();
  const std::vector<GridLine> plain = grid_lines(log());

  // Same first pass; with the preset OVERSPLIT 0.2 the refinement adds 420 cells and the run
  // is done in two passes, with the threshold at XERRLIM it adds 42 and needs a third.
  ASSERT_EQ(oversplit.size(), 2u) << log();
  ASSERT_EQ(plain.size(), 3u) << log();
  EXPECT_EQ(oversplit[0].cells, 930);
  EXPECT_EQ(plain[0].cells, 930);
  EXPECT_EQ(oversplit[0].rms, plain[0].rms);
  EXPECT_EQ(oversplit[1].cells, 1350);
  EXPECT_EQ(plain[1].cells, 972);
  EXPECT_EQ(plain[2].cells, 998);
  EXPECT_LE(oversplit[1].rms, 1.5e-3);
  EXPECT_GT(plain[1].rms, 1.5e-3) << "splitting only at the limit leaves the error above it";
  EXPECT_LE(plain[2].rms, 1.5e-3);
}

// The combined (RMS) error is below ERRLIM after the first pass, but one cell's error is above
// 10 ERRLIM: that alone starts the refinement check, and a second pass follows. ENORM = 0
// makes the combined error a plain mean over the cells, so a single spot cannot lift it.
TEST_F(SteadyStateTest, OneCellAboveTenTimesTheLimitStartsARegridAlone) {
  ASSERT_TRUE(run(spot_script("ERRLIM = 1e-3 ENORM = 0"))) << log();
  const std::vector<GridLine> passes = grid_lines(log());
  ASSERT_EQ(passes.size(), 2u) << log();
  EXPECT_EQ(passes[0].cells, 930);
  EXPECT_LT(passes[0].rms, 1e-3) << "the combined error alone would not regrid";
  EXPECT_GT(passes[0].max, 10 * 1e-3);
  EXPECT_EQ(passes[1].cells, 1574);
  EXPECT_LT(passes[1].max, 10 * 1e-3) << "the second pass ends the run";
  EXPECT_EQ(count("GRID LIMIT"), 0) << log();

  // With the limit raised so that 10 ERRLIM lies above the largest cell error, the same first
  // pass is the only one.
  ASSERT_TRUE(run(spot_script("ERRLIM = 1.3e-3 ENORM = 0"))) << log();
  const std::vector<GridLine> one = grid_lines(log());
  ASSERT_EQ(one.size(), 1u) << log();
  EXPECT_LT(one[0].rms, 1.3e-3);
  EXPECT_LT(one[0].max, 10 * 1.3e-3);
  EXPECT_GT(one[0].max, 10 * 1e-3);
}

// The script's method and preconditioner selections reach the solver: its label in the linear
// steps names them (without one, the automatic choice: Orthomin with ILU on this small
// symmetric system). The solution is the same to the solver's tolerance.
TEST_F(SteadyStateTest, TheScriptsSolverSelectionsReachTheSolver) {
  const struct {
    const char* select;
    const char* label;
  } cases[] = {{"", "Orthomin/ILU("},
               {"NOPRECON", "Orthomin/No("},
               {"DIPRECON", "Orthomin/DInv("},
               {"BICGSTAB ILUPRECON", "BiCGstab/ILU("},
               {"ICCG = OFF", "Orthomin/DInv("}};  // "BInv" without blocks falls back to "DInv"
  for (const auto& c : cases) {
    ASSERT_TRUE(run(sine_script(std::string("REGRID = OFF NGRID = 8 ORDER = 2 ") + c.select))) << log();
    EXPECT_EQ(count("Linear Step"), count(c.label)) << c.select << "\n" << log();
    EXPECT_GE(count(c.label), 1) << c.select << "\n" << log();
    EXPECT_LT(l2_error(1, sine), 1e-3) << c.select;
  }
}


// A problem whose solve takes random shadow vectors (a global variable reading VAL keeps the
// boundary block) gives the same bits whatever the job's random numbers and the worker count:
// the shadows do not draw from the job's clock-seeded table.
TEST_F(SteadyStateTest, TheSameScriptGivesTheSameBitsForAnySeedAndWorkerCount) {
  struct Case {
    int threads, seed;
  };
  const Case cases[] = {{1, 1}, {1, 2}, {4, 3}, {4, 1}};
  std::vector<double> first;
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + " seed " + std::to_string(c.seed));
    ASSERT_TRUE(run("SELECT ORDER = 2\nSELECT THREADS = " + std::to_string(c.threads) +
                    "\nSELECT RANDOM_SEED = " + std::to_string(c.seed) +
                    "\nVARIABLES u\nGLOBAL VARIABLES g\nEQUATIONS u: div(grad(u)) = 4\n"
                    "g: g = VAL(u, 0.3, 0.6) + 1\n" + unit_square("x^2 + y^2")))
        << log();
    ASSERT_EQ(count("Linear Step 1 "), 1) << log();
    const SolutionSet& s = *problem().current_solution;
    std::vector<double> bits;
    for (int i = 1; i <= s.nodal[1].length; ++i) bits.push_back(s.nodal[1][i]);
    bits.push_back(s.global_values[1]);
    EXPECT_NEAR(bits.back(), 1 + 0.45, 1e-5);
    if (first.empty()) first = bits;
    ASSERT_EQ(bits.size(), first.size());
    EXPECT_EQ(std::memcmp(bits.data(), first.data(), bits.size() * sizeof(double)), 0);
  }
}


using Rows = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> labels() {
  std::vector<std::string> out;
  for (const auto& row : side_panel_rows()) out.push_back(row.first);
  return out;
}

// The status table: its lines in order, the cell limit's label, the largest-error line by the
// record's tag, the set line; a second table keeps the labels and changes the values.
TEST(SteadyStatus, TheTableLinesInOrder) {
  int panel = 0;
  struct Case {
    int tag, variable, cell_limit;
    const char* cells;
    const char* max_label;  // null: no line
  };
  for (const Case& c : {Case{'G', 2, 100000, "Cells", "Max Xerr(G2)"}, Case{'C', 1, 0, "Cells>Limit", "Max Xerr(V1)"},
                        Case{'x', 0, 100000, "Cells", nullptr}}) {
    side_panel_rows() = {{"old", "line"}};
    PDEData p;
    p.side_panel = &panel;
    p.problem_name = "lshape";
    p.grid = 3;
    p.variable_count = 1;
    p.settings.CELL_LIMIT = c.cell_limit;
    p.rms_error = 0.00125;
    p.job_memory_kib = [] { return int64_t{2048}; };
    p.max_space_error.tag = c.tag;
    p.max_space_error.second = c.variable;
    p.max_space_error.error = 0.5;
    CGSolve::ss_status(p);
    std::vector<std::string> expected = {"lshape", "Elapsed Time", "CPU Time", "Grid", "Nodes", c.cells,
                                         "DOF", "Unknowns", "Mem(KiB)", "RMS Xerr"};
    if (c.max_label) expected.push_back(c.max_label);
    expected.push_back("");
    EXPECT_EQ(labels(), expected);
    const Rows& rows = side_panel_rows();
    EXPECT_EQ(rows[0].second, "") << "the job's name has an empty value";
    EXPECT_EQ(rows[3].second, "3");
    EXPECT_EQ(rows[8].second, "2048");
    EXPECT_EQ(rows[9].second, " 0.00125");
    if (c.max_label) {
      EXPECT_EQ(rows[10].second, " 0.5");
    }
    EXPECT_EQ(p.ss_rows.grid, 4);
    EXPECT_EQ(p.ss_rows.rms, 10);
  }
  // Stages, resolve items, a table-range error and the set lines.
  side_panel_rows().clear();
  PDEData p;
  p.side_panel = &panel;
  p.settings.STAGES = 2;
  p.stage = 2;
  p.resolve_items = {1};
  p.resolve_error = 0.25;
  p.table_error = 1;
  p.status_set = 2;
  CGSolve::ss_status(p);
  const std::vector<std::string> expected = {"", "Elapsed Time", "CPU Time", "Stage", "Grid", "Nodes", "Cells",
                                             "DOF", "Unknowns", "Mem(KiB)", "RMS Xerr", "Resolve Err",
                                             "TABLE RANGE Error", "PDE set"};
  EXPECT_EQ(labels(), expected);
  EXPECT_EQ(side_panel_rows()[3].second, "2");
  EXPECT_EQ(side_panel_rows().back().second, "2");
  p.status_set = -1;
  p.grid = 5;
  CGSolve::ss_status(p);
  EXPECT_EQ(side_panel_rows().back().first, "Final set");
  EXPECT_EQ(side_panel_rows()[4].second, "5") << "the same line, the new value";
  EXPECT_EQ(side_panel_rows().size(), expected.size());
  PDEData console;
  console.console = true;
  console.side_panel = &panel;
  side_panel_rows().clear();
  CGSolve::ss_status(console);
  EXPECT_TRUE(side_panel_rows().empty()) << "the console shows no table";
}

// A whole adaptive run with a side panel: the table at the end, the gauges started, the error
// plot's points of every pass and the convergence plot's steps.
TEST_F(SteadyStateTest, AnAdaptiveRunFillsTheSidePanel) {
  int panel = 0;
  stub_side_panel() = &panel;
  side_panel_rows().clear();
  side_panel_calls().clear();
  reset_side_panel_plots();
  const bool ran = run(corner_script("ERRLIM = 1e-3"));
  stub_side_panel() = nullptr;
  ASSERT_TRUE(ran) << log();
  const PDEData& p = problem();
  const int passes = count("GRID ");
  ASSERT_GE(passes, 2) << log();
  const std::vector<std::string> names = labels();
  for (const char* label : {"Grid", "Nodes", "Cells", "DOF", "Unknowns", "Mem(KiB)", "RMS Xerr"})
    EXPECT_NE(std::find(names.begin(), names.end(), label), names.end()) << label;
  EXPECT_EQ(side_panel_rows()[p.ss_rows.grid - 1].second, std::to_string(p.grid));
  EXPECT_EQ(side_panel_rows()[p.ss_rows.nodes - 1].second, std::to_string(p.mesh->nnodes));
  EXPECT_EQ(side_panel_rows().back().first, "--DONE--");
  const std::vector<std::string>& calls = side_panel_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "progress 1 Start SS 20"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "progress 1 Status Mesh 200"), calls.end());
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [](const std::string& c) { return c.rfind("resizesidepanel 15 ", 0) == 0; }),
            calls.end())
      << testing::PrintToString(calls);
  StatusPlot& error = side_panel_plot(StatusPlot::error_plot);
  ASSERT_EQ(error.traces(), 2);
  ASSERT_EQ(error.points(0), passes + 1) << "the start point and one per pass";
  EXPECT_NEAR(error.y(0, passes), std::log(p.max_error), 1e-12);
  EXPECT_NEAR(error.y(1, passes), std::log(p.rms_error), 1e-12);
  EXPECT_DOUBLE_EQ(error.limit(1), std::log(1e-3));
  StatusPlot& nodes = side_panel_plot(StatusPlot::nodes_plot);
  ASSERT_EQ(nodes.points(0), passes);
  EXPECT_EQ(nodes.y(0, passes - 1), p.mesh->nnodes);
  EXPECT_EQ(nodes.y(1, passes - 1), p.mesh->ncells);
  EXPECT_LT(nodes.y(0, 0), nodes.y(0, passes - 1)) << "the mesh grew";
  StatusPlot& conv = side_panel_plot(StatusPlot::conv_plot);
  EXPECT_GE(conv.points(1), 2) << "the start point and the steps of the last set";
  reset_side_panel_plots();
}

}  // namespace

// The kept parts of a linear time step's matrix (J = K + w M): a problem whose coefficients
// stay takes them at every controlled step; one whose conductivity grows with time has some
// replays refused by the residual check and still follows its exact solution. The solver's
// factor of K + w0 M serves the replays while w stays near w0, with the values of a run by
// the direct solver.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/HeatLadder.h"
#include "support/TimeRunOutput.h"

namespace {

// The rod u_t = div(k grad u), u(0) = 0, insulated at x = 1, from the mode sin(3 pi x / 2):
// u(1, t) = -exp(-(9 pi^2 / 4) int_0^t k).
std::string rod(const std::string& k) {
  return "TITLE 'rod'\nCOORDINATES CARTESIAN1\nVARIABLES u\nDEFINITIONS k = " + k +
         "\nEQUATIONS u: dt(u) = div(k*grad(u))\nINITIAL VALUES u = sin(3*pi*x/2)\n"
         "BOUNDARIES REGION 1 START(0) POINT VALUE(u) = 0 LINE TO (1)\n"
         "TIME 0 TO 0.05\nPLOTS FOR T = 0.05 TABLE(u) POINTS=(3) EXPORT\nEND\n";
}

class StepMatrices : public ConsoleProgram {
protected:
  // Runs the rod with conductivity k; u(1, 0.05), the step count and the kept-part counts.
  double run_rod(const std::string& name, const std::string& k, int& steps, long& replays, long& refusals) {
    write_script(name, rod(k));
    const std::string out = run("-S " + name);
    EXPECT_EQ(code, 0) << out;
    const std::string folder = output_dir(name);
    steps = static_cast<int>(heat_ladder::steps_of(read_file(folder + name + "_log.txt")).size());
    EXPECT_TRUE(kept_counts(read_file(folder + name + "_debug.txt"), replays, refusals)) << name;
    const auto u = heat_ladder::data_block(read_file(folder + name + "_01_1.tbl"), "u");
    EXPECT_EQ(u.size(), 3u);
    return u.size() == 3 ? u[2] : 0;
  }
};

constexpr double lambda = 9 * M_PI * M_PI / 4, errlim = 0.002;

}  // namespace

// Constant conductivity: every controlled step after the first takes the kept parts (the
// start-up's steps at two weights give them), none is refused, and u(1, 0.05) stays within
// 2 ERRLIM of -exp(-lambda 0.05).
TEST_F(StepMatrices, ConstantCoefficientsTakeTheKeptPartsAtEveryStep) {
  int steps = 0;
  long replays = 0, refusals = 0;
  const double u = run_rod("constant", "1", steps, replays, refusals);
  EXPECT_EQ(refusals, 0);
  EXPECT_GE(replays, steps - 2) << steps;
  EXPECT_NEAR(u, -std::exp(-lambda * 0.05), 2 * errlim);
}

// k = 1 + 20 t: the matrix moves every step. Replays whose residual left more than the
// iteration's target are refused and solved again from a new assembly (3 of 36 here);
// u(1, 0.05) = -exp(-lambda (t + 10 t^2)) within 2 ERRLIM (measured 3.3e-4 off).
TEST_F(StepMatrices, AGrowingConductivityRefusesStaleParts) {
  int steps = 0;
  long replays = 0, refusals = 0;
  const double u = run_rod("growing", "1 + 20*t", steps, replays, refusals);
  EXPECT_GE(refusals, 1);
  EXPECT_GT(replays, 0);
  const double t = 0.05;
  EXPECT_NEAR(u, -std::exp(-lambda * (t + 10 * t * t)), 2 * errlim);
}

// The heat rectangle on NGRID 10 (271 unknowns, TERRLIM 1e-4): most replays take the
// solver's factor made at an earlier weight (69 of 79 here), and a replay whose weight has
// drifted by more than half from the factor's has it made again (10 here, as the steps
// grow). The values at the three plot times are those of the same run by the direct solver,
// whose steps and weights are the same, within the solvers' tolerances (on 1,013 unknowns
// measured 3e-11 of |u0|); the direct run takes no factor.
TEST_F(StepMatrices, TheFactorServesWhileTheWeightStaysNear) {
  struct Run {
    std::string name, select;
    long reuses = 0, drifts = 0;
    std::vector<std::vector<double>> tables;
    size_t steps = 0;
  };
  Run runs[2];
  runs[0].name = "factor_iterative";
  runs[1].name = "factor_direct";
  runs[0].select = "  NGRID = 10\n";
  runs[1].select = "  NGRID = 10\n  DIRECT = ON\n";
  for (Run& r : runs) {
    write_script(r.name, heat_ladder::script("1e-4", 2, r.select));
    const std::string out = run("-S " + r.name);
    ASSERT_EQ(code, 0) << out;
    const std::string folder = output_dir(r.name);
    ASSERT_TRUE(factor_counts(read_file(folder + r.name + "_debug.txt"), r.reuses, r.drifts)) << r.name;
    r.steps = heat_ladder::steps_of(read_file(folder + r.name + "_log.txt")).size();
    for (int k = 1; k <= heat_ladder::plot_count; ++k)
      r.tables.push_back(
          heat_ladder::data_block(read_file(folder + r.name + "_01_" + std::to_string(k) + ".tbl"), "u"));
  }
  const Run& iterative = runs[0];
  const Run& direct = runs[1];
  EXPECT_GE(iterative.reuses, static_cast<long>(iterative.steps) / 2) << iterative.steps;
  EXPECT_GE(iterative.drifts, 1);
  EXPECT_EQ(direct.reuses, 0);
  EXPECT_EQ(iterative.steps, direct.steps);
  const double u0 = heat_ladder::norm(heat_ladder::initial_table());
  for (int k = 0; k < heat_ladder::plot_count; ++k) {
    ASSERT_EQ(iterative.tables[k].size(), static_cast<size_t>(heat_ladder::table_points));
    ASSERT_EQ(direct.tables[k].size(), static_cast<size_t>(heat_ladder::table_points));
    EXPECT_LT(heat_ladder::norm(iterative.tables[k], &direct.tables[k]), 1e-8 * u0) << "table " << k + 1;
  }
}

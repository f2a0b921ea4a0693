// The kept parts of a linear time step's matrix (J = K + w M): a problem whose coefficients
// stay takes them at every controlled step; one whose conductivity grows with time has some
// replays refused by the residual check and still follows its exact solution.
#include <cmath>
#include <cstdlib>
#include <string>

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

// The stiff equation y' = -10^4 (y - cos t) - sin t, y(0) = 2 (y = cos t + exp(-10^4 t)) at
// TERRLIM 1e-4 and 1e-5: both plot-time errors fall with the limit, the steps are long once
// the transient has died, and the tighter run stays under 300 steps.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"

namespace {

double first_of_block(const std::string& text, const std::string& name) {
  const size_t at = text.find("DATA { " + name + " }");
  if (at == std::string::npos) return NAN;
  std::istringstream in(text.substr(text.find('}', at) + 1));
  double v = NAN;
  in >> v;
  return v;
}

using StiffLadder = ConsoleProgram;

}  // namespace

TEST_F(StiffLadder, TheErrorsFallWithTheLimitAndTheSlowPartTakesLongSteps) {
  const std::string script = read_file(EXAMPLES_DIR "/stiff_ode.pde");
  const std::string line = "TERRLIM = 1e-4";
  ASSERT_NE(script.find(line), std::string::npos);
  const double limits[] = {1e-4, 1e-5}, at[] = {2e-4, 1.0};
  double errors[2][2];
  for (int n = 0; n < 2; ++n) {
    const std::string name = "stiff" + std::to_string(n);
    std::string text = script;
    text.replace(text.find(line), line.size(), n == 0 ? "TERRLIM = 1e-4" : "TERRLIM = 1e-5");
    write_script(name, text);
    const std::string out = run("-S " + name);
    ASSERT_EQ(code, 0) << out;
    for (int k = 0; k < 2; ++k) {
      const double y = first_of_block(read_file(output_dir(name) + name + "_01_" + std::to_string(k + 1) + ".tbl"), "y");
      errors[n][k] = std::fabs(y - (std::cos(at[k]) + std::exp(-1e4 * at[k])));
    }
    const std::string log = read_file(output_dir(name) + name + "_log.txt");
    int steps = 0;
    for (size_t p = log.find("| Step "); p != std::string::npos; p = log.find("| Step ", p + 1)) {
      ++steps;
      const double t = std::stod(log.substr(log.find("Time=", p) + 5));
      const double dt = std::stod(log.substr(log.find("Dt=", p) + 3));
      if (t > 0.1 && std::fabs(t - 1.0) > 1e-12) {
        EXPECT_GT(dt, 0.01) << limits[n] << " at " << t;
      }
    }
    if (n == 1) {
      EXPECT_LT(steps, 300);
    }
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_LT(errors[0][k], 20 * limits[0]) << at[k];
    EXPECT_LT(errors[1][k], errors[0][k]) << at[k];
  }
}

// The order of the time integration on the two-mode heat problem (about 1,000 P2 unknowns, a
// fixed mesh): the slope of log(time error) against log(steps) is -TORDER or steeper for
// TORDER 1, 2 and 3, both along a TERRLIM ladder and at fixed steps. Time errors are the
// largest relative L2 difference over the plot times from a tightly controlled reference
// run on the same mesh.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/HeatLadder.h"

namespace {

using heat_ladder::plot_count;

struct Rung {
  double steps = 0, error = 0;
};

// The least-squares slope of log(error) against log(steps).
double slope(const std::vector<Rung>& rungs) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(rungs.size());
  for (const Rung& r : rungs) {
    const double x = std::log(r.steps), y = std::log(r.error);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

class TimeOrderLadder : public ConsoleProgram {
protected:
  void SetUp() override {
    ConsoleProgram::SetUp();
    write_script("reference", heat_ladder::script("1e-8", 3));
    reference = tables("reference");
    scale = heat_ladder::norm(heat_ladder::initial_table());
  }
  std::vector<std::vector<double>> tables(const std::string& name) {
    std::vector<std::vector<double>> out;
    const std::string said = run("-S " + name);
    EXPECT_EQ(code, 0) << said;
    for (int k = 1; k <= plot_count; ++k)
      out.push_back(heat_ladder::data_block(
          read_file(output_dir(name) + name + "_01_" + std::to_string(k) + ".tbl"), "u"));
    return out;
  }
  // One run: its accepted steps and its largest error over the plot times.
  Rung rung(const std::string& name, const std::string& terrlim, int torder, const std::string& extra) {
    write_script(name, heat_ladder::script(terrlim, torder, extra));
    const auto u = tables(name);
    Rung r;
    r.steps = static_cast<double>(heat_ladder::steps_of(read_file(output_dir(name) + name + "_log.txt")).size());
    for (int k = 0; k < plot_count && k < static_cast<int>(u.size()); ++k) {
      EXPECT_EQ(u[k].size(), size_t(heat_ladder::table_points)) << name;
      r.error = std::max(r.error, heat_ladder::norm(u[k], &reference[k]) / scale);
    }
    printf("%s: TORDER %d TERRLIM %s steps %g error %.3e\n", name.c_str(), torder, terrlim.c_str(), r.steps, r.error);
    return r;
  }
  std::vector<std::vector<double>> reference;
  double scale = 1;
};

}  // namespace

// From a first step of 1e-3, TERRLIM quartered three times from 1e-5 (to 1.5625e-7): slopes
// -1.08, -1.87, -3.09 measured (steps about 130 to 450); each is -TORDER or steeper within 0.3.
TEST_F(TimeOrderLadder, AlongTheLimitLadderTheErrorFallsAtTheOrderOfTheFormula) {
  const char* limits[] = {"1e-5", "2.5e-6", "6.25e-7", "1.5625e-7"};
  for (int torder : {1, 2, 3}) {
    std::vector<Rung> rungs;
    for (int n = 0; n < 4; ++n)
      rungs.push_back(rung("limit" + std::to_string(torder) + "_" + std::to_string(n), limits[n], torder,
                           "  DELTAT = 1e-3\n"));
    const double s = slope(rungs);
    printf("TORDER %d slope %.2f\n", torder, s);
    EXPECT_LT(s, -torder + 0.3) << "TORDER " << torder;
    EXPECT_GT(rungs.back().steps, rungs.front().steps) << "TORDER " << torder;
  }
}

// SELECT FIXDT at DELTAT 1e-3 and 5e-4 (300 and 600 steps): slopes 0.91, 2.09, 3.38 measured.
// The third order holds only because the start-up's first level is sharpened: with its plain
// backward-Euler level TORDER 3 fell at second order and stayed above TORDER 2's error
// (1.9e-3 and 5.2e-4 against 1.2e-3 and 2.8e-4).
TEST_F(TimeOrderLadder, AtFixedStepsEachOrderConvergesAtItsRate) {
  for (int torder : {1, 2, 3}) {
    std::vector<Rung> rungs;
    for (const char* dt : {"1e-3", "5e-4"})
      rungs.push_back(rung("fixed" + std::to_string(torder) + "_" + dt, "1e-5", torder,
                           std::string("  DELTAT = ") + dt + "\n  FIXDT\n"));
    const double s = slope(rungs);
    printf("TORDER %d fixed-step slope %.2f\n", torder, -s);
    EXPECT_NEAR(-s, torder, 0.4) << "TORDER " << torder;
    EXPECT_GE(-s, torder - 0.1) << "TORDER " << torder;
  }
}

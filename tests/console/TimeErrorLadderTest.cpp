// The time error of the two-mode heat problem on the rectangle follows TERRLIM: runs at
// TERRLIM 1e-3 ... 1e-6 on about 1,000 P2 unknowns with a fixed mesh, each compared at the
// plot times with a tightly controlled reference run on the same mesh.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/HeatLadder.h"

namespace {

using heat_ladder::plot_count;

class TimeErrorLadder : public ConsoleProgram {
protected:
  // Runs the script and returns its tables at the three plot times.
  std::vector<std::vector<double>> tables(const std::string& name) {
    std::vector<std::vector<double>> out;
    const std::string said = run("-S " + name);
    EXPECT_EQ(code, 0) << said;
    for (int k = 1; k <= plot_count; ++k) {
      out.push_back(heat_ladder::data_block(
          read_file(output_dir(name) + name + "_01_" + std::to_string(k) + ".tbl"), "u"));
      EXPECT_EQ(out.back().size(), size_t(heat_ladder::table_points)) << name << " " << k;
    }
    return out;
  }
};

}  // namespace

// The time error of a run is its largest relative L2 error over the plot times 0.01, 0.1, 0.3.
// TORDER 2: it falls at least 2.5x per decade of TERRLIM and stays below 100 TERRLIM.
// TORDER 3: at least 4x per decade and below 2 TERRLIM (measured 2.3e-4, 4.5e-5, 7.0e-6,
// 8.8e-7; before the start-up's first level was sharpened for third order, 2.5e-6 at 1e-6).
// The steps at TERRLIM 1e-4 grow as the fast mode dies: every step after t = 0.2 but the one
// landing on the end time is at least 8x the step before t = 0.01.
// The reference runs at TERRLIM 1e-8, TORDER 3 (its difference from a 1e-9 run is 1e-8).
TEST_F(TimeErrorLadder, TheTimeErrorFollowsTheLimitByDecades) {
  write_script("reference", heat_ladder::script("1e-8", 3));
  const auto reference = tables("reference");
  const auto u0 = heat_ladder::initial_table();
  const double scale = heat_ladder::norm(u0);
  const char* limits[] = {"1e-3", "1e-4", "1e-5", "1e-6"};
  for (int torder : {2, 3}) {
    std::vector<std::vector<double>> errors;  // [decade][plot time]
    std::vector<double> largest;              // [decade], over the plot times
    for (int n = 0; n < 4; ++n) {
      const std::string name = "run" + std::to_string(torder) + "_" + std::to_string(n);
      write_script(name, heat_ladder::script(limits[n], torder));
      const auto u = tables(name);
      if (u.size() != plot_count || u[0].size() != u0.size()) return;
      errors.emplace_back();
      for (int k = 0; k < plot_count; ++k) errors.back().push_back(heat_ladder::norm(u[k], &reference[k]) / scale);
      if (torder == 2 && n == 1) {
        const auto steps = heat_ladder::steps_of(read_file(output_dir(name) + name + "_log.txt"));
        double before = 0;
        for (auto [t, dt] : steps) {
          if (t < 0.01) before = dt;
        }
        ASSERT_GT(before, 0);
        for (auto [t, dt] : steps) {
          if (t > 0.2 && t < 0.3 - 1e-12) {
            EXPECT_GE(dt, 8 * before) << t;
          }
        }
      }
    }
    for (int n = 0; n < 4; ++n) {
      const double terrlim = std::pow(10.0, -3 - n);
      const double worst = *std::max_element(errors[n].begin(), errors[n].end());
      largest.push_back(worst);
      const bool third = torder == 3;
      const double fall = third ? 4.0 : 2.5, bound = third ? 2.0 : 100.0;
      EXPECT_LT(worst, bound * terrlim) << "TORDER " << torder << " TERRLIM " << terrlim;
      if (n > 0) {
        EXPECT_GE(largest[n - 1] / worst, fall)
            << "TORDER " << torder << " TERRLIM " << terrlim << ": " << largest[n - 1] << " " << worst;
      }
    }
  }
}

// Regrids of a time run: SELECT STARTUPREGRID refines the mesh right after the start-up, and
// the regrid after each step refines the cells a travelling peak reaches, so its fine cells
// follow the exact peak path.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/HeatLadder.h"

namespace {

// The cell count of the job log's step line of step n (0 when there is none).
int cells_at_step(const std::string& log, int n) {
  const size_t at = log.find("| Step " + std::to_string(n) + " Time=");
  if (at == std::string::npos) return 0;
  const size_t c = log.find("Cells=", at);
  return c == std::string::npos ? 0 : std::stoi(log.substr(c + 6));
}

class TimeRegrid : public ConsoleProgram {
protected:
  void copy_example(const std::string& name, const std::string& as) {
    std::ofstream(dir + "/" + as + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  }
  std::string output(const std::string& name, const std::string& file) {
    return read_file(dir + "/" + name + "_output/" + file);
  }
  std::vector<double> table(const std::string& name, int k, const std::string& block) {
    return heat_ladder::data_block(output(name, name + "_01_" + std::to_string(k) + ".tbl"), block);
  }
};

}  // namespace

// The narrow source's first mesh is uniform (u = 0 has no error). With STARTUPREGRID the step
// after the start-up already runs on the refined mesh (100 -> 104 cells) and PRINT(GRID)
// logs the mesh and its values; without it the mesh changes only after step 3. u(0.5, 0.01)
// = (w/2D)(sqrt(w^2 + 4Dt) - w) = 0.0032792 within 2 ERRLIM (measured 0.0032815).
TEST_F(TimeRegrid, TheStartUpRegridRefinesBeforeTheControlledSteps) {
  copy_example("startup_regrid", "startup_regrid");
  std::string out = run("-S startup_regrid");
  ASSERT_EQ(code, 0) << out;
  const std::string log = output("startup_regrid", "startup_regrid_log.txt");
  const int before = cells_at_step(log, 2), after = cells_at_step(log, 3);
  EXPECT_GT(before, 0) << log;
  EXPECT_GT(after, before) << log;
  EXPECT_NE(log.find("PRINTMESH=1 DBGRID=0\n"), std::string::npos);
  EXPECT_NE(log.find("REFINED"), std::string::npos);
  EXPECT_NE(log.find("REGRID UCOF\n"), std::string::npos);
  const std::vector<double> u = table("startup_regrid", 1, "u");
  ASSERT_EQ(u.size(), 11u);
  const double w = 0.004, D = 0.01, t = 0.01;
  const double exact = w / (2 * D) * (std::sqrt(w * w + 4 * D * t) - w);
  EXPECT_NEAR(exact, 0.0032792, 1e-7);
  EXPECT_NEAR(u[5], exact, 2 * 0.002 * exact);

  std::string script = read_file(dir + "/startup_regrid.pde");
  script.erase(script.find("  STARTUPREGRID\n"), 16);
  std::ofstream(dir + "/plain.pde") << script;
  out = run("-S plain");
  ASSERT_EQ(code, 0) << out;
  const std::string plain = output("plain", "plain_log.txt");
  EXPECT_EQ(cells_at_step(plain, 3), cells_at_step(plain, 2)) << plain;
  EXPECT_EQ(plain.find("REGRID UCOF"), std::string::npos);
}

// The Gaussian travels from x = 0.3 to 1.5 on a mesh of 0.02 cells refined at the start only.
// At each plot time T the cell at the exact peak x0 + T is at most half the first mesh's size
// (measured 0.005 ... 0.01), the cells 0.3 ahead of it are not yet refined and those 0.3
// behind it are merged back to the first size, so the mesh ends smaller than it started
// (238 -> 119 cells: the refinement around the start is gone). The values stay within 5e-3 of the exact solution
// (measured 1.7e-3 ... 2.7e-3 of a peak of 0.5 ... 0.27: the error of the transport
// accumulates over some thousand steps; each step's error meets TERRLIM).
TEST_F(TimeRegrid, TheFineCellsFollowTheTravellingPeak) {
  copy_example("refining_gaussian", "gauss");
  const std::string out = run("-S gauss");
  ASSERT_EQ(code, 0) << out;
  const double x0 = 0.3, spacing = 0.01;  // 201 table points on [0, 2]
  const double base = 0.02;               // the first mesh's cells away from the start
  auto at = [&](const std::vector<double>& v, double x) { return v[static_cast<size_t>(std::lround(x / spacing))]; };
  const double times[] = {0.3, 0.6, 0.9, 1.2};
  for (int k = 1; k <= 4; ++k) {
    const double T = times[k - 1], peak = x0 + T;
    const std::vector<double> size = table("gauss", k, "cell_size"), u = table("gauss", k, "u"),
                              exact = table("gauss", k, "exact");
    ASSERT_EQ(size.size(), 201u);
    ASSERT_EQ(u.size(), 201u);
    ASSERT_EQ(exact.size(), 201u);
    EXPECT_LE(at(size, peak), 0.5 * base + 1e-9) << "T " << T;
    if (peak + 0.3 <= 2) {
      EXPECT_GE(at(size, peak + 0.3), 0.9 * base) << "T " << T;
    }
    EXPECT_GE(at(size, peak - 0.3), 0.9 * base) << "T " << T;
    // The table's largest value sits at the exact peak.
    const size_t top = std::max_element(u.begin(), u.end()) - u.begin();
    EXPECT_NEAR(top * spacing, peak, 0.011) << "T " << T;
    double worst = 0;
    for (size_t j = 0; j < u.size(); ++j) worst = std::max(worst, std::fabs(u[j] - exact[j]));
    EXPECT_LT(worst, 5e-3) << "T " << T;
  }
  const std::string log = output("gauss", "gauss_log.txt");
  const int first = cells_at_step(log, 2);
  const size_t last = log.rfind("| Step ");
  ASSERT_NE(last, std::string::npos);
  const int final_cells = std::stoi(log.substr(log.find("Cells=", last) + 6));
  EXPECT_LT(final_cells, first) << first << " " << final_cells;
}

// A time run stopped by its step floor: the rod's end value jumps at t = 0.02, its steps
// shrink below the HALT threshold there, and the run ends with the floor's text while the
// tables and plots of the plot times before the jump stay whole.
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/HeatLadder.h"
#include "support/PlotFileRead.h"

namespace {

constexpr const char* floor_script =
    "TITLE 'floor'\nCOORDINATES CARTESIAN1\nSELECT DELTAT = 1e-3\nVARIABLES u\n"
    "EQUATIONS u: dt(u) = div(grad(u))\nINITIAL VALUES u = sin(3*pi*x/2)\n"
    "BOUNDARIES REGION 1 START(0) POINT VALUE(u) = ustep(t - 0.02) LINE TO (1)\n"
    "TIME 0 TO 0.05 HALT 1e-4\n"
    "PLOTS FOR T = 0.01 0.015 TABLE(u) POINTS=(11) EXPORT ELEVATION(u) FROM (0) TO (1)\nEND\n";

class TimeFloor : public ConsoleProgram {};

}  // namespace

TEST_F(TimeFloor, ARunStoppedByItsStepFloorLeavesItsFilesWhole) {
  write_script("floor", floor_script);
  const std::string out = run("-S floor");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("Timestep has fallen below halt threshold!"), std::string::npos) << out;
  const std::string folder = output_dir("floor");
  const auto steps = heat_ladder::steps_of(read_file(folder + "floor_log.txt"));
  ASSERT_FALSE(steps.empty());
  EXPECT_GT(steps.back().first, 0.015);
  EXPECT_LT(steps.back().first, 0.0201);
  // Both tables hold their 11 values, u(0) = 0 before the jump and u(1) < 0.
  for (int k = 1; k <= 2; ++k) {
    const std::vector<double> u =
        heat_ladder::data_block(read_file(folder + "floor_01_" + std::to_string(k) + ".tbl"), "u");
    ASSERT_EQ(u.size(), 11u) << k;
    EXPECT_EQ(u[0], 0) << k;
    EXPECT_LT(u[10], -0.5) << k;
  }
  // The plot record file reads to its end: one group per plot time shown.
  const PlotFileRead record = read_plot_file(folder + "floor.pg8");
  EXPECT_EQ(record.error, "");
  EXPECT_GE(record.groups.size(), 2u);
  // No restart file of an end that was not reached.
  EXPECT_FALSE(exists(folder + "floor_restart.xfr"));
}

// The two-mode heat problem on the rectangle [0,2] x [0,1] through the console program:
// u(2, 0.5, t) = exp(-17 pi^2 t / 16) + exp(-193 pi^2 t / 16) at the plot times.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"

namespace {

// The numbers of the table block "DATA { <name> }" of a table file.
std::vector<double> data_block(const std::string& text, const std::string& name) {
  std::vector<double> out;
  const size_t at = text.find("DATA { " + name + " }");
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(text.find('}', at) + 1));
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

double exact_at_corner(double t) {
  return std::exp(-17 * M_PI * M_PI / 16 * t) + std::exp(-193 * M_PI * M_PI / 16 * t);
}

using HeatRectangle = ConsoleProgram;

}  // namespace

// The known values 1.2045093, 0.3504188, 0.0430266 of u(2, 0.5) at t = 0.01, 0.1, 0.3, and the
// whole 5 x 3 table, within 2 ERRLIM u0(2, 0.5) = 2 * 0.002 * 2 (default ERRLIM, REGRID on).
TEST_F(HeatRectangle, TheExampleFollowsBothModesAtItsPlotTimes) {
  std::ofstream(dir + "/heat_rectangle.pde") << read_file(EXAMPLES_DIR "/heat_rectangle.pde");
  const std::string out = run("-S heat_rectangle");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find(", end time 0.3\n"), std::string::npos) << out;
  const double tolerance = 2 * 0.002 * 2;
  const double times[] = {0.01, 0.1, 0.3};
  const double known[] = {1.2045093, 0.3504188, 0.0430266};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(exact_at_corner(times[i]), known[i], 1e-7);
    const std::string file = "heat_rectangle_01_" + std::to_string(i + 1) + ".tbl";
    const std::string table = read_file(output_dir("heat_rectangle") + file);
    const std::vector<double> u = data_block(table, "u"), exact = data_block(table, "exact");
    ASSERT_EQ(u.size(), 15u) << table;
    ASSERT_EQ(exact.size(), 15u) << table;
    EXPECT_NEAR(u[9], known[i], tolerance) << file;  // row y = 0.5, column x = 2
    EXPECT_NEAR(exact[9], known[i], 1e-6) << file;
    for (size_t j = 0; j < u.size(); ++j) EXPECT_NEAR(u[j], exact[j], tolerance) << file << " " << j;
  }
}

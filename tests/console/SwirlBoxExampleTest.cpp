// The swirled box through the console program: a tetrahedral mesh moving with a swirl that
// vanishes on the walls, reconnected between the time steps, reaches its end time with every
// tetrahedron positive, its volume 2 and u = x + 2y + 3z kept to round-off.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/TimeRunOutput.h"

namespace {

class SwirlBoxExample : public ConsoleProgram {
protected:
  void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name + ".pde") << text; }
  std::string output(const std::string& name, const std::string& file) {
    return read_file(dir + "/" + name + "_output/" + name + file);
  }
  // The mesh of a transfer file: the cell count, the smallest and largest six-fold signed
  // volume and the total volume.
  struct Tets {
    size_t cells = 0;
    double least = 1e300, most = -1e300, volume = 0;
  };
  Tets tets(const std::string& name, const std::string& file) {
    const TransferTets t = transfer_tets(output(name, file));
    Tets s;
    s.cells = t.cells.size();
    for (const auto& c : t.cells) {
      const double v6 = transfer_tet_volume6(t, c);
      s.least = std::min(s.least, v6);
      s.most = std::max(s.most, v6);
      s.volume += v6 / 6;
    }
    return s;
  }
  void expect_swirled_box(const std::string& name);
};

}  // namespace

// The run of a swirled box example (its files copied beside the script first): it reaches its
// end time with every tetrahedron of the starting and the final mesh positive, the box's volume
// 2, u = x + 2y + 3z on the 5 x 3 x 3 table and more than ten reconnection calls that changed
// the mesh.
void SwirlBoxExample::expect_swirled_box(const std::string& name) {
  const std::string out = run(std::string("-S ") + name);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("DONE  " + name + ": ended normally\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", end time 1.2\n"), std::string::npos) << out;
  // The starting mesh fixes the orientation: every cell at the end has the same sign and the
  // box keeps its volume.
  const Tets start = tets(name, "_initialmesh.xfr"), end = tets(name, "_restart.xfr");
  ASSERT_GT(start.cells, 100u);
  ASSERT_GT(end.cells, 100u);
  const double sign = start.least > 0 ? 1 : -1;
  EXPECT_GT(sign * start.least, 0);
  EXPECT_GT(sign * start.most, 0);
  EXPECT_GT(sign * end.least, 1e-9);
  EXPECT_GT(sign * end.most, 1e-9);
  EXPECT_NEAR(sign * start.volume, 2.0, 1e-12);
  EXPECT_NEAR(sign * end.volume, 2.0, 1e-12);
  // The table on the 5 x 3 x 3 grid: u itself against x + 2y + 3z, and the difference.
  const std::string table = output(name, "_01_1.tbl");
  const std::vector<double> u = data_block(table, "u"), du = data_block(table, "u - exact");
  ASSERT_EQ(u.size(), 45u);
  ASSERT_EQ(du.size(), 45u);
  for (size_t k = 0; k < u.size(); ++k) {
    const double x = 0.5 * static_cast<double>(k % 5), y = 0.5 * static_cast<double>(k / 5 % 3),
                 z = 0.5 * static_cast<double>(k / 15);
    EXPECT_NEAR(u[k], x + 2 * y + 3 * z, 1e-9) << k;
    EXPECT_LT(std::fabs(du[k]), 1e-9) << k;
  }
  const std::string summary = output(name, "_1.p01");
  const size_t volume_at = summary.find(" integral(1)=");
  ASSERT_NE(volume_at, std::string::npos) << summary;
  EXPECT_NEAR(std::strtod(summary.c_str() + volume_at + 13, nullptr), 2.0, 1e-12);
  // The run reconnected: the log counts the operations of every call that changed the mesh.
  const std::string log = output(name, "_log.txt");
  int changes = 0;
  for (size_t at = log.find("Mesh Reconnect: "); at != std::string::npos; at = log.find("Mesh Reconnect: ", at + 1))
    ++changes;
  EXPECT_GT(changes, 10);
}

// The box of one extruded layer over a rectangle.
TEST_F(SwirlBoxExample, ReconnectionKeepsTheTetrahedraPositiveAndTheLinearFieldExact) {
  write("swirl_box_reconnect", read_file(EXAMPLES_DIR "/swirl_box_reconnect.pde"));
  expect_swirled_box("swirl_box_reconnect");
}

// The same box read from an OBJ surface and filled by the 3D front.
TEST_F(SwirlBoxExample, TheBoxOfAnOBJSurfaceStaysPositiveAndExactThroughReconnection) {
  for (const char* file : {"obj_swirl.pde", "obj_swirl.obj"})
    std::ofstream(dir + "/" + file) << read_file(std::string(EXAMPLES_DIR "/") + file);
  expect_swirled_box("obj_swirl");
}

// Without reconnection the swirl turns cells near the centre over: every step that inverts a
// tetrahedron is refused and cut, and when the cuts reach the step floor the run stops with a
// message naming the time and the place, instead of carrying inverted cells to the end time.
TEST_F(SwirlBoxExample, WithoutReconnectionAStepThatTurnsACellOverIsRefusedAndTheRunStops) {
  std::string script = read_file(EXAMPLES_DIR "/swirl_box_reconnect.pde");
  const std::string line = "  RECONNECT(SWAP, PURGE, INSERT, RECENTER)\n";
  const size_t at = script.find(line);
  ASSERT_NE(at, std::string::npos);
  script.erase(at, line.size());
  write("swirl_box_fixed", script);
  const std::string out = run("-S swirl_box_fixed");
  EXPECT_NE(code, 0) << out;
  EXPECT_NE(out.find("DONE  swirl_box_fixed: stopped by an error\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Timestep has fallen below halt threshold!\nThe moving mesh turns over at T="), std::string::npos)
      << out;
  const size_t t_at = out.find("turns over at T=");
  ASSERT_NE(t_at, std::string::npos) << out;
  const double t = std::strtod(out.c_str() + t_at + 16, nullptr);
  EXPECT_GT(t, 0.1);
  EXPECT_LT(t, 1.2);
  // The log names each refused step, and the run never reached its end time.
  const std::string log = output("swirl_box_fixed", "_log.txt");
  EXPECT_NE(log.find("STEP REFUSED at T="), std::string::npos) << log;
  EXPECT_EQ(out.find(", end time 1.2\n"), std::string::npos) << out;
}

// The same with a fixed step of 0.05: the first step that turns a cell over ends the run, the
// message naming its time and the cell.
TEST_F(SwirlBoxExample, AFixedStepThatTurnsACellOverEndsTheRun) {
  std::string script = read_file(EXAMPLES_DIR "/swirl_box_reconnect.pde");
  const std::string line = "  RECONNECT(SWAP, PURGE, INSERT, RECENTER)\n";
  const size_t at = script.find(line);
  ASSERT_NE(at, std::string::npos);
  script.replace(at, line.size(), "  DELTAT = 0.05\n  FIXDT\n");
  write("swirl_box_fixdt", script);
  const std::string out = run("-S swirl_box_fixdt");
  EXPECT_NE(code, 0) << out;
  EXPECT_NE(out.find("DONE  swirl_box_fixdt: stopped by an error\n"), std::string::npos) << out;
  const size_t t_at = out.find("The time step at T=");
  ASSERT_NE(t_at, std::string::npos) << out;
  const double t = std::strtod(out.c_str() + t_at + 19, nullptr);
  EXPECT_GT(t, 0.1);
  EXPECT_LT(t, 1.2);
  // A multiple of the fixed step.
  EXPECT_NEAR(t / 0.05, std::round(t / 0.05), 1e-9) << t;
  EXPECT_NE(out.find(" of the moving mesh over near ("), std::string::npos) << out;
  EXPECT_NE(out.find("and SELECT FIXDT forbids a shorter step"), std::string::npos) << out;
}

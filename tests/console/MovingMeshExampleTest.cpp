// The heat rod on a moving mesh through the console program: u keeps the decaying mode of the
// fixed rod while the nodes travel along the exact paths of dx/dt = 0.1 sin(pi x), also after a
// retried start-up; a mesh that rests takes the fixed mesh's steps, a strict VOLCHANGE sets the
// steps; a mover needs a coordinate of the problem; reconnection keeps a swirled 2D mesh
// usable, also across the sides of a sheared periodic strip.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/TimeRunOutput.h"

namespace {

constexpr double errlim = 0.002;  // the default error limit

class MovingMeshExample : public ConsoleProgram {
protected:
  std::string script() { return read_file(EXAMPLES_DIR "/heat_rod_moving.pde"); }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name + ".pde") << text; }
  std::string output(const std::string& name, const std::string& file) {
    return read_file(dir + "/" + name + "_output/" + name + file);
  }
  // The script with each `from` replaced by its `to`; every `from` must be there.
  static std::string edited(std::string text, std::initializer_list<std::pair<const char*, const char*>> edits) {
    for (const auto& [from, to] : edits) {
      const size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, std::string(from).size(), to);
    }
    return text;
  }
};

// The node that starts at x0 is at (2/pi) atan(tan(pi x0 / 2) e^(0.1 pi t)) at time t.
double path(double x0, double t) {
  if (x0 <= 0 || x0 >= 1) return x0;
  return 2 / M_PI * std::atan(std::tan(M_PI * x0 / 2) * std::exp(0.1 * M_PI * t));
}

}  // namespace

TEST_F(MovingMeshExample, TheRodFollowsItsModeWhileItsNodesFollowTheirPaths) {
  write("heat_rod_moving", script());
  const std::string out = run("-S heat_rod_moving");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("DONE  heat_rod_moving: ended normally\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", end time 0.05\n"), std::string::npos) << out;
  const double k = 9 * M_PI * M_PI / 4;
  const char* files[] = {"_01_1.tbl", "_01_2.tbl"};
  const double at[] = {0.01, 0.05};
  for (int i = 0; i < 2; ++i) {
    const std::vector<double> u = data_block(output("heat_rod_moving", files[i]), "u");
    ASSERT_EQ(u.size(), 3u) << files[i];
    EXPECT_EQ(u[0], 0.0);
    EXPECT_NEAR(u[2], -std::exp(-k * at[i]), 2 * errlim) << at[i];
    EXPECT_NEAR(u[1], std::exp(-k * at[i]) * std::sin(3 * M_PI / 4), 2 * errlim) << at[i];
  }
  // Node positions at the start and at the end (the restart file of the last step).
  const std::vector<double> start = transfer_node_x(output("heat_rod_moving", "_initialmesh.xfr"));
  const std::vector<double> end = transfer_node_x(output("heat_rod_moving", "_restart.xfr"));
  ASSERT_EQ(start.size(), 101u);
  ASSERT_EQ(end.size(), start.size());
  double moved = 0, off_path = 0;
  for (size_t n = 0; n < start.size(); ++n) {
    moved = std::max(moved, std::fabs(end[n] - start[n]));
    off_path = std::max(off_path, std::fabs(end[n] - path(start[n], 0.05)));
  }
  EXPECT_NEAR(moved, path(0.5, 0.05) - 0.5, 1e-6);  // 0.0050002 at the middle node
  EXPECT_LT(off_path, 1e-6);
  EXPECT_NE(output("heat_rod_moving", "_debug.txt").find("\nVolume Change="), std::string::npos);
}

TEST_F(MovingMeshExample, ARestingMovingMeshTakesTheFixedMeshSteps) {
  write("resting", edited(script(), {{"dt(xm) = 0.1*sin(pi*xm)", "dt(xm) = 0"}}));
  write("fixed", edited(script(), {{"  xm = MOVE(x)\n", ""},
                                   {"  xm: dt(xm) = 0.1*sin(pi*xm)\n", ""},
                                   {"  xm = x\n", ""},
                                   {" POINT VALUE(xm) = 0", ""},
                                   {" POINT VALUE(xm) = 1", ""}}));
  for (const char* name : {"resting", "fixed"}) {
    const std::string out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
  }
  const std::vector<double> resting = step_times(output("resting", "_log.txt"));
  const std::vector<double> fixed = step_times(output("fixed", "_log.txt"));
  ASSERT_GT(fixed.size(), 10u);
  EXPECT_EQ(resting, fixed);
  // No cell changes, so no volume change is reported.
  EXPECT_EQ(output("resting", "_debug.txt").find("Volume Change="), std::string::npos);
  const std::vector<double> start = transfer_node_x(output("resting", "_initialmesh.xfr"));
  EXPECT_EQ(transfer_node_x(output("resting", "_restart.xfr")), start);
}

// A first step of 0.02 fails the start-up test once: the retry starts again from the initial
// nodes, and the nodes still end on their paths; u stays with the fixed rod's run of the same
// first step.
TEST_F(MovingMeshExample, ARetriedStartUpKeepsTheNodesOnTheirPaths) {
  const auto longer = std::make_pair("TIME 0 TO 0.05", "TIME 0 TO 0.05 BY 0.02");
  write("retried", edited(script(), {longer}));
  write("fixed", edited(script(), {longer,
                                   {"  xm = MOVE(x)\n", ""},
                                   {"  xm: dt(xm) = 0.1*sin(pi*xm)\n", ""},
                                   {"  xm = x\n", ""},
                                   {" POINT VALUE(xm) = 0", ""},
                                   {" POINT VALUE(xm) = 1", ""}}));
  for (const char* name : {"retried", "fixed"}) {
    const std::string out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
  }
  const std::string log = output("retried", "_log.txt");
  EXPECT_NE(log.find("| STEP FAILED at Dt= 0.02. RETRY at Dt= 0.01\n"), std::string::npos) << log;
  const std::vector<double> start = transfer_node_x(output("retried", "_initialmesh.xfr"));
  const std::vector<double> end = transfer_node_x(output("retried", "_restart.xfr"));
  ASSERT_EQ(end.size(), start.size());
  double off_path = 0;
  for (size_t n = 0; n < start.size(); ++n) off_path = std::max(off_path, std::fabs(end[n] - path(start[n], 0.05)));
  EXPECT_LT(off_path, 5e-6);
  const std::vector<double> moving = data_block(output("retried", "_01_2.tbl"), "u");
  const std::vector<double> fixed = data_block(output("fixed", "_01_2.tbl"), "u");
  ASSERT_EQ(moving.size(), 3u);
  ASSERT_EQ(fixed.size(), 3u);
  EXPECT_NEAR(moving[2], fixed[2], 2 * errlim);
}

// The cells may change by VOLCHANGE per step: at 0.0005 the volume change, not u, sets the
// steps ("TIME ERR(Vol)", "Geometry Cell"), which are more than twice as many, and the nodes
// still end on their paths.
TEST_F(MovingMeshExample, AStrictVolumeLimitSetsTheSteps) {
  write("loose", script());
  write("strict", edited(script(), {{"COORDINATES", "SELECT VOLCHANGE=0.0005\nCOORDINATES"}}));
  for (const char* name : {"loose", "strict"}) {
    const std::string out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
  }
  const std::string log = output("strict", "_log.txt");
  EXPECT_NE(log.find(" TIME ERR(Vol)="), std::string::npos) << log;
  EXPECT_NE(output("strict", "_debug.txt").find("Geometry Cell"), std::string::npos);
  EXPECT_GT(step_times(log).size(), 2 * step_times(output("loose", "_log.txt")).size());
  EXPECT_NEAR(step_times(log).back(), 0.05, 1e-12);
  const std::vector<double> start = transfer_node_x(output("strict", "_initialmesh.xfr"));
  const std::vector<double> end = transfer_node_x(output("strict", "_restart.xfr"));
  ASSERT_EQ(end.size(), start.size());
  for (size_t n = 0; n < start.size(); ++n) EXPECT_NEAR(end[n], path(start[n], 0.05), 1e-6) << n;
}

// A motion variable needs a coordinate of the problem: y in a 1D problem is refused where it
// is declared.
TEST_F(MovingMeshExample, AMoverOfAMissingCoordinateIsRefused) {
  write("coordinate", "TITLE 'c'\nCOORDINATES CARTESIAN1\nVARIABLES u ym = MOVE(y)\n"
                      "EQUATIONS u: dt(u) = div(grad(u)) ym: dt(ym) = 0\n"
                      "BOUNDARIES REGION 1 START(0) LINE TO (1)\nTIME 0 TO 1\nEND\n");
  const std::string out = run("-S coordinate");
  EXPECT_NE(code, 0) << out;
  EXPECT_NE(out.find("coordinate.pde: Line 3 Col 23: Coordinate Name Required"), std::string::npos) << out;
}

// A linear field stays exact on a moving mesh: the step is solved on the nodes' new places
// (the mesh follows every Newton update), so the moving-frame term cancels the nodes' motion
// exactly. On the old places the field drifted by 2.5e-2 at t = 0.5, first order in the step.
TEST_F(MovingMeshExample, ALinearFieldStaysExactWhileTheNodesMove) {
  write("linear_moving",
        "TITLE 'linear field on a moving mesh'\nSELECT NGRID = 10 REGRID = OFF\nCOORDINATES CARTESIAN1\n"
        "VARIABLES u xm = MOVE(x)\nEQUATIONS u: dt(u) = div(grad(u)) xm: dt(xm) = 0.3*sin(pi*xm)\n"
        "INITIAL VALUES u = 2*x xm = x\nBOUNDARIES REGION 1 START(0) POINT VALUE(u) = 0 POINT VALUE(xm) = 0\n"
        "LINE TO (1) POINT VALUE(u) = 2 POINT VALUE(xm) = 1\nTIME 0 TO 0.5\n"
        "PLOTS FOR T = 0.5 TABLE(u - 2*x) POINTS=(6) EXPORT\nEND\n");
  const std::string out = run("-S linear_moving");
  ASSERT_EQ(code, 0) << out;
  const std::vector<double> du = data_block(output("linear_moving", "_01_1.tbl"), "u - 2*x");
  ASSERT_EQ(du.size(), 6u);
  for (double d : du) EXPECT_LT(std::fabs(d), 1e-6);
}

// The swirl: with RECONNECT the run reaches its end time, its area stays 2, every step after
// the start-up reconnects, the operations are counted in the log and u stays x + 2y within
// 1e-9 at the default TERRLIM (the run ends 1e-13 off it; 1.6e-8 while the Jacobian left out
// the nodes' move); without it the cells turn over and the steps fall below the HALT threshold
// near t = 0.77.
TEST_F(MovingMeshExample, ReconnectionKeepsASwirledMeshUsableToTheEndTime) {
  const std::string swirl = read_file(EXAMPLES_DIR "/swirl_reconnect.pde");
  write("swirl_reconnect", swirl);
  const std::string out = run("-S swirl_reconnect");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("DONE  swirl_reconnect: ended normally\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", end time 1.2\n"), std::string::npos) << out;
  const std::string summary = output("swirl_reconnect", "_1.p01");
  const size_t area_at = summary.find(" integral(1)=");
  ASSERT_NE(area_at, std::string::npos) << summary;
  EXPECT_NEAR(std::strtod(summary.c_str() + area_at + 13, nullptr), 2.0, 1e-6);
  const std::vector<double> du = data_block(output("swirl_reconnect", "_01_1.tbl"), "u - (x + 2*y)");
  ASSERT_EQ(du.size(), 15u);
  for (double d : du) EXPECT_LT(std::fabs(d), 1e-9);
  // Every reconnection call that changed the mesh logs its operations.
  const std::string log = output("swirl_reconnect", "_log.txt");
  int calls = 0, changes = 0, swaps = 0;
  for (size_t at = log.find("Mesh Reconnect Cycle="); at != std::string::npos;
       at = log.find("Mesh Reconnect Cycle=", at + 1))
    ++calls;
  for (size_t at = log.find("Mesh Reconnect: "); at != std::string::npos; at = log.find("Mesh Reconnect: ", at + 1)) {
    ++changes;
    swaps += std::atoi(log.c_str() + at + 16);
  }
  const size_t steps_at = out.find("  steps ");
  ASSERT_NE(steps_at, std::string::npos) << out;
  const int steps = std::atoi(out.c_str() + steps_at + 8);
  EXPECT_GT(steps, 20);
  EXPECT_GE(calls, steps - 2);
  EXPECT_GT(changes, 0);
  EXPECT_GT(swaps, 0);

  std::string fixed = swirl;
  const size_t at = fixed.find("  RECONNECT(SWAP, PURGE, INSERT, RECENTER)\n");
  ASSERT_NE(at, std::string::npos);
  fixed.erase(at, std::string("  RECONNECT(SWAP, PURGE, INSERT, RECENTER)\n").size());
  write("swirl_fixed", fixed);
  const std::string stopped = run("-S swirl_fixed");
  EXPECT_NE(code, 0) << stopped;
  EXPECT_NE(stopped.find("Timestep has fallen below halt threshold!"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("DONE  swirl_fixed: stopped by an error\n"), std::string::npos) << stopped;
}

// The sheared periodic strip: the run reaches t = 2 with u = y (within 1e-9 in its table and
// its integral), its area 2, the mesh reconnected; cells were moved across the periodic sides,
// so that the image side has nodes beyond its line x = 2 + 2y (each the image of one on the
// master side, whose nodes never leave the strip's side x = 2y).
TEST_F(MovingMeshExample, AShearedPeriodicStripMovesItsCellsAcrossItsSides) {
  write("periodic_strip", read_file(EXAMPLES_DIR "/periodic_strip.pde"));
  const std::string out = run("-S periodic_strip");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("DONE  periodic_strip: ended normally\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", end time 2\n"), std::string::npos) << out;
  const std::string summary = output("periodic_strip", "_1.p01");
  const struct {
    const char* key;
    double value, tolerance;
  } reports[] = {{" integral(1)=", 2, 1e-6}, {" integral(u)=", 1, 1e-6}, {" integral(abs(u - y))=", 0, 1e-9}};
  for (const auto& r : reports) {
    const size_t at = summary.find(r.key);
    ASSERT_NE(at, std::string::npos) << r.key << summary;
    EXPECT_NEAR(std::strtod(summary.c_str() + at + std::string(r.key).size(), nullptr), r.value, r.tolerance)
        << r.key;
  }
  const std::vector<double> du = data_block(output("periodic_strip", "_01_1.tbl"), "u - y");
  ASSERT_EQ(du.size(), 45u);
  for (double d : du) EXPECT_LT(std::fabs(d), 1e-9);
  EXPECT_NE(output("periodic_strip", "_log.txt").find("Mesh Reconnect: "), std::string::npos);
  int beyond = 0;
  for (const std::vector<double>& p : transfer_node_places(output("periodic_strip", "_restart.xfr"), 2)) {
    EXPECT_GE(p[0], 2 * p[1] - 1e-9) << p[0] << " " << p[1];
    beyond += p[0] > 2 + 2 * p[1] + 1e-6;
  }
  EXPECT_GT(beyond, 0);
}

// u = x + 2y is a steady solution that the moving frame does not disturb: on the swirled mesh
// without reconnection, in linear, quadratic and cubic cells, it stays x + 2y over the first
// steps to the solver's tolerance (the swirl's run to t = 0.02 at TERRLIM 1e-6 ends about
// 5e-12 off; cubic starting values with side coefficients, or steps stopped after two
// iterations, leave it 1e-4 and 1e-8 off).
TEST_F(MovingMeshExample, ALinearFieldStaysExactOnAMovingMeshInEveryOrder) {
  const std::string swirl = read_file(EXAMPLES_DIR "/swirl_reconnect.pde");
  for (const char* order : {"1", "2", "3"}) {
    SCOPED_TRACE(order);
    const std::string select = std::string("  NGRID = 8\n  ORDER = ") + order + "\n  TERRLIM = 1e-6\n";
    write("linear_moving", edited(swirl, {{"  NGRID = 8\n", select.c_str()},
                                          {"  RECONNECT(SWAP, PURGE, INSERT, RECENTER)\n", ""},
                                          {"TIME 0 TO 1.2 HALT=1e-5", "TIME 0 TO 0.02"},
                                          {"FOR T = 1.2", "FOR T = 0.02"}}));
    const std::string out = run("-S linear_moving");
    ASSERT_EQ(code, 0) << out;
    const size_t steps_at = out.find("  steps ");
    ASSERT_NE(steps_at, std::string::npos) << out;
    EXPECT_GT(std::atoi(out.c_str() + steps_at + 8), 10);
    const std::vector<double> du = data_block(output("linear_moving", "_01_1.tbl"), "u - (x + 2*y)");
    ASSERT_EQ(du.size(), 15u);
    for (double d : du) EXPECT_LT(std::fabs(d), 1e-9);
  }
}

namespace {

// The DNORM of every Newton iteration in the debug file, one list per step.
std::vector<std::vector<double>> newton_norms(const std::string& debug) {
  std::vector<std::vector<double>> steps;
  const std::string key = " Newton Step ";
  for (size_t at = debug.find(key); at != std::string::npos; at = debug.find(key, at + 1)) {
    const int iteration = std::atoi(debug.c_str() + at + key.size());
    const size_t norm = debug.find("DNORM=", at);
    if (norm == std::string::npos) break;
    if (iteration == 1 || steps.empty()) steps.emplace_back();
    steps.back().push_back(std::strtod(debug.c_str() + norm + 6, nullptr));
  }
  return steps;
}

}  // namespace

// The Jacobian of a moving step holds how every residual changes as the nodes move, so the
// step's Newton iteration converges quadratically: below 1e-4 each DNORM is under 100 times
// the square of the one before (about 16 at worst on the swirl; with the nodes' move left
// out the iteration shrank by a fixed factor near 4e-3, some 400 times the square).
TEST_F(MovingMeshExample, NewtonConvergesQuadraticallyOnASwirledMesh) {
  const std::string swirl = read_file(EXAMPLES_DIR "/swirl_reconnect.pde");
  write("swirl_newton", edited(swirl, {{"  RECONNECT(SWAP, PURGE, INSERT, RECENTER)\n", ""},
                                        {"TIME 0 TO 1.2 HALT=1e-5", "TIME 0 TO 0.6"},
                                        {"FOR T = 1.2", "FOR T = 0.6"}}));
  const std::string out = run("-S swirl_newton");
  ASSERT_EQ(code, 0) << out;
  const std::vector<std::vector<double>> steps = newton_norms(output("swirl_newton", "_debug.txt"));
  ASSERT_GT(steps.size(), 10u);
  int pairs = 0;
  for (size_t s = 0; s < steps.size(); ++s)
    for (size_t k = 1; k < steps[s].size(); ++k) {
      const double before = steps[s][k - 1], after = steps[s][k];
      if (before >= 1e-4) continue;
      ++pairs;
      EXPECT_LT(after, 100 * before * before) << "step " << s + 1 << " iteration " << k + 1;
    }
  EXPECT_GT(pairs, 10);
  const std::vector<double> du = data_block(output("swirl_newton", "_01_1.tbl"), "u - (x + 2*y)");
  ASSERT_EQ(du.size(), 15u);
  for (double d : du) EXPECT_LT(std::fabs(d), 1e-9);
}

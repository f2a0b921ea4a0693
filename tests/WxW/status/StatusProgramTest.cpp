// The run-status side panel as a person sees it, the program driven from outside: Ctrl+R on
// the adaptive L-shape example shows its status lines changing from grid to grid, "--DONE--"
// at the end, the error plot drawn in its trace colours and a gauge that moved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/DesktopProgram.h"
#include "support/PngImage.h"

namespace {

using desktop_test::eventually;
using desktop_test::press_keys;
using desktop_test::Program;
using desktop_test::read_file;

// The value of the state file's pad line of label ("" when there is none).
std::string pad_value(const std::string& state, const std::string& label) {
  const std::string key = "\npad " + label + "|";
  const size_t at = ("\n" + state).find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() - 1;
  return state.substr(from, state.find('\n', from) - from);
}

// Pixels near a colour (lines are drawn smoothed) right of column x0.
int pixels_of(const PngImage& image, int x0, int r, int g, int b) {
  return image.count(x0, 0, image.width, image.height, [&](PngImage::Rgb p) {
    return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
  });
}

class StatusProgramTest : public desktop_test::ProgramSuite {};

TEST_F(StatusProgramTest, AnAdaptiveRunShowsItsStatus) {
  // The example with a looser error limit: a few regrids still change the grid lines, and the
  // last grid stays small enough for its pictures to paint quickly in the checked builds too.
  std::string script = read_file(std::string(VARNOKE_SOURCE_DIR) + "/examples/adaptive_lshape.pde");
  const size_t limit = script.find("ERRLIM = 1e-4");
  ASSERT_NE(limit, std::string::npos);
  script.replace(limit, 13, "ERRLIM = 2e-3");
  Program program("status", {"Varnoke8user/adaptive_lshape.pde"}, {{"adaptive_lshape.pde", script}});
  // At its usual place and size: the panel's pictures are looked for there.
  const std::string frame = desktop_test::script_frame(program, true);
  ASSERT_FALSE(frame.empty()) << program.state();
  ASSERT_TRUE(press_keys(frame, "ctrl+r"));
  // Snapshots of the state file while the run goes: the grid lines change between them.
  std::vector<std::string> nodes_seen;
  bool gauge_moved = false;
  const bool done = eventually([&] {
    const std::string state = program.state();
    const std::string nodes = pad_value(state, "Nodes");
    if (!nodes.empty() && (nodes_seen.empty() || nodes_seen.back() != nodes)) nodes_seen.push_back(nodes);
    const size_t gauge = state.find("\ngauge 1 ");
    if (gauge != std::string::npos) {
      const size_t bar = state.find('|', gauge);
      if (bar != std::string::npos && state[bar + 1] != '0') gauge_moved = true;
    }
    return state.find("\npad --DONE--|") != std::string::npos;
  }, 60);
  const std::string state = program.state();
  ASSERT_TRUE(done) << state;
  EXPECT_GE(nodes_seen.size(), 2u) << "the node count changed between snapshots\n" << state;
  EXPECT_NE(pad_value(state, "Grid"), "");
  EXPECT_NE(pad_value(state, "RMS Xerr"), "");
  EXPECT_NE(state.find("\npad adaptive_lshape|"), std::string::npos)
      << "the first line names the job\n" << state;
  ASSERT_TRUE(program.state_has("code 389")) << program.state();
  // The gauge of the last stage shows its count once it was painted.
  EXPECT_TRUE(gauge_moved || eventually([&] {
                const std::string now = program.state();
                const size_t gauge = now.find("\ngauge 1 ");
                const size_t bar = gauge == std::string::npos ? gauge : now.find('|', gauge);
                return bar != std::string::npos && now[bar + 1] != '0';
              }, 5))
      << program.state();
  // The plots are painted at the status tick after the last points: the red2 and gray40
  // traces in the side panel (the right 180 pixels of the 1220-pixel frame at x = 30).
  PngImage shot;
  const int panel_x = 30 + 1220 - 190;
  EXPECT_TRUE(eventually([&] {
    return shot.load(desktop_test::screenshot("status_panel")) && pixels_of(shot, panel_x, 238, 0, 0) > 20 &&
           pixels_of(shot, panel_x, 102, 102, 102) > 20;
  }, 10)) << "red2 " << pixels_of(shot, panel_x, 238, 0, 0) << ", gray40 " << pixels_of(shot, panel_x, 102, 102, 102);
  if (HasFailure()) desktop_test::screenshot("status_panel_failed");
  EXPECT_EQ(program.close(), 0);
}

}  // namespace

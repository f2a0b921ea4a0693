// The script editor's extras as a person meets them in Varnoke8: keywords drawn in red3 and
// comments in darkgreen, Ctrl+F opening the find dialog whose Find Next selects a match, and
// Open Recent reopening a closed script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/DesktopProgram.h"
#include "support/PngImage.h"

namespace {

using desktop_test::find_window;
using desktop_test::press_keys;
using desktop_test::Program;
using desktop_test::read_file;
using desktop_test::shell;

// Pixels near colour (r, g, b) inside the editor's part of the screen.
int pixels_near(const PngImage& image, int r, int g, int b, int tolerance) {
  return image.count(50, 80, 1200, 900, [&](PngImage::Rgb p) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
  });
}

class EditorProgramTest : public desktop_test::ProgramSuite {};

TEST_F(EditorProgramTest, ColoursFindAndRecentFiles) {
  const std::string name = "poisson_square.pde";
  const std::string text = read_file(std::string(VARNOKE_SOURCE_DIR) + "/examples/" + name);
  ASSERT_FALSE(text.empty());
  Program program("extras", {"Varnoke8user/" + name}, {{name, text}});
  const std::string frame = find_window("Varnoke8");
  ASSERT_FALSE(frame.empty());
  ASSERT_TRUE(program.state_has("tab poisson_square")) << program.state();
  // The frame at its full size first (the window manager maps it small, then resizes it).
  EXPECT_TRUE(desktop_test::eventually([&] {
    const std::string g = desktop_test::shell_line("xdotool getwindowgeometry " + frame + " | grep Geometry");
    const size_t at = g.find("Geometry: ");
    return at != std::string::npos && std::atoi(g.c_str() + at + 10) > 1000;
  }, 30)) << desktop_test::shell_line("xdotool getwindowgeometry " + frame + " | grep Geometry");
  // Hide the splash, then look at the colours.
  ASSERT_TRUE(press_keys(frame, "ctrl+Home"));
  PngImage shot;
  bool coloured = desktop_test::eventually([&] {
    shot = PngImage();
    return shot.load(desktop_test::screenshot("script_colours")) && pixels_near(shot, 205, 0, 0, 30) > 50 &&
           pixels_near(shot, 0, 100, 0, 30) > 50;
  }, 30);
  EXPECT_TRUE(coloured) << "red3 " << pixels_near(shot, 205, 0, 0, 30) << " darkgreen "
                        << pixels_near(shot, 0, 100, 0, 30);
  const int grey_before = pixels_near(shot, 191, 191, 191, 2);

  // Ctrl+F: the dialog; "u" in its find field, then Find Next (five Tabs on from the field).
  ASSERT_EQ(shell("xdotool key ctrl+f"), 0);
  const std::string dialog = find_window("Find and Replace <poisson_square>");
  ASSERT_FALSE(dialog.empty());
  ASSERT_EQ(shell("xdotool windowactivate --sync " + dialog + " type u"), 0);
  ASSERT_EQ(shell("xdotool key Tab Tab Tab Tab Tab space"), 0);
  const bool selected = desktop_test::eventually([&] {
    shot = PngImage();
    return shot.load(desktop_test::screenshot("find_next")) && pixels_near(shot, 191, 191, 191, 2) > grey_before + 20;
  }, 30);
  EXPECT_TRUE(selected);
  ASSERT_EQ(shell("wmctrl -c 'Find and Replace <poisson_square>'"), 0);

  // Closed (no edits: no question), then reopened from Open Recent.
  ASSERT_TRUE(press_keys(frame, "ctrl+w"));
  ASSERT_TRUE(program.state_has("tabs 0")) << program.state();
  ASSERT_EQ(shell("xdotool key alt+f"), 0);
  ASSERT_TRUE(program.state_has("menu &File")) << program.state();
  ASSERT_EQ(shell("xdotool key r"), 0);
  ASSERT_EQ(shell("sleep 0.3; xdotool key Return"), 0);
  EXPECT_TRUE(program.state_has("tab poisson_square")) << program.state();
  EXPECT_EQ(program.close(), 0);
}

}  // namespace

// The desktop program as a person meets it, driven from outside under a window manager:
// the window "Varnoke8" with the splash over it, a click that hides the splash, Alt+F that
// opens File, the close box and File/Exit that end it with 0, a missing file's error box
// and the empty notebook after it, the quiet start that shows nothing, and the placement
// of the frame from the stored geometry.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "support/DesktopProgram.h"
#include "support/PngImage.h"

namespace {

using desktop_test::find_window;
using desktop_test::press_keys;
using desktop_test::Program;
using desktop_test::shell;

class DesktopProgramTest : public desktop_test::ProgramSuite {};

// The menus and tools a person can use before any tab exists.
const char* first_menus = "menus 1006 1007 1008 1009 1025 1035 1037 1038 5006";
const char* first_tools = "tools 1008 1009 1035";

// The bounding box of the pixels of one colour on a screenshot.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
};
Box colour_box(const PngImage& image, int r, int g, int b) {
  Box box;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const PngImage::Rgb p = image.at(x, y);
      if (p.r != r || p.g != g || p.b != b) continue;
      ++box.count;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

TEST_F(DesktopProgramTest, SplashMenusAndTheCloseBox) {
  Program program("splash", {});
  const std::string frame = find_window("Varnoke8");
  ASSERT_FALSE(frame.empty());
  ASSERT_TRUE(program.state_has("about 1"));
  const std::string state = program.state();
  EXPECT_NE(state.find("shown 1\niconized 0\n"), std::string::npos) << state;
  EXPECT_NE(state.find("tabs 0\n"), std::string::npos) << state;
  EXPECT_NE(state.find("stopmenu 0\neditmenu 0\n"), std::string::npos) << state;
  EXPECT_NE(state.find(std::string(first_menus) + "\n" + first_tools + "\n"), std::string::npos) << state;
  EXPECT_NE(program.program_log().find("Create MAINWIN 1220 x 954 @(30,30) (debug=Off)\n"), std::string::npos);

  // The splash: its picture's colour over a 480 x 200 area in the middle of the screen. It
  // follows the frame once the window manager has placed it, so a shot taken during that move
  // sees it in two places: shots are taken until two in a row agree.
  Box splash{};
  for (int shot_count = 0; shot_count < 20; ++shot_count) {
    PngImage shot;
    ASSERT_TRUE(shot.load(desktop_test::screenshot("splash")));
    const Box seen = colour_box(shot, 176, 208, 240);
    const bool same = seen.left == splash.left && seen.right == splash.right && seen.top == splash.top &&
                      seen.bottom == splash.bottom && seen.count == splash.count;
    splash = seen;
    if (same && shot_count > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_GT(splash.count, 480 * 100);
  EXPECT_EQ(splash.right - splash.left + 1, 480);
  EXPECT_NEAR((splash.left + splash.right) / 2, 640, 80);
  EXPECT_NEAR((splash.top + splash.bottom) / 2, 512, 80);

  // A click on it hides it.
  shell("xdotool mousemove " + std::to_string(splash.left + 240) + " " + std::to_string(splash.bottom - 5) +
        " click 1");
  ASSERT_TRUE(program.state_has("about 0"));
  PngImage after;
  ASSERT_TRUE(after.load(desktop_test::screenshot("splash_hidden")));
  EXPECT_EQ(colour_box(after, 176, 208, 240).count, 0);

  // Alt+F opens File; Escape closes it.
  ASSERT_TRUE(press_keys(frame, "alt+f"));
  ASSERT_TRUE(program.state_has("menu &File")) << program.state();
  desktop_test::screenshot("file_menu");
  shell("xdotool key Escape");
  ASSERT_TRUE(program.state_has("menu -"));

  // The close box ends the program with 0.
  EXPECT_EQ(program.close(), 0);
}

TEST_F(DesktopProgramTest, FileExitEndsWithZero) {
  Program program("exit", {});
  const std::string frame = find_window("Varnoke8");
  ASSERT_FALSE(frame.empty());
  ASSERT_TRUE(program.state_has("shown 1"));
  ASSERT_TRUE(press_keys(frame, "alt+f"));
  ASSERT_TRUE(program.state_has("menu &File"));
  shell("xdotool key x");
  EXPECT_EQ(program.wait_exit(), 0);
}

TEST_F(DesktopProgramTest, MissingFileIsReportedAndTheNotebookStaysEmpty) {
  Program program("missing", {"nothere.pde"});
  const std::string box = find_window("Error");
  ASSERT_FALSE(box.empty());
  desktop_test::screenshot("missing_file");
  const std::string expected = "File " + program.home() + "/nothere.pde Does not exist!";
  EXPECT_NE(program.program_log().find("ERROR: " + expected + "\n"), std::string::npos) << program.program_log();
  ASSERT_TRUE(press_keys(box, "Return"));
  ASSERT_TRUE(desktop_test::eventually([] { return shell("xdotool search --onlyvisible --name '^Error$' > /dev/null") != 0; }));
  ASSERT_TRUE(program.state_has("tabs 0"));
  ASSERT_TRUE(program.state_has("shown 1"));
  EXPECT_EQ(program.close(), 0);
}

// A run or view switch without a file name opens nothing (not the working folder).
TEST_F(DesktopProgramTest, RunSwitchWithoutANameOpensNothing) {
  Program program("noname", {"-V"});
  const std::string box = find_window("Error");
  ASSERT_FALSE(box.empty());
  EXPECT_NE(program.program_log().find("ERROR: No file named.\n"), std::string::npos) << program.program_log();
  ASSERT_TRUE(press_keys(box, "Return"));
  ASSERT_TRUE(program.state_has("tabs 0"));
  ASSERT_TRUE(program.state_has("shown 1"));
  EXPECT_EQ(program.close(), 0);
}

TEST_F(DesktopProgramTest, MinimisedStartIconizesWithoutTheSplash) {
  Program program("minimised", {"-M"});
  ASSERT_TRUE(program.state_has("iconized 1"));
  EXPECT_NE(program.state().find("about 0\n"), std::string::npos) << program.state();
  EXPECT_EQ(program.close(), 0);
}

// A switch outside the table is shown in a box captioned with the product name; the
// program then starts as without it.
TEST_F(DesktopProgramTest, InvalidSwitchIsShownAndTheProgramGoesOn) {
  Program program("invalid", {"-Z"});
  const std::string box = find_window("Varnoke");
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(press_keys(box, "Return"));
  ASSERT_FALSE(find_window("Varnoke8").empty());
  ASSERT_TRUE(program.state_has("about 1"));
  EXPECT_EQ(program.close(), 0);
}

TEST_F(DesktopProgramTest, QuietStartWithAMissingFileShowsNothingAndFails) {
  Program program("quiet", {"-S", "nothere.pde"});
  // The toolkit's -1 from a start-up that failed.
  EXPECT_EQ(program.wait_exit(), 255);
  EXPECT_NE(program.program_log().find("Does not exist!"), std::string::npos);
  EXPECT_EQ(shell("xdotool search --onlyvisible --name '^(Varnoke8|Error)$' > /dev/null"), 1);
}

TEST_F(DesktopProgramTest, StoredGeometryPlacesTheFrame) {
  Program program("geometry", {}, {{"varnoke8.ini", "[REMEMBERWINDOW] 1\n[WINDOW] 100 120 700 500\n"}});
  ASSERT_FALSE(find_window("Varnoke8").empty());
  EXPECT_NE(program.program_log().find("Create MAINWIN 700 x 500 @(100,120) (debug=Off)\n"), std::string::npos)
      << program.program_log();
  EXPECT_EQ(program.close(), 0);
  // The shut-down writes the frame's geometry back.
  const std::string ini = desktop_test::read_file(program.home() + "/Varnoke8user/varnoke8.ini");
  EXPECT_NE(ini.find("[WINDOW] "), std::string::npos) << ini;
}

}  // namespace

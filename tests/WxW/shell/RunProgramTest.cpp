// Runs as a person meets them, the program driven from outside: -R on a script with an
// undefined name at line 3 shows the "Error" box over the script with the name marked in red
// (an error without a position of its own marks the statement being read);
// Ctrl+R on an open script runs it (the job log written, the tab idle again afterwards),
// Ctrl+D in the editor starts its Domain Review, and the program still ends with 0.
#include <gtest/gtest.h>

#include <string>

#include "support/DesktopProgram.h"
#include "support/PngImage.h"

namespace {

using desktop_test::eventually;
using desktop_test::find_window;
using desktop_test::press_keys;
using desktop_test::Program;
using desktop_test::read_file;
using desktop_test::shell;

constexpr const char* bad_script =
    "VARIABLES u\n"
    "EQUATIONS\n"
    "    qqqqqqqqqqqq + div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "  REGION 1\n"
    "    START(0,0) VALUE(u) = 0\n"
    "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END\n";

// The coordinate name SIN is a built-in function, refused without a position of its own while
// the COORDINATES statement on line 2 is read.
constexpr const char* conflict_script =
    "TITLE 'conflict'\n"
    "COORDINATES CARTESIAN2('x', 'sin')\n"
    "VARIABLES u\n"
    "EQUATIONS\n"
    "    u: div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "  REGION 1\n"
    "    START(0,0) VALUE(u) = 0\n"
    "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END\n";

constexpr const char* square_script =
    "TITLE 'square'\n"
    "VARIABLES u\n"
    "EQUATIONS\n"
    "  u: div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "  REGION 1\n"
    "    START(0,0) VALUE(u) = 0\n"
    "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END\n";

// Pixels of the editor's error colour (pure red) on the screen.
int red_pixels(const PngImage& image) {
  return image.count([](PngImage::Rgb p) { return p.r > 230 && p.g < 30 && p.b < 30; });
}

class RunProgramTest : public desktop_test::ProgramSuite {};

TEST_F(RunProgramTest, ParseErrorOnStartIsMarkedInRedWithTheErrorBox) {
  Program program("parse", {"-R", "Varnoke8user/bad.pde"}, {{"bad.pde", bad_script}});
  const std::string box = find_window("Error");
  ASSERT_FALSE(box.empty()) << program.state();
  desktop_test::screenshot("parse_error_box");
  ASSERT_TRUE(press_keys(box, "Return"));
  ASSERT_TRUE(program.state_has("image 0")) << program.state();
  // The box gone, the marked name stays red (twelve characters: far more than stray pixels).
  PngImage shot;
  EXPECT_TRUE(eventually([&] { return shot.load(desktop_test::screenshot("parse_error")) && red_pixels(shot) > 200; }, 30));
  EXPECT_NE(read_file(program.home() + "/Varnoke8user/bad_output/bad_log.txt").find("***** Line 3 ERROR: "),
            std::string::npos);
  EXPECT_EQ(program.close(), 0);
}

// An error without a position of its own: the statement being read is marked in red instead.
TEST_F(RunProgramTest, AnErrorWithoutAPositionMarksTheStatementInRed) {
  Program program("unplaced", {"-R", "Varnoke8user/conflict.pde"}, {{"conflict.pde", conflict_script}});
  const std::string box = find_window("Error");
  ASSERT_FALSE(box.empty()) << program.state();
  ASSERT_TRUE(press_keys(box, "Return"));
  ASSERT_TRUE(program.state_has("image 0")) << program.state();
  PngImage shot;
  EXPECT_TRUE(eventually([&] { return shot.load(desktop_test::screenshot("unplaced_error")) && red_pixels(shot) > 200; }, 30));
  EXPECT_NE(read_file(program.home() + "/Varnoke8user/conflict_output/conflict_log.txt").find("***** Line 2 ERROR: "),
            std::string::npos);
  EXPECT_EQ(program.close(), 0);
}

TEST_F(RunProgramTest, CtrlRRunsTheOpenScript) {
  Program program("run", {"Varnoke8user/square.pde"}, {{"square.pde", square_script}});
  const std::string frame = desktop_test::script_frame(program);
  ASSERT_FALSE(frame.empty()) << program.state();
  ASSERT_TRUE(desktop_test::run_script(program, frame)) << program.state();
  const std::string log = program.home() + "/Varnoke8user/square_output/square_log.txt";
  EXPECT_TRUE(eventually([&] { return read_file(log).find("square") != std::string::npos; }, 30));
  desktop_test::screenshot("run_page");
  EXPECT_EQ(program.close(), 0);
}

// Ctrl+D with the editor focused starts the Domain Review (the editor's control would take the
// key for line duplication): the first pause's box, named after the job, comes up; Continue
// at each pause and the run ends; the script is as it was.
TEST_F(RunProgramTest, CtrlDInTheEditorStartsTheDomainReview) {
  Program program("review", {"Varnoke8user/square.pde"}, {{"square.pde", square_script}});
  const std::string frame = desktop_test::script_frame(program);
  ASSERT_FALSE(frame.empty()) << program.state();
  ASSERT_EQ(shell("xdotool windowactivate --sync " + frame), 0);
  ASSERT_TRUE(program.state_has("focus stcwindow")) << program.state();
  ASSERT_EQ(shell("xdotool key ctrl+d"), 0);
  // The region, then the domain: a new box for each pause.
  std::string previous;
  for (int pause = 0; pause < 2; ++pause) {
    std::string box;
    ASSERT_TRUE(eventually([&] {
      box = find_window("square", 1);
      return !box.empty() && box != previous;
    }, 30)) << "pause " << pause << "\n" << program.state();
    if (pause == 0) desktop_test::screenshot("ctrl_d_review");
    previous = box;
    ASSERT_TRUE(press_keys(box, "Return"));  // Continue
  }
  ASSERT_TRUE(program.state_has("code 389", 60)) << program.state();
  EXPECT_EQ(read_file(program.home() + "/Varnoke8user/square.pde"), square_script);
  EXPECT_EQ(program.close(), 0);
}

}  // namespace

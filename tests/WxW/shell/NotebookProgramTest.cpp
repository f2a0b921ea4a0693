// A script opened on the command line, as a person meets it: its tab with the file's text
// in the editor, a typed line, Ctrl+W and the save question answered No (the file stays as
// it was, the tab goes), then again with the close box answered Yes (the file holds the
// line and the program ends with 0).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/DesktopProgram.h"
#include "support/PngImage.h"

namespace {

using desktop_test::find_window;
using desktop_test::press_keys;
using desktop_test::Program;
using desktop_test::read_file;
using desktop_test::shell;

// Dark (text) pixels inside the editor's part of the frame.
int dark_pixels(const PngImage& image) {
  return image.count(150, 220, 1200, 880, [](PngImage::Rgb p) { return p.r < 90 && p.g < 90 && p.b < 90; });
}

const std::string script_name = "poisson_square.pde";

std::string example_text() { return read_file(std::string(VARNOKE_SOURCE_DIR) + "/examples/" + script_name); }

class NotebookProgramTest : public desktop_test::ProgramSuite {};

TEST_F(NotebookProgramTest, TypedLineIsAskedAboutAtCloseAndExit) {
  const std::string original = example_text();
  ASSERT_FALSE(original.empty());
  const std::string word = "Varnoke8user/" + script_name;
  {
    Program program("no", {word}, {{script_name, original}});
    const std::string path = program.home() + "/" + word;
    const std::string frame = find_window("Varnoke8");
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(program.state_has("tab poisson_square")) << program.state();
    ASSERT_TRUE(program.state_has("modified 0"));
    const std::string state = program.state();
    EXPECT_NE(state.find("image 0\n"), std::string::npos);
    EXPECT_NE(state.find("code 473\n"), std::string::npos) << state;
    std::string escaped;
    for (char c : original) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    EXPECT_NE(state.find("text " + escaped + "\n"), std::string::npos);
    PngImage shot;
    ASSERT_TRUE(shot.load(desktop_test::screenshot("script_tab")));
    EXPECT_GT(dark_pixels(shot), 500);

    ASSERT_EQ(shell("xdotool windowactivate --sync " + frame + " type 'a typed line'"), 0);
    ASSERT_TRUE(program.state_has("modified 1"));
    ASSERT_EQ(shell("xdotool key ctrl+w"), 0);
    const std::string box = find_window("Varnoke");
    ASSERT_FALSE(box.empty());
    desktop_test::screenshot("save_question");
    // Yes has the focus; Tab moves it to No.
    ASSERT_TRUE(press_keys(box, "Tab Return"));
    ASSERT_TRUE(program.state_has("tabs 0")) << program.state();
    EXPECT_EQ(read_file(path), original);
    EXPECT_EQ(program.close(), 0);
  }
  {
    Program program("yes", {word}, {{script_name, original}});
    const std::string path = program.home() + "/" + word;
    const std::string frame = find_window("Varnoke8");
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(program.state_has("tab poisson_square"));
    ASSERT_TRUE(press_keys(frame, "ctrl+End type 'LASTLINE'"));
    ASSERT_TRUE(program.state_has("modified 1"));
    ASSERT_EQ(shell("wmctrl -c Varnoke8"), 0);
    const std::string box = find_window("Varnoke");
    ASSERT_FALSE(box.empty());
    ASSERT_TRUE(press_keys(box, "Return"));
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(read_file(path), original + "LASTLINE");
  }
}

}  // namespace

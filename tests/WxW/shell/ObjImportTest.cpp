// OBJ models opened, dropped and named on the command line in the desktop: the starter script
// written beside the model opens as a script tab; an existing script is overwritten only after the question (worded
// with the path for a drop), a dropped model's open script tab goes first; a damaged model
// shows the reader's error with its line and writes nothing; a script that cannot be written
// opens nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/EditPage.h"
#include "shell/innerDialog.h"
#include "support/DesktopProgram.h"
#include "support/ImportTabs.h"
#include "support/JobTabs.h"

namespace {

using job_tabs::read_all;
using wxw::innerDialog;

// Four points and the four faces of a tetrahedron, lines 1 to 8.
constexpr const char points[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n";
constexpr const char faces[] = "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n";

class ObjImportTest : public import_tabs::ImportTabsTest {
protected:
  std::string model(const std::string& name) { return copy_of("tests/fixtures/obj/cube123.obj", name); }
};

TEST_F(ObjImportTest, OpenWritesTheStarterScriptAndAsksBeforeOverwriting) {
  const std::string obj = model("cube.obj");
  const std::string script = (dir_ / "cube.pde").string();
  PageItem* item = book_->open_path(job_tabs::bs(obj));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(std::string(item->path.c_str()), script);
  EXPECT_EQ(item->kind, PageItem::script_job);
  EXPECT_EQ(book_->GetPageText(0), "cube");
  const std::string text = read_all(script);
  EXPECT_NE(text.find("Import OBJ 'cube.obj'"), std::string::npos);
  EXPECT_NE(text.find("'OpenSCAD_Model' :"), std::string::npos);
  EXPECT_EQ(std::string(item->editor->GetText().utf8_str()), text);
  // Again: the question without the path; No writes nothing and opens nothing.
  std::ofstream(script, std::ios::binary) << "kept\n";
  answer_id = innerDialog::first_id + 1;
  EXPECT_EQ(book_->open_path(job_tabs::bs(obj)), nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Target PDE file exists.  Overwrite?"});
  EXPECT_EQ(read_all(script), "kept\n");
  EXPECT_EQ(book_->GetPageCount(), 1u);
}

TEST_F(ObjImportTest, DamagedModelsShowTheReadersLineAndWriteNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"short_point.obj", "v 0 0 0\nv 1 0 0\nv 0 1\nv 0 0 1\n" + std::string(faces),
       "line 3: OBJ vertex needs three finite numbers: v 0 1"},
      {"index_zero.obj", points + std::string("f 0 3 2\n"),
       "line 5: OBJ face definition uses illegal vertex index: f 0 3 2"},
      {"index_above.obj", points + std::string("f 1 3 2\nf 1 2 9\n"),
       "line 6: OBJ face definition uses illegal vertex index: f 1 2 9"},
      {"quoted_group.obj", points + std::string("g top'side\n") + faces,
       "line 5: OBJ name holds a quote or a control character: g top'side"},
      {"nul_byte.obj", points + std::string("f 1 3\0 2\n", 9) + faces,
       "line 5: NUL byte in OBJ file: f 1 3? 2"},
      {"no_faces.obj", points, "OBJ file defines no faces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name, c.bytes);
    const std::string stem = std::filesystem::path(path).stem().string();
    const std::string script = (dir_ / (stem + ".pde")).string();
    // Opened: the fixed text and the reason.
    shown.clear();
    EXPECT_EQ(book_->open_path(job_tabs::bs(path)), nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{std::string("Open file failed!\n") + c.reason});
    // Dropped: the text names the model.
    shown.clear();
    EXPECT_FALSE(book_->drop_files({path}));
    EXPECT_EQ(shown, std::vector<std::string>{"Open file failed :\n" + path + "\n" + c.reason});
    EXPECT_FALSE(std::filesystem::exists(script));
    EXPECT_EQ(book_->GetPageCount(), 0u);
  }
  // A model that is not there, opened by its typed name.
  shown.clear();
  EXPECT_EQ(book_->open_path(job_tabs::bs((dir_ / "missing.obj").string())), nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Open file failed!\nCannot open the file"});
}

TEST_F(ObjImportTest, AScriptThatCannotBeWrittenOpensNothing) {
  const std::string obj = model("blocked.obj");
  // A folder where the script would go: no overwrite question, and the writer fails.
  std::filesystem::create_directory(dir_ / "blocked.pde");
  EXPECT_EQ(book_->open_path(job_tabs::bs(obj)), nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Automatic OBJ script generator failed!"});
  shown.clear();
  EXPECT_FALSE(book_->drop_files({obj}));
  EXPECT_EQ(shown, std::vector<std::string>{"Automatic OBJ script generator failed!"});
  EXPECT_EQ(book_->GetPageCount(), 0u);
}

TEST_F(ObjImportTest, DropReplacesTheOpenScriptTabAfterItsQuestions) {
  expect_drop_replaces_the_open_script(model("ring.obj"));
}

class ObjImportProgramTest : public desktop_test::ProgramSuite {};

// Named on the command line, a model goes the drop's way: its script on disk, its tab shown.
TEST_F(ObjImportProgramTest, ANamedModelOpensItsStarterScript) {
  const std::string cube = read_all(std::string(VARNOKE_SOURCE_DIR) + "/tests/fixtures/obj/cube123.obj");
  desktop_test::Program program("objnamed", {"Varnoke8user/cube.obj"}, {{"cube.obj", cube}});
  ASSERT_FALSE(desktop_test::find_window("Varnoke8").empty());
  ASSERT_TRUE(program.state_has("tab cube")) << program.state();
  ASSERT_TRUE(program.state_has("tabs 1")) << program.state();
  desktop_test::screenshot("obj_named_model");
  EXPECT_NE(read_all(program.home() + "/Varnoke8user/cube.pde").find("Import OBJ 'cube.obj'"), std::string::npos);
  EXPECT_EQ(program.close(), 0);
}

// File/Import/OBJ 3d: the file dialog, the typed path, the script's tab.
TEST_F(ObjImportProgramTest, TheImportMenuOpensTheChosenModel) {
#if defined(__SANITIZE_ADDRESS__)
  // The checked program answers so slowly that the toolkit's file dialog loses the keys typed
  // while its location entry opens; the release run drives the dialog.
  GTEST_SKIP() << "the file dialog is driven in the release build";
#endif
  const std::string cube = read_all(std::string(VARNOKE_SOURCE_DIR) + "/tests/fixtures/obj/cube123.obj");
  desktop_test::Program program("objmenu", {}, {{"box.obj", cube}});
  const std::string frame = desktop_test::find_window("Varnoke8");
  ASSERT_FALSE(frame.empty());
  ASSERT_TRUE(desktop_test::press_keys(frame, "alt+f"));
  desktop_test::shell("xdotool key i");
  desktop_test::shell("xdotool key o");
  const std::string dialog = desktop_test::find_window("Choose a file");
  ASSERT_FALSE(dialog.empty());
  desktop_test::screenshot("obj_import_dialog");
  const std::string path = program.home() + "/Varnoke8user/box.obj";
  ASSERT_TRUE(desktop_test::press_keys(dialog, "ctrl+l"));
  desktop_test::shell("xdotool type --delay 20 '" + path + "'");
  desktop_test::shell("xdotool key Return");
  ASSERT_TRUE(program.state_has("tab box")) << program.state();
  EXPECT_NE(read_all(program.home() + "/Varnoke8user/box.pde").find("Import OBJ 'box.obj'"), std::string::npos);
  EXPECT_EQ(program.close(), 0);
}

}  // namespace

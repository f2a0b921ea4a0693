// DXF drawings opened and dropped in the desktop: the converted script opens as a script tab;
// an existing script is overwritten only after the question (worded with the path for a
// drop), a dropped drawing's open script tab goes first; a failed conversion opens nothing.
// The converter's merge-distance prompt is answered with its offered value. Named on the
// command line, a drawing goes the drop's way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/textdlg.h>

#include "shell/EditPage.h"
#include "shell/innerDialog.h"
#include "support/DesktopProgram.h"
#include "support/ImportTabs.h"
#include "support/JobTabs.h"

namespace {

using job_tabs::read_all;
using wxw::innerDialog;

class DxfImportTest : public import_tabs::ImportTabsTest {
protected:
  std::string drawing(const std::string& name) { return copy_of("examples/dxf_disc.dxf", name); }
  // The converter asks for the merge distance of the path ends: the offered value is kept.
  int prompts = 0;
  Answerer<wxTextEntryDialog> prompt{[this](wxTextEntryDialog* entry, int) {
    ++prompts;
    entry->EndModal(wxID_OK);
  }};
};

TEST_F(DxfImportTest, OpenConvertsAndAsksBeforeOverwriting) {
  const std::string dxf = drawing("disc.dxf");
  const std::string script = (dir_ / "disc.pde").string();
  PageItem* item = book_->open_path(job_tabs::bs(dxf));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(std::string(item->path.c_str()), script);
  EXPECT_EQ(item->kind, PageItem::script_job);
  EXPECT_EQ(book_->GetPageText(0), "disc");
  const std::string text = read_all(script);
  EXPECT_NE(text.find("REGION"), std::string::npos);
  EXPECT_EQ(std::string(item->editor->GetText().utf8_str()), text);
  // Again: the question without the path; No converts nothing and opens nothing.
  answer_id = innerDialog::first_id + 1;
  EXPECT_EQ(book_->open_path(job_tabs::bs(dxf)), nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Target PDE file exists.  Overwrite?"});
  EXPECT_EQ(book_->GetPageCount(), 1u);
  // A drawing that cannot be read: the failure, and no tab.
  shown.clear();
  answer_id = innerDialog::first_id;
  EXPECT_EQ(book_->open_path(job_tabs::bs((dir_ / "missing.dxf").string())), nullptr);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "DXF Conversion Failed!");
  EXPECT_EQ(book_->GetPageCount(), 1u);
}

TEST_F(DxfImportTest, DropReplacesTheOpenScriptTabAfterItsQuestions) {
  ASSERT_NO_FATAL_FAILURE(expect_drop_replaces_the_open_script(drawing("ring.dxf")));
  // A drawing that breaks the reader: the failure names it, and no tab opens.
  shown.clear();
  const std::string bad = (dir_ / "bad.dxf").string();
  std::ofstream(bad) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot-a-number\n";
  EXPECT_FALSE(book_->drop_files({bad}));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "DXF conversion failed :\n" + bad);
  EXPECT_EQ(book_->find_item((dir_ / "bad.pde").string().c_str()), nullptr);
}

class DxfImportProgramTest : public desktop_test::ProgramSuite {};

TEST_F(DxfImportProgramTest, ANamedDrawingOpensItsScript) {
  const std::string disc = read_all(std::string(VARNOKE_SOURCE_DIR) + "/examples/dxf_disc.dxf");
  desktop_test::Program program("dxfnamed", {"Varnoke8user/disc.dxf"}, {{"disc.dxf", disc}});
  ASSERT_FALSE(desktop_test::find_window("Varnoke8").empty());
  // The merge-distance prompt keeps its offered value.
  const std::string prompt = desktop_test::find_window("Input");
  ASSERT_FALSE(prompt.empty());
  ASSERT_TRUE(desktop_test::press_keys(prompt, "Return"));
  ASSERT_TRUE(program.state_has("tab disc")) << program.state();
  ASSERT_TRUE(program.state_has("tabs 1")) << program.state();
  EXPECT_NE(read_all(program.home() + "/Varnoke8user/disc.pde").find("REGION"), std::string::npos);
  EXPECT_EQ(program.close(), 0);
}

}  // namespace

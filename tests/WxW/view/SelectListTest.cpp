// The plot group selector over a stored plot file's index: its title, text and lines (cut to
// 29 characters), a pick by double click (log line, chosen group, result 1), a cancel by the
// Cancel identifier and by the close box (log line, group unchanged, result 0), also modal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>

#include "plot/PlotFileIndex.h"
#include "support/LogCapture.h"
#include "support/PlotFileWrite.h"
#include "support/TempDir.h"
#include "text/BFile.h"
#include "view/SelectList.h"

namespace {

using wxw::SelectList;

// The program log's lines without their thread and time stamps.
std::string lines_of(const std::string& log) {
  std::string out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (line.rfind("[T ", 0) == 0) {
      const size_t first = line.find(' ', 3);
      const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
      if (second != std::string::npos) line = line.substr(second + 1);
    }
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

class SelectListTest : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(400, 300));
    frame_->Show();
    FixtureFile f = fixture_of(3, [](int) { return std::vector<int>{1}; });
    f.stages = 2;
    f.groups[2].stage = 65535;
    write_plot_fixture(dir_.file("s.pg8"), f);
    BFile in;
    ASSERT_TRUE(in.open(1 << 16, dir_.file("s.pg8").c_str()));
    index_.read_header(in, 8);
    index_.index(in);
    ASSERT_EQ(index_.group_count(), 3);
  }
  void TearDown() override { frame_->Destroy(); }

  TempDir dir_;
  wxFrame* frame_ = nullptr;
  PlotFileIndex index_;
};

TEST_F(SelectListTest, LinesAndNames) {
  int picked = 0;
  auto* s = new SelectList(frame_, index_, &picked);
  EXPECT_EQ(s->GetTitle(), "Plot Group Selector");
  EXPECT_EQ(s->GetName(), "dialog");
  EXPECT_EQ(s->text()->GetLabel(), "Double-click to Select Time");
  EXPECT_EQ(s->list()->GetId(), 1322);
  EXPECT_EQ(s->list()->GetName(), "listBox");
  ASSERT_EQ(s->list()->GetCount(), 3u);
  EXPECT_EQ(s->list()->GetString(0), "(1)Stage 0");
  EXPECT_EQ(s->list()->GetString(1), "(2)Stage 0");
  EXPECT_EQ(s->list()->GetString(2), "(3)Stage 65535");
  s->Destroy();
}

TEST_F(SelectListTest, PickAndCancel) {
  int picked = 0;
  auto* s = new SelectList(frame_, index_, &picked);
  {
    LogCapture log;
    s->list()->SetSelection(0);
    wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, SelectList::list_id);
    dclick.SetInt(0);
    dclick.SetEventObject(s->list());
    s->list()->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_EQ(lines_of(log.text()), "SelectGroup 0\n");
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(s->GetReturnCode(), 1);
  }
  {
    LogCapture log;
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    s->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(lines_of(log.text()), "Cancel Select\n");
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(s->GetReturnCode(), 0);
  }
  {
    LogCapture log;
    EXPECT_FALSE(s->Close());  // the close box cancels; the dialog stays with its page
    EXPECT_EQ(lines_of(log.text()), "Cancel Select\n");
  }
  // Modal: a pick of the third line ends the loop with 1, a cancel with 0.
  {
    LogCapture log;
    s->CallAfter([s] { s->pick(2); });
    EXPECT_EQ(s->ShowModal(), 1);
    EXPECT_EQ(picked, 3);
    s->CallAfter([s] {
      wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
      s->GetEventHandler()->ProcessEvent(cancel);
    });
    EXPECT_EQ(s->ShowModal(), 0);
    EXPECT_EQ(picked, 3);
    EXPECT_EQ(lines_of(log.text()), "SelectGroup 2\nCancel Select\n");
  }
  s->Destroy();
}

}  // namespace

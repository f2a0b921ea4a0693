// The script printout measured and drawn on memory device contexts (no printer): page counts
// for empty, short and long texts, a page printed alone equal to the same page of the whole,
// wider margins giving more pages, a print area without room for a line ending the count;
// and the print preview's frame and place.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/print.h>
#include <wx/sizer.h>

#include "base/GlobalData.h"
#include "job/Config.h"
#include "shell/EditPage.h"
#include "shell/EditPrint.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/PrintSettings.h"
#include "support/GuiLoop.h"

namespace {

using wxw::EditPage;
using wxw::EditPrint;

// Letter at 96 dots per inch, for screen and printer alike: user scale 1.
constexpr int page_w = 816, page_h = 1056;

struct Measured {
  int min_page = -1, max_page = -1, from = -1, to = -1;
};

class ScriptPrintTest : public testing::Test {
protected:
  void SetUp() override {
    wxw::make_print_settings();
    wxw::make_fonts(false);
    frame_ = new wxFrame(nullptr, wxID_ANY, "print", wxDefaultPosition, wxSize(600, 400));
    editor_ = new EditPage(frame_, wxID_ANY, wxDefaultPosition, wxSize(600, 400), 0);
    frame_->Show();
    bitmap_.Create(page_w, page_h, 24);
    dc_.SelectObject(bitmap_);
  }
  void TearDown() override {
    dc_.SelectObject(wxNullBitmap);
    frame_->Destroy();
    run_until([] { return false; }, 0.05);
    wxw::free_print_settings();
  }
  void margins(int mm) {
    wxw::print_settings().page_setup_data->SetMarginTopLeft(wxPoint(mm, mm));
    wxw::print_settings().page_setup_data->SetMarginBottomRight(wxPoint(mm, mm));
  }
  void margins_vertical(int mm) {
    wxw::print_settings().page_setup_data->SetMarginTopLeft(wxPoint(15, mm));
    wxw::print_settings().page_setup_data->SetMarginBottomRight(wxPoint(15, mm));
  }
  std::unique_ptr<EditPrint> printout(Measured* m) {
    auto p = std::make_unique<EditPrint>(editor_);
    p->SetDC(&dc_);
    p->SetPPIScreen(96, 96);
    p->SetPPIPrinter(96, 96);
    p->SetPageSizePixels(page_w, page_h);
    p->GetPageInfo(&m->min_page, &m->max_page, &m->from, &m->to);
    return p;
  }
  // The text of n numbered script lines.
  static std::string lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "  u" + std::to_string(i) + " = x*y { line " + std::to_string(i) + " }\n";
    return text;
  }
  // Draws one page on a white page; its pixels.
  std::string draw(EditPrint& p, int page) {
    dc_.SetBackground(*wxWHITE_BRUSH);
    dc_.Clear();
    EXPECT_TRUE(p.OnPrintPage(page));
    wxImage image = bitmap_.ConvertToImage();
    dc_.SelectObject(wxNullBitmap);
    std::string pixels(reinterpret_cast<const char*>(image.GetData()), static_cast<size_t>(page_w) * page_h * 3);
    dc_.SelectObject(bitmap_);
    return pixels;
  }

  wxFrame* frame_ = nullptr;
  EditPage* editor_ = nullptr;
  wxBitmap bitmap_;
  wxMemoryDC dc_;
};

TEST_F(ScriptPrintTest, EmptyAndShortTexts) {
  Measured m;
  auto p = printout(&m);
  EXPECT_EQ(m.min_page, 0);
  EXPECT_EQ(m.max_page, 0);
  EXPECT_EQ(m.from, 0);
  EXPECT_EQ(m.to, 0);
  EXPECT_FALSE(p->HasPage(1));
  EXPECT_FALSE(p->OnPrintPage(1));
  EXPECT_FALSE(p->stalled());
  // The paper of the page set-up (whole millimetres) less the 15 mm margins (56 pixels at
  // 96 per inch).
  const wxSize paper = wxw::print_settings().page_setup_data->GetPaperSize();
  const int w = static_cast<int>(96 * paper.x / 25.4), h = static_cast<int>(96 * paper.y / 25.4);
  EXPECT_EQ(paper, wxSize(215, 279));
  EXPECT_EQ(p->page_rect(), wxRect(0, 0, w, h));
  EXPECT_EQ(p->print_rect(), wxRect(56, 56, w - 112, h - 112));

  editor_->SetText("TITLE 'short'\nEND\n");
  p = printout(&m);
  EXPECT_EQ(m.min_page, 1);
  EXPECT_EQ(m.max_page, 1);
  EXPECT_EQ(m.from, 1);
  EXPECT_EQ(m.to, 1);
  ASSERT_EQ(p->page_ends().size(), 1u);
  EXPECT_EQ(p->page_ends()[0], editor_->GetLength());
  EXPECT_TRUE(p->HasPage(1));
  EXPECT_FALSE(p->HasPage(2));
  EXPECT_FALSE(p->OnPrintPage(0));
  EXPECT_FALSE(p->OnPrintPage(2));
  // Something is drawn on the page.
  const std::string page = draw(*p, 1);
  EXPECT_NE(page.find_first_not_of('\xff'), std::string::npos);
}

TEST_F(ScriptPrintTest, PagesFollowOnAndPrintAlone) {
  editor_->SetText(lines(300));
  Measured m;
  auto whole = printout(&m);
  ASSERT_GE(m.max_page, 4);
  EXPECT_EQ(m.min_page, 1);
  EXPECT_EQ(m.to, m.max_page);
  const auto& ends = whole->page_ends();
  ASSERT_EQ(static_cast<int>(ends.size()), m.max_page);
  for (size_t i = 1; i < ends.size(); ++i) EXPECT_GT(ends[i], ends[i - 1]);
  EXPECT_EQ(ends.back(), editor_->GetLength());
  // Every page ends at a line start (no line is split) but the last.
  for (size_t i = 0; i + 1 < ends.size(); ++i)
    EXPECT_EQ(editor_->PositionFromLine(editor_->LineFromPosition(ends[i])), ends[i]);
  std::string third;
  for (int page = 1; page <= m.max_page; ++page) {
    const std::string pixels = draw(*whole, page);
    if (page == 3) third = pixels;
  }
  Measured alone_m;
  auto alone = printout(&alone_m);
  EXPECT_EQ(alone->page_ends(), ends);
  EXPECT_TRUE(draw(*alone, 3) == third);
  EXPECT_FALSE(draw(*alone, 2) == third);

  // Wider margins: more pages for the same text.
  margins(40);
  Measured wide;
  auto narrow = printout(&wide);
  EXPECT_GT(wide.max_page, m.max_page);
  EXPECT_EQ(narrow->page_ends().back(), editor_->GetLength());
}

// A print area without room for a line: counting stops rather than repeating an empty page.
TEST_F(ScriptPrintTest, NoRoomForALineEndsTheCount) {
  editor_->SetText(lines(20));
  for (int mm : {140, 139}) {
    margins_vertical(mm);
    Measured m;
    auto p = printout(&m);
    EXPECT_LE(m.max_page, 20) << mm;
    if (p->stalled()) EXPECT_LT(p->page_ends().empty() ? 0 : p->page_ends().back(), editor_->GetLength());
    else EXPECT_EQ(p->page_ends().back(), editor_->GetLength());
  }
  margins_vertical(140);
  Measured m;
  auto p = printout(&m);
  EXPECT_TRUE(p->stalled());
  EXPECT_EQ(m.max_page, 0);
  EXPECT_EQ(m.min_page, 0);
}

TEST_F(ScriptPrintTest, PreviewFrameAtTheNotebookClippedToTheDisplay) {
  auto* window = new wxw::MainWindow(wxw::DisplayArea{0, 0, 1000, 800}, "Varnoke8");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* book = new wxw::PageStack(window);
  global_data().notebook = book;
  sizer->Add(book, 1, wxEXPAND, 0);
  window->SetSizer(sizer);
  window->Show();
  config().auto_backup = 0;
  // No tab: nothing.
  EXPECT_EQ(book->printpreview(), nullptr);
  const std::string path = "/tmp/print_preview_" + std::to_string(getpid()) + ".txt";
  {
    FILE* f = fopen(path.c_str(), "w");
    fputs("some text\n", f);
    fclose(f);
  }
  BString p;
  p.assign_text(path.c_str());
  PageItem* item = book->GUIcreatejob(p, PageItem::text_job, false, false);
  ASSERT_NE(item, nullptr);
  int display_w = 0, display_h = 0;
  wxDisplaySize(&display_w, &display_h);
  // The notebook larger than the room left on the display: each side clipped on its own.
  book->SetSize(wxSize(display_w + 100, 300));
  wxRect r = book->preview_rect();
  EXPECT_EQ(r.x, book->GetPosition().x + 16);
  EXPECT_EQ(r.y, book->GetPosition().y + 16);
  EXPECT_EQ(r.width, display_w - r.x);
  EXPECT_EQ(r.height, 300);
  book->SetSize(wxSize(400, display_h + 100));
  r = book->preview_rect();
  EXPECT_EQ(r.width, 400);
  EXPECT_EQ(r.height, display_h - r.y);
  window->Layout();
  r = book->preview_rect();
  wxPreviewFrame* preview = book->printpreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->IsShown());
  EXPECT_EQ(preview->GetTitle(), "Print Preview");
  EXPECT_EQ(preview->GetName(), "frame");
  EXPECT_EQ(preview->GetSize(), r.GetSize());
  preview->Close(true);
  run_until([] { return shown_windows<wxPreviewFrame>().empty(); }, 5);
  book->closefile(item, true);
  run_until([] { return PageItem::head() == nullptr; }, 5);
  window->Destroy();
  run_until([] { return wxw::main_frame() == nullptr; }, 2);
  std::remove(path.c_str());
}

}  // namespace

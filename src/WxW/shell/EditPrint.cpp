// Page layout of the script printout: the paper and margins of the page set-up in screen
// pixels, pages measured by the control's range formatter.
#include "shell/EditPrint.h"

#include "base/ProgramLog.h"
#include "shell/EditPage.h"
#include "shell/PrintSettings.h"

namespace wxw {

namespace {

constexpr double mm_per_inch = 25.4;

struct PageMillimetres {
  double width = 215.9, height = 279.4;  // Letter
  double left = 15, top = 15, right = 15, bottom = 15;
};

// The defaults apply in full only without page set-up data. With it, a paper size that is not
// positive keeps Letter, but the margins are taken from the set-up in any case.
PageMillimetres page_millimetres() {
  PageMillimetres m;
  const wxPageSetupDialogData* setup = print_settings().page_setup_data;
  if (!setup) return m;
  const wxSize paper = setup->GetPaperSize();
  if (paper.x > 0 && paper.y > 0) {
    m.width = paper.x;
    m.height = paper.y;
  }
  m.left = setup->GetMarginTopLeft().x;
  m.top = setup->GetMarginTopLeft().y;
  m.right = setup->GetMarginBottomRight().x;
  m.bottom = setup->GetMarginBottomRight().y;
  return m;
}

}  // namespace

// The editor is not owned. Its text must stay unchanged between the page count and the drawing,
// because the page ends are positions in that text.
EditPrint::EditPrint(EditPage* editor, const wxString& title) : wxPrintout(title), editor_(editor) {}

bool EditPrint::scale_dc(wxDC* dc) {
  if (!dc) return false;
  int screen_x = 0, screen_y = 0, printer_x = 0, printer_y = 0;
  GetPPIScreen(&screen_x, &screen_y);
  if (screen_x == 0) screen_x = screen_y = 96;
  GetPPIPrinter(&printer_x, &printer_y);
  if (printer_x == 0) {
    printer_x = screen_x;
    printer_y = screen_y;
  }
  int w = 0, h = 0, pw = 0, ph = 0;
  dc->GetSize(&w, &h);
  GetPageSizePixels(&pw, &ph);
  if (pw <= 0 || ph <= 0 || screen_y <= 0) return false;
  // The layout is in screen pixels, so the scale is the ratio of the resolutions times that of the
  // context's size to the page's. With 600 and 96 dots per inch and equal sizes it is 6.25; a
  // preview context half as wide gives 3.125.
  const float sx = static_cast<float>(printer_x) * w / (static_cast<float>(screen_x) * pw);
  const float sy = static_cast<float>(printer_y) * h / (static_cast<float>(screen_y) * ph);
  dc->SetUserScale(sx, sy);
  return true;
}

void EditPrint::GetPageInfo(int* min_page, int* max_page, int* from_page, int* to_page) {
  *min_page = *max_page = *from_page = *to_page = 0;
  // The framework may ask more than once, so each count starts afresh instead of adding to the
  // last.
  page_ends_.clear();
  stalled_ = false;
  wxDC* dc = GetDC();
  if (!dc || !editor_) return;
  scale_dc(dc);
  int screen_x = 0, screen_y = 0;
  GetPPIScreen(&screen_x, &screen_y);
  if (screen_x == 0) screen_x = screen_y = 96;
  const PageMillimetres m = page_millimetres();
  const int page_w = static_cast<int>(screen_x * m.width / mm_per_inch);
  const int page_h = static_cast<int>(screen_y * m.height / mm_per_inch);
  page_rect_ = wxRect(0, 0, page_w, page_h);
  // Fractions are cut off: a 15 mm margin at 96 dots per inch is 56.7, so 56 pixels.
  const int left = static_cast<int>(screen_x * m.left / mm_per_inch);
  const int top = static_cast<int>(screen_y * m.top / mm_per_inch);
  const int right = static_cast<int>(screen_x * m.right / mm_per_inch);
  const int bottom = static_cast<int>(screen_y * m.bottom / mm_per_inch);
  print_rect_ = wxRect(left, top, page_w - left - right, page_h - top - bottom);
  const int length = editor_->GetLength();
  int start = 0;
  while (start < length) {
    // With false, FormatRange only measures and returns the position where the next page begins.
    // An area without width or height is not passed to it; end = start then leads to the stop
    // below.
    const int end = print_rect_.width > 0 && print_rect_.height > 0
                        ? editor_->FormatRange(false, start, length, dc, dc, print_rect_, page_rect_)
                        : start;
    if (end <= start) {
      // A page that holds no text would repeat for ever: the count stops before it.
      stalled_ = true;
      log_line("Script printout: no text fits the print area %d x %d; %d of %d characters paged\n",
               print_rect_.width, print_rect_.height, start, length);
      break;
    }
    page_ends_.push_back(end);
    ++*max_page;
    start = end;
  }
  // An empty text leaves all four numbers at 0, and HasPage then refuses every page.
  if (*max_page >= 1) *min_page = 1;
  *from_page = *min_page;
  *to_page = *max_page;
}

bool EditPrint::HasPage(int page) { return page >= 1 && page <= static_cast<int>(page_ends_.size()); }

// Relies on the page ends and rectangles from GetPageInfo; before that has run, no page is in
// range and the result is false.
bool EditPrint::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc || !editor_ || page < 1 || page > static_cast<int>(page_ends_.size())) return false;
  // The scale is set again for each page, since the context may not be the one used for measuring.
  scale_dc(dc);
  // Entry page - 2 is the end of the previous page: page 3 starts at page_ends_[1] and ends at
  // page_ends_[2].
  const int start = page == 1 ? 0 : page_ends_[page - 2];
  editor_->FormatRange(true, start, page_ends_[page - 1], dc, dc, print_rect_, page_rect_);
  return true;
}

}  // namespace wxw

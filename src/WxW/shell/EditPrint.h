// The printout of one script editor's text with its styles and colours, for printing and the
// print preview. The pages are measured once, when the framework asks for the page
// information; each page is then drawn from where the previous one ended, so any page prints
// alone. Main thread only.
#pragma once

#include <vector>

#include <wx/print.h>

namespace wxw {

class EditPage;

class EditPrint : public wxPrintout {
public:
  explicit EditPrint(EditPage* editor, const wxString& title = wxString());

  void GetPageInfo(int* min_page, int* max_page, int* from_page, int* to_page) override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;

  // Sets the device context's user scale from the screen and printer resolutions.
  bool scale_dc(wxDC* dc);

  // Entry i - 1: the text position just after page i.
  const std::vector<int>& page_ends() const { return page_ends_; }
  const wxRect& page_rect() const { return page_rect_; }
  const wxRect& print_rect() const { return print_rect_; }
  // The counting stopped at a page that added no text (the print area holds no line).
  bool stalled() const { return stalled_; }

private:
  EditPage* editor_;
  std::vector<int> page_ends_;
  wxRect page_rect_;
  wxRect print_rect_;
  bool stalled_ = false;
};

}  // namespace wxw

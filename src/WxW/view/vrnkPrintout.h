// The printout of a plot pane: one landscape page holding the pane's Header band on top,
// the Data and Label bands side by side and the Footer band at the bottom. The Data band of
// an OpenGL pane holds the canvas's picture.
#pragma once

#include <wx/prntbase.h>

namespace wxw {

class PlotPane;

class vrnkPrintout : public wxPrintout {
public:
  vrnkPrintout(const char* title, PlotPane* pane);

  bool OnBeginDocument(int start, int end) override { return wxPrintout::OnBeginDocument(start, end); }
  bool HasPage(int page) override { return page == 1; }
  // Replays the pane's lists into their bands of the page; false without a device context.
  bool OnPrintPage(int page) override;
  void GetPageInfo(int* min_page, int* max_page, int* from, int* to) override;

private:
  // Draws the pane's OpenGL picture scaled to width x height device pixels at (x, y).
  void print_picture(wxDC& dc, int x, int y, double width, double height);
  PlotPane* pane_;
};

}  // namespace wxw

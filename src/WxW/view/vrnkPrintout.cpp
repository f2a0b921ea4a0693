// A plot pane's page on a printer or preview device: each list replayed into its band.
#include "view/vrnkPrintout.h"

#include "base/RTException.h"
#include "base/ProgramLog.h"
#include "draw/PageList.h"
#include "view/PlotPane.h"
#include "view/WPlayList.h"

namespace wxw {

// Prints a plot pane as a single page: GetPageInfo announces page 1 alone, and OnPrintPage moves
// the device context's origin and scale to each band in turn and replays that band's list there.
// For an OpenGL pane, print_picture fills the Data band instead. The pane is held by plain pointer
// and must outlive the printing.
vrnkPrintout::vrnkPrintout(const char* title, PlotPane* pane)
    : wxPrintout(wxString::FromUTF8(title ? title : "")), pane_(pane) {}

void vrnkPrintout::GetPageInfo(int* min_page, int* max_page, int* from, int* to) {
  *min_page = *max_page = *from = *to = 1;
}

void vrnkPrintout::print_picture(wxDC& dc, int x, int y, double width, double height) {
  // The OpenGL picture is read back from the canvas and scaled into the band.
  const wxBitmap picture = pane_->gl_readback();
  if (!picture.IsOk() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0) return;
  dc.SetDeviceOrigin(x, y);
  // The two scales are independent, so the picture fills the band even when its proportions
  // differ.
  dc.SetUserScale(width / picture.GetWidth(), height / picture.GetHeight());
  dc.DrawBitmap(picture, 0, 0);
}

bool vrnkPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc || page < 1) return false;
  int W = 0, H = 0;
  GetPageSizePixels(&W, &H);
  PageList* p = pane_ ? pane_->page() : nullptr;
  if (!p || W <= 0 || H <= 0) return true;
  // The player is sized for the whole page and the user scale shrinks its output into a band. With
  // W = 1000 and H = 700, Data spans x 20 to 660 and Label 680 to 1000, both from y 42 to 637,
  // where the footer starts.
  WPlayList player(W, H, pane_->style_word, pane_->pen_width);
  struct Band {
    DrawList* list;
    int x, y;
    double sx, sy;
  } bands[] = {
      {p->data_list.get(), W / 50, 6 * H / 100, 0.64, 0.85},
      {p->label_list.get(), 68 * W / 100, 6 * H / 100, 0.32, 0.85},
      {p->header_list.get(), 0, 0, 1.0, 0.06},
      {p->footer_list.get(), 0, 91 * H / 100, 1.0, 0.09},
  };
  const bool gl = pane_->is_gl();
  for (const Band& b : bands) {
    if (gl && b.list == p->data_list.get()) {
      print_picture(*dc, b.x, b.y, b.sx * W, b.sy * H);
      continue;
    }
    if (DrawList::is_empty(b.list)) continue;
    dc->SetDeviceOrigin(b.x, b.y);
    dc->SetUserScale(b.sx, b.sy);
    try {
      player.replay(b.list, *dc, true);
    } catch (const RTException& e) {
      log_line("Replay error in the printout: %s\n", e.message() ? e.message() : "");
    }
    // Reached after a failed replay too, so that one band's clip cannot cut off the next.
    dc->DestroyClippingRegion();
  }
  dc->SetDeviceOrigin(0, 0);
  dc->SetUserScale(1, 1);
  return true;
}

}  // namespace wxw

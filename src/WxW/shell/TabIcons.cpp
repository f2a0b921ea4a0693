// Tab images: a page with a folded corner; the running script has a green play mark, the
// idle one a grey one, the text lines only, the view a small plot curve.
#include "shell/TabIcons.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

namespace wxw {

namespace {

constexpr int side = 18;

wxBitmap page_icon(int kind) {
  wxBitmap bitmap(side, side, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(wxColour(60, 60, 60)));
  dc.SetBrush(wxBrush(wxColour(250, 250, 240)));
  wxPoint outline[] = {{3, 1}, {11, 1}, {15, 5}, {15, 16}, {3, 16}};
  dc.DrawPolygon(5, outline);
  dc.DrawLine(11, 1, 11, 5);
  dc.DrawLine(11, 5, 15, 5);
  if (kind == 0 || kind == 1) {
    dc.SetBrush(wxBrush(kind == 1 ? wxColour(0, 170, 0) : wxColour(150, 150, 150)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    wxPoint play[] = {{6, 7}, {12, 10}, {6, 13}};
    dc.DrawPolygon(3, play);
  } else if (kind == 2) {
    dc.SetPen(wxPen(wxColour(0, 0, 160)));
    for (int y = 7; y <= 14; y += 2) dc.DrawLine(5, y, 13, y);
  } else {
    dc.SetPen(wxPen(wxColour(200, 0, 0), 1));
    wxPoint curve[] = {{5, 14}, {7, 10}, {9, 12}, {11, 7}, {13, 9}};
    dc.DrawLines(5, curve);
  }
  dc.SelectObject(wxNullBitmap);
  bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
  return bitmap;
}

}  // namespace

wxImageList* make_tab_icons() {
  auto* list = new wxImageList(side, side, true, 4);
  for (int kind = 0; kind < 4; ++kind) list->Add(page_icon(kind));
  return list;
}

}  // namespace wxw

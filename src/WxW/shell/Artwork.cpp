// The pictures drawn in code: simple shapes on a memory canvas, so the program carries no
// image files.
#include "shell/Artwork.h"

#include <algorithm>

#include <wx/dcmemory.h>

namespace wxw {

namespace {

// Draws each picture into a fresh 24-bit bitmap through a memory canvas that the caller owns. The
// bitmap is left selected into that canvas, so the shapes drawn next land in the returned bitmap,
// which shares its data with the selected one. Callers then select wxNullBitmap before they mask,
// convert or return the picture, since a bitmap still held by a canvas must not be used elsewhere.
wxBitmap blank(int width, int height, const wxColour& fill, wxMemoryDC& dc) {
  wxBitmap bitmap(width, height, 24);
  dc.SelectObject(bitmap);
  dc.SetBackground(wxBrush(fill));
  dc.Clear();
  return bitmap;
}

// Draws the ring and bar of the program's mark in a square of side size at (x, y).
void mark(wxDC& dc, int x, int y, int size, const wxColour& colour) {
  // Size 80 gives a pen 8 wide, a ring 60 across at offset 10 and a bar of 10 x 70 at (35, 5). The
  // lower bound of 1 keeps the pen width from reaching 0 for sizes below 10.
  dc.SetPen(wxPen(colour, std::max(1, size / 10)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawEllipse(x + size / 8, y + size / 8, size * 3 / 4, size * 3 / 4);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(x + size * 7 / 16, y + size / 16, size / 8, size * 7 / 8);
}

}  // namespace

wxBitmap splash_picture() {
  wxMemoryDC dc;
  wxBitmap bitmap = blank(480, 200, wxColour(splash_rgb[0], splash_rgb[1], splash_rgb[2]), dc);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(120, 160, 210)));
  dc.DrawRectangle(0, 170, 480, 30);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

wxBitmap logo_picture() {
  wxMemoryDC dc;
  wxBitmap bitmap = blank(80, 80, *wxWHITE, dc);
  mark(dc, 0, 0, 80, wxColour(20, 60, 140));
  dc.SelectObject(wxNullBitmap);
  // White is transparent: the splash shows through around the mark.
  bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
  return bitmap;
}

wxIcon program_icon() {
  wxMemoryDC dc;
  wxBitmap bitmap = blank(32, 32, wxColour(splash_rgb[0], splash_rgb[1], splash_rgb[2]), dc);
  mark(dc, 0, 0, 32, wxColour(20, 60, 140));
  dc.SelectObject(wxNullBitmap);
  wxIcon icon;
  icon.CopyFromBitmap(bitmap);
  return icon;
}

wxBitmap tool_icon(ToolArt role, bool enabled) {
  // Indexed by the ToolArt value, so the order must follow the enum and a new role needs its own
  // entry.
  static const wxColour colours[] = {
      wxColour(250, 250, 250), wxColour(230, 190, 60), wxColour(60, 90, 200), wxColour(120, 120, 120),
      wxColour(40, 160, 80),   wxColour(30, 170, 30),  wxColour(210, 40, 40), wxColour(240, 240, 200),
      wxColour(90, 60, 180),   wxColour(40, 120, 220)};
  wxMemoryDC dc;
  wxBitmap bitmap = blank(18, 18, wxColour(236, 236, 236), dc);
  wxColour colour = colours[static_cast<int>(role)];
  if (!enabled) {
    // Half the mean brightness plus 100 stays within 100 to 227 and so fits the byte:
    // open_folder's (230, 190, 60) has mean 160 and becomes 180.
    const unsigned char grey = static_cast<unsigned char>((colour.Red() + colour.Green() + colour.Blue()) / 3 / 2 + 100);
    colour = wxColour(grey, grey, grey);
  }
  dc.SetPen(wxPen(enabled ? wxColour(40, 40, 40) : wxColour(160, 160, 160)));
  dc.SetBrush(wxBrush(colour));
  switch (role) {
    case ToolArt::run: {
      const wxPoint triangle[] = {{4, 2}, {15, 9}, {4, 16}};
      dc.DrawPolygon(3, triangle);
      break;
    }
    case ToolArt::stop: dc.DrawRectangle(3, 3, 12, 12); break;
    case ToolArt::help: dc.DrawEllipse(2, 2, 14, 14); break;
    case ToolArt::domain: dc.DrawEllipse(2, 4, 14, 10); break;
    // The remaining roles share this page shape and differ by fill colour alone.
    default: dc.DrawRoundedRectangle(3, 2, 12, 14, 2); break;
  }
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace wxw

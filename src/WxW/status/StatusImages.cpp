// The nine worker-count images, drawn in code: yellow bolts with a dark outline and shades on
// a transparent background.
#include "status/StatusImages.h"

#include <algorithm>
#include <array>

#include <wx/dcmemory.h>
#include <wx/image.h>

namespace wxw {

namespace {

const wxColour outline(0x39, 0x39, 0x39), fill(0xff, 0xff, 0x00), dark(0xbd, 0xbd, 0x00), shade(0x84, 0x84, 0x84),
    light(0xc6, 0xc6, 0xc6);
// No bolt or square may use this colour: draw makes every pixel that has it transparent.
const wxColour key(0xff, 0x00, 0xff);  // the transparent colour while drawing

std::array<wxBitmap, 9>& images() {
  static std::array<wxBitmap, 9> table;
  return table;
}

// x0 is the left edge of a 16-pixel cell. The shade goes down before the polygon, which covers
// part of it; the dark and light strokes come after, or the fill would hide them.
void bolt(wxDC& dc, int x0) {
  const wxPoint shape[] = {{x0 + 9, 1}, {x0 + 3, 9}, {x0 + 7, 9}, {x0 + 5, 15}, {x0 + 13, 6}, {x0 + 9, 6}, {x0 + 12, 1}};
  dc.SetPen(wxPen(shade, 1));
  dc.DrawLine(x0 + 6, 15, x0 + 14, 6);
  dc.SetPen(wxPen(outline, 1));
  dc.SetBrush(wxBrush(fill));
  dc.DrawPolygon(7, shape);
  dc.SetPen(wxPen(dark, 1));
  dc.DrawLine(x0 + 7, 10, x0 + 10, 6);
  dc.SetPen(wxPen(light, 1));
  dc.DrawPoint(x0 + 10, 2);
}

wxBitmap draw(int bolts, bool dots) {
  // The squares start at 113, just past seven bolts (7 * 16 = 112), and end within the 128; three
  // bolts alone give 48 x 16.
  const int width = dots ? 128 : bolts == 1 ? 18 : 16 * bolts;
  const int height = bolts == 1 && !dots ? 18 : 16;
  wxBitmap bitmap(width, height, 24);
  {
    // The inner block ends the DC's hold on the bitmap before ConvertToImage reads it.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(key));
    dc.Clear();
    for (int b = 0; b < bolts; ++b) bolt(dc, 16 * b);
    if (dots) {
      dc.SetPen(wxPen(outline, 1));
      dc.SetBrush(wxBrush(dark));
      for (int d = 0; d < 3; ++d) dc.DrawRectangle(113 + 5 * d, 11, 3, 3);
    }
  }
  wxImage image = bitmap.ConvertToImage();
  image.SetMaskColour(key.Red(), key.Green(), key.Blue());
  return wxBitmap(image);
}

}  // namespace

void rebuild_status_images() {
  std::array<wxBitmap, 9>& table = images();
  for (int n = 1; n <= 7; ++n) table[static_cast<size_t>(n - 1)] = draw(n, false);
  table[7] = draw(7, true);
  table[8] = table[7];
}

const wxBitmap& status_image(int n) {
  std::array<wxBitmap, 9>& table = images();
  // An unset first entry means nothing is drawn yet. Any n is clamped: 0 gives image 1, 12 gives
  // image 9.
  if (!table[0].IsOk()) rebuild_status_images();
  return table[static_cast<size_t>(std::clamp(n, 1, 9) - 1)];
}

}  // namespace wxw

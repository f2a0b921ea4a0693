// The desktop program's display-list player: replays the lists of a drawing's page onto a
// device context (window paint, print page, memory bitmap), issues the OpenGL ops of 3D
// views into the current GL context, reads a GL list's bounding box and writes a page as a
// PNG or JPEG file. GUI thread only: the display chains it reads are swapped there.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "draw/PlayList.h"
#include "geometry/LPoint3Vector.h"
#include "vector/SVector.h"

class PageList;
struct Bounds;

namespace wxw {

// What a bitmap export takes of a pane's OpenGL view: its picture read back (the view
// keeps its own context).
class GLPicture {
public:
  virtual ~GLPicture() = default;
  virtual wxBitmap readback() = 0;
};

class WPlayList : public PlayList {
public:
  WPlayList(int width, int height, int unused, int pen_width);

  // Replays the list's display chain onto dc when it has one; clip limits drawing to the
  // list's pixel rectangle.
  void replay(DrawList* list, wxDC& dc, bool clip);
  void replay1(DrawList& list, wxDC& dc, bool clip);
  // The first DLglBoundBox of the list into box (unchanged without one).
  void gl_bounds(Bounds& box, DrawList& list);
  // The page (Data, or the GL picture, then Label, Header, Footer) into a bitmap of the
  // device size saved as PNG (4) or JPEG (5); the extension is added unless the path holds
  // it at its end. Returns 1.
  int exportbitmap(const char* path, int format, PageList& page, GLPicture* gl);

  // The path exportbitmap writes for a format: the extension added unless the path ends in
  // it (letter case ignored).
  static wxString bitmap_path(const char* path, int format);
  // Whether runs of DLpolyfill with one brush are drawn as one poly-polygon (the same
  // pixels for disjoint fills, far fewer device calls); on by default.
  void set_batch_fills(bool on) { batch_fills_ = on; }
  // The pen's pixel width for a width in 1/1024 of the larger device side.
  int pen_pixels(int w) const;
  // The pixel height of the last DLtxfont.
  int text_pixel_height() const { return pixel_height_; }
  // The DC colour of a palette index (black outside the palette).
  wxColour palette_colour(int index) const;

private:
  void reset(DrawList& list, wxDC& dc, bool clip);
  void perform(DrawList& list, wxDC& dc, int op, uint32_t count);
  void colour_op6(wxDC& dc, uint32_t word);
  void set_pen_colour(wxDC& dc, int index);
  void set_brush_colour(wxDC& dc, int index);
  // Hands the fill brush to the DC unless it holds it already.
  void hand_fill(wxDC& dc);
  void rect(wxDC& dc, const DeviceBox& r, bool fill);
  void font(wxDC& dc, uint32_t word);
  void print(DrawList& list, wxDC& dc, uint32_t count);
  void gl_op(DrawList& list, int op, uint32_t count);
  void skip(DrawList& list, uint32_t count);
  // Draws the fills gathered so far as one poly-polygon.
  void flush_fills(wxDC& dc);

  float pen_scale_ = 1;
  uint16_t pen_colour_ = 0xFFFF, text_colour_ = 0xFFFF, brush_colour_ = 0xFFFF;
  uint16_t pen_width_ = 0;
  int16_t pen_style_ = -1;
  float font_size_ = 0;
  uint8_t family_ = 0;
  uint16_t angle_ = 0, pixel_height_ = 0;
  uint8_t font_style_ = 0;
  uint16_t rotated_ = 0;
  float cos_ = 1, sin_ = 0, cx_ = 0, cy_ = 0;
  wxPen pen_;
  wxBrush fill_brush_, outline_brush_;
  wxFont font_;
  wxPoint current_{0, 0};
  SVector floats_;
  LPoint3Vector indices_;
  LPointVector pairs_;
  bool batch_fills_ = true;
  // Whether the pen changed since the DC last received it, and whether the DC holds the
  // fill brush as it is now.
  bool pen_changed_ = true, fill_on_dc_ = false;
  std::vector<wxPoint> batch_points_;
  std::vector<int> batch_counts_;
  // Whether a glBegin of the replay awaits its glEnd.
  bool gl_open_ = false;
};

}  // namespace wxw

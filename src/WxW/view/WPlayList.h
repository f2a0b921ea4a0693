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
#include "view/CairoPainter.h"

class PageList;

namespace wxw {

// What a bitmap export takes of a pane's OpenGL view: its picture read back (the view
// keeps its own context).
class GLPicture {
public:
  virtual ~GLPicture() = default;
  virtual wxBitmap readback() = 0;
};

// The player draws through its own sink: the walk's ops onto the DC of the replay.
class WPlayList : public PlayList, private PlaySink {
public:
  WPlayList(int width, int height, int unused, int pen_width);

  // Replays the list's display chain onto dc when it has one; clip limits drawing to the
  // list's pixel rectangle.
  void replay(DrawList* list, wxDC& dc, bool clip);
  void replay1(DrawList& list, wxDC& dc, bool clip);
  // The page (Data, or the GL picture, then Label, Header, Footer) into a bitmap of the
  // device size saved as PNG (4) or JPEG (5); the extension is added unless the path holds
  // it at its end. Returns 1.
  int exportbitmap(const char* path, int format, PageList& page, GLPicture* gl);

  // The path exportbitmap writes for a format: the extension added unless the path ends in
  // it (letter case ignored).
  static wxString bitmap_path(const char* path, int format);
  // Whether runs of DLpolyfill with one pen and brush are drawn as one poly-polygon (the
  // same pixels, far fewer device calls): fills of one convex turn and one sense, filled
  // by the winding rule so that overlaps stay filled; on by default.
  void set_batch_fills(bool on) { batch_fills_ = on; }
  // Whether fills with a solid outline are drawn straight on the DC's cairo context where
  // it has one (the same cairo operations as the DC's own, far less work a call); on by
  // default.
  void set_direct_cairo(bool on) { direct_cairo_ = on; }
  // Whether, drawing on cairo, a 1-pixel outline of the fill colour round a convex fill is
  // drawn as the fill grown by half a pixel instead of a stroke (CairoPainter); on by
  // default.
  void set_grow_outlines(bool on) { cairo_.set_grow_outlines(on); }
  // Whether grown fills set the pixels of an image target themselves (CairoPainter); on by
  // default.
  void set_pixel_fills(bool on) { cairo_.set_pixel_fills(on); }
  // The pen's pixel width for a width in 1/1024 of the larger device side.
  int pen_pixels(int w) const;
  // The pixel height of the last DLtxfont.
  int text_pixel_height() const { return pixel_height_; }
  // The DC colour of a palette index (black outside the palette).
  wxColour palette_colour(int index) const;

private:
  void reset(DrawList& list, wxDC& dc, bool clip);
  // The fill brush is due on the DC unless it holds it already.
  void hand_fill();
  // The pen is due on the DC.
  void hand_pen();
  // Hands the DC the pen and brush due on it: before each of its own drawing calls, so that
  // fills drawn on cairo make no toolkit pens and brushes.
  void sync_dc();
  // Draws polygons filled with the DC's brush and outlined with its pen.
  void draw_polygons(int polygons, const int* counts, const wxPoint* points, bool winding, int sense);
  // Draws the fills gathered so far as one poly-polygon.
  void flush_fills();

  // The sink's ops onto dc_.
  void begin_op(int op) override;
  void end_walk() override;
  void pen_width(int width) override;
  void pen_style(int style) override;
  void pen_colour(int index) override;
  void brush_colour(int index) override;
  void colour_op6(uint32_t word) override;
  void line(const LPoint& a, const LPoint& b) override;
  void rect(const DeviceBox& r, bool fill) override;
  void polyline(const LPointVector& points) override;
  void polygon(const LPointVector& points, bool from_units) override;
  void print(const BString& text, const LPoint& at) override;
  void clip(const DeviceBox& r) override;
  void unclip() override;
  void font(uint32_t word) override;
  void text_centre(float cx, float cy) override;
  void text_colour(uint32_t word) override;
  void gl_begin(uint32_t mode) override;
  void gl_end() override;
  void gl_line_width(float width) override;
  void gl_colour(float r, float g, float b, float a) override;
  void gl_colour_bytes(const RGBBytes& c) override;
  void gl_vertex(float x, float y, float z) override;

  wxDC* dc_ = nullptr;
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
  wxColour fill_colour_;
  wxBrush outline_brush_;
  wxFont font_;
  bool batch_fills_ = true, direct_cairo_ = true;
  CairoPainter cairo_;
  // The pen and brush the DC holds or is due to take (the fill brush or the outline one),
  // and whether they are due.
  wxColour dc_pen_colour_, dc_brush_colour_;
  int dc_pen_pixels_ = 1;
  wxPenStyle dc_pen_style_ = wxPENSTYLE_SOLID;
  bool dc_brush_fill_ = true, pen_due_ = false, brush_due_ = false;
  // Whether the pen changed since it was last due on the DC, and whether the DC holds (or
  // is due to take) the fill brush as it is now.
  bool pen_changed_ = true, fill_on_dc_ = false;
  std::vector<wxPoint> batch_points_;
  std::vector<int> batch_counts_;
  // The turning sense of the gathered fills (0: none gathered).
  int batch_sense_ = 0;
  // Whether a glBegin of the replay awaits its glEnd.
  bool gl_open_ = false;
};

}  // namespace wxw

// Fills with a solid outline drawn straight on the cairo context a device context draws
// with (GTK 3's memory, window and print DCs): the same cairo operations the DC would issue
// for DrawPolygon and DrawPolyPolygon, without building a toolkit path, pen and brush for
// each call; outlines of the fill colour may be drawn as the fill grown by half a pixel.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace wxw {

class CairoPainter {
public:
  // Takes the DC's cairo context; false (and nothing bound) when the DC draws otherwise.
  bool bind(wxDC& dc);
  // Lets the context go; pixels set straight in its image are made known to cairo.
  void unbind();
  // The clip or the context's transformation changed (through the DC).
  void clip_changed() { target_known_ = false; }
  bool bound() const { return cr_ != nullptr; }

  // The fill colour and the solid outline pen (its width in pixels) of the next fills.
  void set_fill(const wxColour& c) { fill_ = c; }
  void set_outline(const wxColour& c, int width) {
    outline_ = c;
    outline_width_ = width;
  }
  // Fills the polygons (counts[k] points each, one after the other) by the winding rule or
  // the even-odd rule, then strokes their outlines. Convex polygons of one turn (sense +1 or
  // -1, else 0) whose 1-pixel outline has the fill colour may be filled grown by half a
  // pixel instead of stroked (see set_grow_outlines).
  void fill_polygons(int polygons, const int* counts, const wxPoint* points, bool winding, int sense);
  // Whether a 1-pixel outline of the fill colour round a convex fill is drawn as the fill
  // grown by half a pixel, corners cut straight: the pixels whose centres lie within half a
  // pixel of the outline, as the stroke covers them, but for centres at that very distance.
  void set_grow_outlines(bool on) { grow_ = on; }
  // Whether grown fills set the pixels of an image target themselves (far quicker than a
  // cairo fill each; the same pixels but where a centre lies within 1/256 pixel of the
  // grown edge, where cairo's rounding to its fixed point decides); on by default.
  void set_pixel_fills(bool on) { pixel_fills_ = on; }

private:
  // Whether grown fills may set the pixels of the context's image themselves: an image of
  // 32-bit pixels, moved by whole pixels only, clipped to one box (found once per clip).
  bool pixel_target();

  cairo_t* cr_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int stride_words_ = 0;
  // The clip box in pixels: left, top, right, bottom (the last two excluded).
  int box_[4] = {0, 0, 0, 0};
  double shift_x_ = 0, shift_y_ = 0;
  bool target_known_ = false, written_ = false;
  std::vector<double> vertices_;
  std::vector<std::pair<double, int>> crossings_;
  // Whether outlines of odd widths are moved half a pixel onto pixel centres.
  bool offset_ = false;
  wxColour fill_, outline_;
  int outline_width_ = 1;
  bool grow_ = true, pixel_fills_ = true;
  // Whether the context draws unblended on whole pixels, where grown fills may stand for
  // strokes.
  bool may_grow_ = false;
};

}  // namespace wxw

// Fills and outlines on a DC's cairo context, issued as the toolkit's cairo renderer issues
// them: the path moved half a pixel for an odd pen width where the toolkit's context moves
// its paths, filled with the brush, then stroked with the pen (round joins and caps).
#include "view/CairoPainter.h"

#include <cairo.h>

#include <cmath>

#include <wx/graphics.h>

namespace wxw {

namespace {

void set_colour(cairo_t* cr, const wxColour& c) {
  cairo_set_source_rgba(cr, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, c.Alpha() / 255.0);
}

// Each polygon as a closed subpath.
void add_polygons(cairo_t* cr, int polygons, const int* counts, const wxPoint* points) {
  for (int k = 0; k < polygons; ++k) {
    const int n = counts[k];
    if (n <= 0) continue;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (int i = 1; i < n; ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    points += n;
  }
}

// Each convex polygon grown by half a pixel as one closed subpath: every edge moved out
// along its normal, the moved edges joined by a straight cut at each corner. sense is the
// turn of the polygons (+1 or -1: the sign of the cross product of consecutive edges).
void add_grown_polygons(cairo_t* cr, int polygons, const int* counts, const wxPoint* points, int sense) {
  for (int k = 0; k < polygons; ++k) {
    const int n = counts[k];
    // The outward half-pixel normal of the edge from point i to the next one that differs.
    bool first = true;
    for (int i = 0; i < n; ++i) {
      const wxPoint& a = points[i];
      const wxPoint& b = points[(i + 1) % n];
      const double dx = b.x - a.x, dy = b.y - a.y;
      if (dx == 0 && dy == 0) continue;
      const double scale = 0.5 / std::hypot(dx, dy);
      const double nx = sense > 0 ? dy * scale : -dy * scale;
      const double ny = sense > 0 ? -dx * scale : dx * scale;
      if (first)
        cairo_move_to(cr, a.x + nx, a.y + ny);
      else
        cairo_line_to(cr, a.x + nx, a.y + ny);
      cairo_line_to(cr, b.x + nx, b.y + ny);
      first = false;
    }
    if (!first) cairo_close_path(cr);
    points += n;
  }
}

}  // namespace

bool CairoPainter::bind(wxDC& dc) {
  cr_ = nullptr;
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return false;
  cr_ = static_cast<cairo_t*>(gc->GetNativeContext());
  offset_ = gc->OffsetEnabled();
  return cr_ != nullptr;
}

void CairoPainter::fill_polygons(int polygons, const int* counts, const wxPoint* points, bool winding, int sense) {
  cairo_t* cr = cr_;
  cairo_save(cr);
  if (offset_ && outline_width_ % 2 == 1) cairo_translate(cr, 0.5, 0.5);
  cairo_new_path(cr);
  if (sense != 0 && grow_ && outline_width_ == 1 && outline_ == fill_) {
    add_grown_polygons(cr, polygons, counts, points, sense);
    set_colour(cr, fill_);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  add_polygons(cr, polygons, counts, points);
  set_colour(cr, fill_);
  cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill_preserve(cr);
  set_colour(cr, outline_);
  cairo_set_line_width(cr, outline_width_);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace wxw

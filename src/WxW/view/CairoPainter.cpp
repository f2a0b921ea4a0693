// Fills and outlines on a DC's cairo context, issued as the toolkit's cairo renderer issues
// them: the path moved half a pixel for an odd pen width where the toolkit's context moves
// its paths, filled with the brush, then stroked with the pen (round joins and caps). Grown
// fills standing for outlines of the fill colour are cairo fills, or rows of pixels set in
// an image target.
#include "view/CairoPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// The vertices (x, y pairs) of a convex polygon grown by half a pixel, moved by (dx, dy):
// every edge moved out along its normal, the moved edges joined by a straight cut at each
// corner. sense is the turn of the polygon (+1 or -1: the sign of the cross product of
// consecutive edges); repeated points are passed over.
void grown_vertices(std::vector<double>& out, const wxPoint* points, int n, int sense, double dx, double dy) {
  out.clear();
  for (int i = 0; i < n; ++i) {
    const wxPoint& a = points[i];
    const wxPoint& b = points[(i + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y;
    if (ex == 0 && ey == 0) continue;
    const double scale = 0.5 / std::hypot(ex, ey);
    const double nx = sense > 0 ? ey * scale : -ey * scale;
    const double ny = sense > 0 ? -ex * scale : ex * scale;
    out.insert(out.end(), {a.x + nx + dx, a.y + ny + dy, b.x + nx + dx, b.y + ny + dy});
  }
}

// Each convex polygon grown by half a pixel as one closed subpath.
void add_grown_polygons(cairo_t* cr, int polygons, const int* counts, const wxPoint* points, int sense,
                        std::vector<double>& v) {
  for (int k = 0; k < polygons; ++k) {
    grown_vertices(v, points, counts[k], sense, 0, 0);
    points += counts[k];
    if (v.empty()) continue;
    cairo_move_to(cr, v[0], v[1]);
    for (size_t i = 2; i < v.size(); i += 2) cairo_line_to(cr, v[i], v[i + 1]);
    cairo_close_path(cr);
  }
}

// Sets the pixels of a polygon (x, y pairs in device pixels) whose centres lie inside it by
// the winding rule, within the box [x0, x1) x [y0, y1). A centre on an edge counts when the
// edge is on the left or the top of the region.
void fill_winding(uint32_t* pixels, int stride_words, const std::vector<double>& v, uint32_t colour, int x0, int y0,
                  int x1, int y1, std::vector<std::pair<double, int>>& crossings) {
  const size_t n = v.size() / 2;
  if (n < 3) return;
  double top = v[1], bottom = v[1];
  for (size_t k = 1; k < n; ++k) {
    top = std::min(top, v[2 * k + 1]);
    bottom = std::max(bottom, v[2 * k + 1]);
  }
  // Rows whose centre y + 0.5 lies in [top, bottom).
  const int first = std::max(y0, static_cast<int>(std::ceil(top - 0.5)));
  const int last = std::min(y1 - 1, static_cast<int>(std::ceil(bottom - 0.5)) - 1);
  for (int y = first; y <= last; ++y) {
    const double cy = y + 0.5;
    crossings.clear();
    for (size_t k = 0; k < n; ++k) {
      const double ax = v[2 * k], ay = v[2 * k + 1];
      const size_t m = (k + 1) % n;
      const double bx = v[2 * m], by = v[2 * m + 1];
      if (ay == by || cy < std::min(ay, by) || cy >= std::max(ay, by)) continue;
      crossings.emplace_back(ax + (cy - ay) * (bx - ax) / (by - ay), by > ay ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride_words);
    int winding = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].second;
      if (winding == 0) continue;
      // Pixels whose centre x + 0.5 lies in [left, right).
      const int from = std::max(x0, static_cast<int>(std::ceil(crossings[k].first - 0.5)));
      const int to = std::min(x1, static_cast<int>(std::ceil(crossings[k + 1].first - 0.5)));
      for (int x = from; x < to; ++x) row[x] = colour;
    }
  }
}

}  // namespace

bool CairoPainter::pixel_target() {
  if (target_known_) return pixels_ != nullptr;
  target_known_ = true;
  pixels_ = nullptr;
  cairo_surface_t* surface = cairo_get_target(cr_);
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(surface, &ox, &oy);
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // Only a move by whole pixels keeps pixel centres where the fill samples them.
  if (ox != 0 || oy != 0 || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) ||
      m.y0 != std::floor(m.y0))
    return false;
  cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr_);
  const bool one_box = clips->status == CAIRO_STATUS_SUCCESS && clips->num_rectangles == 1;
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  if (one_box) {
    const cairo_rectangle_t& r = clips->rectangles[0];
    box_[0] = std::max(0, static_cast<int>(std::ceil(r.x + m.x0)));
    box_[1] = std::max(0, static_cast<int>(std::ceil(r.y + m.y0)));
    box_[2] = std::min(width, static_cast<int>(std::floor(r.x + r.width + m.x0)));
    box_[3] = std::min(height, static_cast<int>(std::floor(r.y + r.height + m.y0)));
  }
  cairo_rectangle_list_destroy(clips);
  if (!one_box) return false;
  cairo_surface_flush(surface);
  surface_ = surface;
  pixels_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  stride_words_ = cairo_image_surface_get_stride(surface) / 4;
  shift_x_ = m.x0;
  shift_y_ = m.y0;
  return pixels_ != nullptr;
}

void CairoPainter::unbind() {
  if (written_ && surface_) cairo_surface_mark_dirty(surface_);
  written_ = false;
  surface_ = nullptr;
  pixels_ = nullptr;
  target_known_ = false;
  cr_ = nullptr;
}

bool CairoPainter::bind(wxDC& dc) {
  unbind();
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return false;
  cr_ = static_cast<cairo_t*>(gc->GetNativeContext());
  if (!cr_) return false;
  offset_ = gc->OffsetEnabled();
  // A grown fill stands for the stroke only on whole pixels without blended edges.
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  may_grow_ = cairo_get_antialias(cr_) == CAIRO_ANTIALIAS_NONE && m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0;
  return true;
}

void CairoPainter::fill_polygons(int polygons, const int* counts, const wxPoint* points, bool winding, int sense) {
  cairo_t* cr = cr_;
  const bool grow = sense != 0 && grow_ && may_grow_ && outline_width_ == 1 && outline_ == fill_;
  if (grow && pixel_fills_ && pixel_target()) {
    // Straight into the image's pixels: each grown polygon's pixel rows.
    const uint32_t colour = 0xFF000000u | (uint32_t(fill_.Red()) << 16) | (uint32_t(fill_.Green()) << 8) | fill_.Blue();
    const double move = offset_ ? 0.5 : 0;
    for (int k = 0; k < polygons; ++k) {
      grown_vertices(vertices_, points, counts[k], sense, shift_x_ + move, shift_y_ + move);
      fill_winding(pixels_, stride_words_, vertices_, colour, box_[0], box_[1], box_[2], box_[3], crossings_);
      points += counts[k];
    }
    written_ = true;
    return;
  }
  cairo_save(cr);
  if (offset_ && outline_width_ % 2 == 1) cairo_translate(cr, 0.5, 0.5);
  cairo_new_path(cr);
  if (grow) {
    add_grown_polygons(cr, polygons, counts, points, sense, vertices_);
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

// The canvas primitives: world-to-unit mapping, the operations appended to the current
// list, triangle fills and contour bands, and the hand-over of a finished drawing.
#include "draw/Drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/DrawTasks.h"
#include "draw/PageExport.h"
#include "draw/Palette.h"

namespace {

// The Data, Header and Footer factors are the width-to-height ratios of their page areas on
// a page three quarters as high as wide; the Label factor is its own.
constexpr double aspect_factors[5] = {1.0, 256.0 / 255.0, 128.0 / 255.0, 200.0 / 9.0, 400.0 / 27.0};

// The natural logarithm, -inf for non-positive values (clamped when stored).
double log_or_low(double x) { return x > 0 ? std::log(x) : -HUGE_VAL; }

}  // namespace

double aspect_factor(int list_number) {
  return list_number >= 1 && list_number <= 4 ? aspect_factors[list_number] : 1.0;
}

// NaN is tested first because std::clamp hands a NaN back unchanged. The limits lie below the
// largest float, about 3.4e38, so the cast cannot overflow, and an infinite value ends at plus or
// minus 1e37.
float clamp_float(double x) {
  if (std::isnan(x)) return 0.0f;
  return static_cast<float>(std::clamp(x, -1e37, 1e37));
}

// The offsets lead into ASCII: 1 + 96 = 97 is 'a', 27 + 38 = 65 is 'A', and 53 + 44 = 97 starts at
// 'a' again.
int label_char_alpha(int i) {
  if (i <= 26) return i + 96;
  if (i <= 52) return i + 38;
  return i + 44;
}

int label_char_alnum(int i) {
  if (i <= 9) return i + 48;
  if (i <= 35) return 'A' + (i - 10);
  return 0;
}

int label_char_hex(int i) { return i <= 9 ? i + 48 : 'A' + (i - 10); }

Drawing::Drawing() { init(); }

Drawing::Drawing(DrawingWindow* window_in, PlotStyle* style_in) {
  init();
  connect(window_in);
  // Must follow init, which clears the style.
  style = style_in;
}

Drawing::~Drawing() {
  // The window may have been connected to another drawing since, so its link is cleared only while
  // it still points at this drawing's page.
  if (window && window->page_field == &page) window->page_field = nullptr;
  page.reset();
}

void Drawing::refresh() {
  if (window) window->update();
}

// The base class drops the text; a derived class can override this to show it.
void Drawing::notify(const char*) {}

void Drawing::init() {
  window = nullptr;
  style = nullptr;
  list_number = list_data;
  log_x = log_y = 0;
  log_flags = 0;
  log3_x = log3_y = log3_z = diagonal3 = 0;
  // Any earlier page is destroyed here together with its lists, so current_list has to be aimed at
  // the new page before the next primitive.
  page = std::make_unique<PageList>();
  // A primitive before any select_list goes to the Data list, never through a null list.
  current_list = page->data_list.get();
}

void Drawing::connect(DrawingWindow* window_in) {
  list_number = list_data;
  window = window_in;
  if (window) {
    // The window gets the address of the pointer member, not of the page, so it follows a page
    // that is replaced later. This relies on the drawing staying at its address while it is
    // connected.
    window->page_field = &page;
    current_list = page->data_list.get();
  }
}

void Drawing::select_list(int n) {
  list_number = static_cast<uint32_t>(n);
  switch (n) {
    case list_data: current_list = page->data_list.get(); break;
    case list_label: current_list = page->label_list.get(); break;
    case list_header: current_list = page->header_list.get(); break;
    case list_footer: current_list = page->footer_list.get(); break;
    default: break;
  }
}

// Without a window the mode is dropped, not kept for a later connect.
void Drawing::set_window_mode(int32_t mode) {
  if (window) window->display_mode = mode;
}

DPoint2 Drawing::set_window(const DRect2& box, bool correct) {
  window_x0 = box.xmin;
  window_y0 = box.ymin;
  window_width = box.xmax - box.xmin;
  window_height = box.ymax - box.ymin;
  // Only the width or the height grows, so the lower left corner stays and the box remains fully
  // inside. A 1 by 1 box becomes about 22.2 wide on the Header list (200/9) and about 1.99 high on
  // the Label list (128/255).
  if (correct && list_number >= 1 && list_number <= 4) {
    const double f = aspect_factors[list_number];
    if (f > 1)
      window_width *= f;
    else if (f < 1)
      window_height /= f;
  }
  return {window_width, window_height};
}

DPoint2 Drawing::set_window_xy(bool correct, double xmin, double ymin, double xmax, double ymax) {
  return set_window({xmin, ymin, xmax, ymax}, correct);
}

// The window's corners map to 0 and 1: with x from 10 to 30, x = 15 gives 0.25. Points outside the
// window are not cut off here and give values below 0 or above 1.
SPoint Drawing::to_unit_xy(double x, double y) const {
  return {clamp_float((x - window_x0) / window_width), clamp_float((y - window_y0) / window_height)};
}

// Only the point is turned into logarithms, so on a flagged axis the world window must already be
// given in natural logarithms.
SPoint Drawing::to_unit_log_xy(int flags, double x, double y) const {
  if (flags & 1) x = log_or_low(x);
  if (flags & 2) y = log_or_low(y);
  return to_unit_xy(x, y);
}

void Drawing::to_unit_points(const DPoint2Vector& points) {
  to_unit_points_range(points.data, 1, points.length);
}

void Drawing::to_unit_points_range(const DPoint2* points, int first, int count) {
  if (count < 0) count = 0;
  // unit_points is a buffer shared by the polyline and polygon methods. The limit passed is never
  // below the present one, so a short curve after a long one does not ask for less room.
  unit_points.resize(count, std::max(count, unit_points.limit()));
  // The result is 1-based, while first is the index of the first source point: 1 for the data of a
  // vector, 0 for a plain array.
  for (int i = 0; i < count; ++i) unit_points.data[i + 1] = to_unit(points[first + i]);
}

void Drawing::to_unit_xy_arrays(const DVector& x, const DVector& y) {
  to_unit_xy_arrays_log(x, y, 0);
}

void Drawing::to_unit_points_log(const DPoint2Vector& points, int flags) {
  const int n = points.length;
  unit_points.resize(n, std::max(n, unit_points.limit()));
  for (int i = 1; i <= n; ++i) unit_points.data[i] = to_unit_log(points.data[i], flags);
}

void Drawing::to_unit_xy_arrays_log(const DVector& x, const DVector& y, int flags) {
  // Arrays of unequal length are cut to the shorter one, so neither is read past its end.
  const int n = std::min(x.length, y.length);
  unit_points.resize(n, std::max(n, unit_points.limit()));
  for (int i = 1; i <= n; ++i) unit_points.data[i] = to_unit_log_xy(flags, x.data[i], y.data[i]);
}

void Drawing::move_xy(double x, double y) {
  const SPoint u = to_unit_xy(x, y);
  current_list->put_move(u.x, u.y);
}

void Drawing::move_log_xy(int flags, double x, double y) {
  const SPoint u = to_unit_log_xy(flags, x, y);
  current_list->put_move(u.x, u.y);
}

void Drawing::draw_xy(double x, double y) {
  const SPoint u = to_unit_xy(x, y);
  current_list->put_draw(u.x, u.y);
}

void Drawing::draw_log_xy(int flags, double x, double y) {
  const SPoint u = to_unit_log_xy(flags, x, y);
  current_list->put_draw(u.x, u.y);
}

void Drawing::line_xy(double x1, double y1, double x2, double y2) { line_log_xy(0, x1, y1, x2, y2); }

void Drawing::line_log_xy(int flags, double x1, double y1, double x2, double y2) {
  const SPoint a = to_unit_log_xy(flags, x1, y1), b = to_unit_log_xy(flags, x2, y2);
  current_list->put_line(a.x, a.y, b.x, b.y);
}

void Drawing::put_box(int op, const DRect2& box, int flags) {
  const SPoint a = to_unit_log_xy(flags, box.xmin, box.ymin);
  const SPoint b = to_unit_log_xy(flags, box.xmax, box.ymax);
  current_list->put_box(op, a.x, a.y, b.x, b.y);
}

void Drawing::put_arc(int op, const DRect2& box, double a, double b) {
  const SPoint p = to_unit_xy(box.xmin, box.ymin), q = to_unit_xy(box.xmax, box.ymax);
  current_list->put_arc(op, p.x, p.y, q.x, q.y, clamp_float(a), clamp_float(b));
}

void Drawing::put_triangle(int op, const DPoint2& a, const DPoint2& b, const DPoint2& c) {
  const DPoint2 corners[3] = {a, b, c};
  to_unit_points_range(corners, 0, 3);
  put_unit_poly(op);
}

void Drawing::polyline(const DPoint2Vector& points) {
  to_unit_points(points);
  // put_unit_poly records whatever unit_points holds, so the conversion must come directly before
  // it, with no other conversion in between.
  put_unit_poly(DLpoly);
}

void Drawing::polyline_range(const DPoint2* points, int first, int count) {
  to_unit_points_range(points, first, count);
  put_unit_poly(DLpoly);
}

void Drawing::polyline_xy(const DVector& x, const DVector& y) {
  to_unit_xy_arrays(x, y);
  put_unit_poly(DLpoly);
}

void Drawing::polyline_log(const DPoint2Vector& points, int flags) {
  to_unit_points_log(points, flags);
  put_unit_poly(DLpoly);
}

void Drawing::polyline_xy_log(const DVector& x, const DVector& y, int flags) {
  to_unit_xy_arrays_log(x, y, flags);
  put_unit_poly(DLpoly);
}

void Drawing::polygon_fill(const DPoint2Vector& points) {
  to_unit_points(points);
  put_unit_poly(DLpolyfill);
}

void Drawing::polygon_fill_xy(const DVector& x, const DVector& y) {
  to_unit_xy_arrays(x, y);
  put_unit_poly(DLpolyfill);
}

void Drawing::elliptic_arc(const DPoint2& p, double rx, double ry, double a0, double sweep,
                           double piece, double rot) {
  if (sweep == 0) return;
  const double r2 = std::min(rx * rx, ry * ry);
  // Written as a negated test so that a NaN radius returns here as well as a zero one.
  if (!(r2 > 0)) return;
  const double r = std::sqrt(r2);
  // A step is at most 0.17453 radians, just under 10 degrees, and at most a fifth of the sweep, so
  // that a short arc still gets several pieces.
  const double limit = std::min(0.17453, std::fabs(sweep) / 5);
  const double step = std::min(limit, piece / r);
  if (!(step > 0)) return;
  const double pieces = std::fabs(sweep / step);
  // A bound keeps a tiny piece limit from running for ever.
  if (!(pieces >= 1) || pieces > 1e7) return;
  // The count is cut to a whole number and the step is then recomputed from it, so that n pieces
  // cover the whole sweep. A quarter turn with a large piece gives 1.5708 / 0.17453, so 9 pieces.
  // d keeps the sign of sweep and with it the direction of turning.
  const int n = static_cast<int>(pieces);
  const double d = sweep / n;
  // sin and cos of the piece's middle angle, advanced by the angle-sum rule.
  const double sd = std::sin(d), cd = std::cos(d);
  double sm = std::sin(a0 + d / 2), cm = std::cos(a0 + d / 2);
  const double sr = std::sin(rot), cr = std::cos(rot);
  DPoint2 q = p;
  for (int i = 0; i < n; ++i) {
    // The chord is the ellipse's derivative at the middle angle of the piece times d. The chords
    // are added up from p, so the centre of the ellipse is never needed.
    double dx = -rx * sm * d, dy = ry * cm * d;
    if (rot != 0) {
      const double tx = dx * cr - dy * sr;
      dy = dx * sr + dy * cr;
      dx = tx;
    }
    const DPoint2 next{q.x + dx, q.y + dy};
    line(q, next);
    q = next;
    // The new sine is held in s because the cosine on the next line still needs the old one.
    const double s = sm * cd + cm * sd;
    cm = cm * cd - sm * sd;
    sm = s;
  }
}

void Drawing::arrow(const DPoint2& tail, const DPoint2& head, float fraction) {
  const SPoint p = to_unit(tail), q = to_unit(head);
  current_list->put_line(p.x, p.y, q.x, q.y);
  // The head is built in unit coordinates, so its shape does not depend on the scales of the world
  // window. As 0.943 and 0.333 are nearly the cosine and sine of one angle, each stroke is
  // fraction times the shaft long. A shaft from (0, 0) to (1, 0) with fraction 0.1 gets strokes to
  // (0.9057, -0.0333) and (0.9057, 0.0333).
  const double m = (double(q.x) - p.x) * fraction, t = (double(q.y) - p.y) * fraction;
  current_list->put_line(q.x, q.y, clamp_float(q.x - (0.943 * m - 0.333 * t)),
                         clamp_float(q.y - (0.943 * t + 0.333 * m)));
  current_list->put_line(q.x, q.y, clamp_float(q.x - (0.943 * m + 0.333 * t)),
                         clamp_float(q.y - (0.943 * t - 0.333 * m)));
}

void Drawing::text_font(int size, int font_style, int angle) {
  int a = static_cast<int16_t>(angle);
  // Negative angles are turned once into the positive range, so -90 is stored as 270.
  if (a < 0) a += 360;
  const int family = style ? style->font_family : 0;
  current_list->put_font(family, font_style & 7, a, static_cast<float>(static_cast<uint16_t>(size)));
}

void Drawing::label_font(int angle) {
  text_font(static_cast<int>(style ? style->label_size : 45), style ? style->font_style : 0, angle);
}

void Drawing::title_font(int angle) {
  text_font(static_cast<int>(style ? style->title_size : 35), style ? style->font_style : 0, angle);
}

void Drawing::text_font_size(int size, int angle) { text_font(size, style ? style->font_style : 0, angle); }

void Drawing::text_at(const DPoint2& p, const char* s) { text_xy(s, p.x, p.y); }

void Drawing::text_xy(const char* s, double x, double y) {
  move_xy(x, y);
  text(s);
}

void Drawing::text(const char* s) {
  // A null or empty text adds no print operation, though text_xy and text_log_xy have already
  // recorded their move.
  if (s && *s) current_list->put_print(s, static_cast<int>(strlen(s)));
}

void Drawing::text_log_xy(double x, double y, const char* s, int flags) {
  move_log_xy(flags, x, y);
  text(s);
}

void Drawing::fill_triangle(const DPoint2& p1, const DPoint2& p2, const DPoint2& p3, int fill, int edge,
                            int bits) {
  // Pen and brush get the same colour so that the polygon's own outline does not show. The edges
  // asked for come after the fill, which would otherwise cover them.
  set_colors(fill, fill);
  polygon_points.resize(0, std::max(4, polygon_points.limit()));
  polygon_points.push(p1, p2, p3, p1);
  polygon_fill(polygon_points);
  if ((bits & 0xFF) == 0) return;
  set_colors(edge, fill);
  if (bits & 4) line(p2, p3);
  if (bits & 2) line(p3, p1);
  if (bits & 1) line(p1, p2);
}

void Drawing::fill_triangle6(const DPoint2 (&q)[6], int fill, int edge, int bits) {
  set_colors(edge, fill);
  polygon_points.resize(0, std::max(7, polygon_points.limit()));
  for (const DPoint2& p : q) polygon_points.push(p);
  polygon_points.push(q[0]);
  polygon_fill(polygon_points);
  const int low = bits & 0xFF;
  if (low == 0) return;
  set_colors(edge, fill);
  // Values above 6 ask for the whole outline, drawn as one closed line through all seven points
  // instead of three separate pieces.
  if (low > 6) {
    polyline(polygon_points);
    return;
  }
  // Each side runs corner, midside point, corner, and so is drawn as two segments. The bits match
  // fill_triangle: 1 for the first side, 4 for the second, 2 for the third.
  const DPoint2 edges[3][3] = {{q[0], q[1], q[2]}, {q[2], q[3], q[4]}, {q[4], q[5], q[0]}};
  if (low & 1) polyline_range(edges[0], 0, 3);
  if (low & 4) polyline_range(edges[1], 0, 3);
  if (low & 2) polyline_range(edges[2], 0, 3);
}

// Works from the top down: each round cuts the remaining polygon at one level, fills the part
// above and passes the part below to the next round. With levels 1, 2, 3 and corner values 0.5,
// 1.5, 2.5 it starts at level 2, fills the part above 2 as band 2, the part from 1 to 2 as band 1,
// and then the rest unless no_bottom is set.
void Drawing::contour_triangle(const DPoint2& p1, const DPoint2& p2, const DPoint2& p3, const DVector& L,
                               bool no_bottom, double z1, double z2, double z3) {
  const int n = L.length;
  if (n < 1) return;
  const double zmax = std::max({z1, z2, z3});
  // Levels above the highest corner cannot cut the triangle, so they are skipped.
  int k = n;
  if (n > 1)
    while (k > 1 && L.data[k] > zmax) --k;
  contour_points.resize(0, std::max(8, contour_points.limit()));
  contour_points.push({p1.x, p1.y, z1}, {p2.x, p2.y, z2}, {p3.x, p3.y, z3});
  double level = L.data[k];
  double width = k < n ? L.data[k + 1] - L.data[k] : level;
  for (;;) {
    contour_above.resize(0, std::max(8, contour_above.limit()));
    contour_below.resize(0, std::max(8, contour_below.limit()));
    const int m = contour_points.length;
    for (int j = 1; j <= m; ++j) {
      // The first point is paired with the last, so the closing side of the polygon is cut too.
      const DPoint3& a = contour_points.data[j == 1 ? m : j - 1];
      const DPoint3& b = contour_points.data[j];
      // A value equal to the level counts as below.
      const bool a_above = a.z > level, b_above = b.z > level;
      if (a_above != b_above) {
        // t is the weight of a. The two values lie on different sides of the level, so the divisor
        // is not zero. With a.z = 1, b.z = 3 and level 2.5, t is 0.25 and the cut lies three
        // quarters of the way to b.
        const double t = (b.z - level) / (b.z - a.z);
        const DPoint2 c{a.x * t + b.x * (1 - t), a.y * t + b.y * (1 - t)};
        contour_above.push(c);
        contour_below.push({c.x, c.y, level - 0.001 * width});
      }
      if (b_above)
        contour_above.push({b.x, b.y});
      else
        contour_below.push(b);
    }
    if (contour_above.length > 0) {
      contour_above.push(contour_above.data[1]);
      // n levels bound n - 1 bands, so what lies above the last level has no band and stays
      // unfilled.
      if (k < n) {
        const int c = band_colour(k, n - 1);
        set_colors(c, c);
        polygon_fill(contour_above);
      }
    }
    if (contour_below.length == 0) return;
    --k;
    // The part below becomes the polygon of the next band down.
    contour_points.swap_header(contour_below);
    // Levels are 1-based, so the loop must end before level 0 would be read.
    if (k < 1) break;
    level = L.data[k];
    width = L.data[k + 1] - L.data[k];
  }
  if (no_bottom) return;
  polygon_points.resize(0, std::max(contour_points.length, polygon_points.limit()));
  for (int j = 1; j <= contour_points.length; ++j)
    polygon_points.push({contour_points.data[j].x, contour_points.data[j].y});
  // The part below the first level shares the colour of band 1.
  const int c = band_colour(1, n - 1);
  set_colors(c, c);
  polygon_fill(polygon_points);
}

void Drawing::write_lists(BFile& stream, int n) {
  TRACE_ROUTINE("Drawing::write_lists");
  if (!page) return;
  // Each drawing takes four section numbers in a row, so n = 2 writes sections 8 to 11.
  DrawList::write_list(page->data_list.get(), stream, 4 * n);
  DrawList::write_list(page->label_list.get(), stream, 4 * n + 1);
  DrawList::write_list(page->header_list.get(), stream, 4 * n + 2);
  DrawList::write_list(page->footer_list.get(), stream, 4 * n + 3);
}

void Drawing::writeplot(BFile& stream, int n) {
  TRACE_ROUTINE("Drawing::writeplot");
  // The front-end thread has to write directly: if it posted the task it would wait for a reply
  // that only it can give. Another thread stays blocked until the task has run, which keeps the
  // stream alive meanwhile.
  if (is_thread_owner(gui_thread_index)) {
    write_lists(stream, n);
    return;
  }
  post_draw_task(task_write_plot, this, n, &stream, 0, trace_name);
}

bool Drawing::export_page(const char* path, int format, int width, int line_option) {
  TRACE_ROUTINE("Drawing::export_page");
  // The width travels above the option's byte and export_page_task splits the two again: 800 with
  // option 2 is sent as 204802. The handler calls this method once more, this time on the
  // front-end thread, and so gets past this test. Only 16 bits of the width are carried.
  if (!is_thread_owner(gui_thread_index))
    return post_draw_task(task_export_page, this, format, const_cast<char*>(path),
                          ((width & 0xFFFF) << 8) | (line_option & 0xFF), trace_name);
  if (!page || (format != page_eps && format != page_svg)) return true;
  PageExporter exporter(static_cast<uint16_t>(width), line_option & 0xFF, process_palette());
  page->set_export_viewports();
  // The viewports are put back whatever the export does.
  struct Restore {
    PageList& page;
    // Runs after the writer has produced the return value, and also when the writer throws.
    ~Restore() { page.reset_viewports(); }
  } restore{*page};
  return format == page_eps ? exporter.write_eps(path, *page) : exporter.write_svg(path, *page);
}

void Drawing::message_text(const char* first, const char* second) {
  const Palette& palette = process_palette();
  current_list->put_font(style ? style->font_family : 0, 0, 0, 7.0f);
  text_align(0.5f, 0.5f);
  text_color(palette.gray90, 0);
  // The position is in world coordinates, so the two lines stand centred around the middle only
  // while the window is the unit square.
  text_xy(first, 0.5, 0.6);
  text_xy(second, 0.5, 0.4);
}

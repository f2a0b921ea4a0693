// The device-independent canvas: every picture is recorded as operations on the load lists
// of one page, in the unit square of each list; windows, plot files and page exports read
// the lists afterwards. World coordinates are mapped by the drawing's world window.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "draw/DrawList.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "geometry/Bounds.h"
#include "geometry/DRect3.h"
#include "geometry/DTransform.h"
#include "geometry/LPoint3Vector.h"
#include "geometry/LPointVector.h"
#include "geometry/SPoint3Vector.h"
#include "geometry/SPoint4Vector.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DRect2.h"
#include "geometry/SPointVector.h"
#include "text/BFile.h"
#include "text/BStringVector.h"
#include "vector/BVector.h"
#include "vector/DVector.h"

// The window a drawing shows on (the desktop program's plot window). The console program
// has none. The window keeps the address of the drawing's page pointer so that it finds the
// page it replays.
class DrawingWindow {
public:
  virtual ~DrawingWindow() = default;
  // Immediate repaint of the window (flushes pending paint events).
  virtual void update() = 0;

  std::unique_ptr<PageList>* page_field = nullptr;
  int32_t display_mode = 0;
};

// The list a primitive appends to.
enum DrawingListNumber : int { list_data = 1, list_label = 2, list_header = 3, list_footer = 4 };

// Width-to-height factor of list 1..4 (1 for other numbers).
double aspect_factor(int list_number);
// x as a float limited to -1e37 .. 1e37 (a NaN gives 0), so that no list holds inf or NaN.
float clamp_float(double x);
// Label characters: 1-26 'a'-'z', 27-52 'A'-'Z', 53-78 'a'-'z' again.
int label_char_alpha(int i);
// 0-9 '0'-'9', 10-35 'A'-'Z', 0 from 36 on.
int label_char_alnum(int i);
// 0-9 '0'-'9', then 'A' on.
int label_char_hex(int i);

class Drawing {
public:
  Drawing();
  Drawing(DrawingWindow* window, PlotStyle* style);
  // Not virtual: a desktop drawing is destroyed through its own type.
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  virtual void refresh();
  virtual void notify(const char* text);

  // Life cycle and set-up.
  void init();
  void connect(DrawingWindow* window);
  void select_list(int n);
  void set_window_mode(int32_t mode);
  // World window from a box; with correct set, the list's aspect factor widens the width
  // (factor above 1) or heightens the height (below 1). Returns the width and height.
  DPoint2 set_window(const DRect2& box, bool correct);
  DPoint2 set_window_xy(bool correct, double xmin, double ymin, double xmax, double ymax);

  // Colours and pens.
  void set_colors(int pen, int brush) { current_list->put_colors(pen, brush); }
  void pen_color(int index) { current_list->put_pen_color(index); }
  void brush_color(int index) { current_list->put_brush_color(index); }
  void pen_width(int width) { current_list->put_pen_width(width); }
  void pen_style(int32_t style) { current_list->put_pen_style(style); }

  // World to unit mapping (log flags: 1 x logarithmic, 2 y logarithmic).
  SPoint to_unit(const DPoint2& p) const { return to_unit_xy(p.x, p.y); }
  SPoint to_unit_xy(double x, double y) const;
  SPoint to_unit_log(const DPoint2& p, int flags) const { return to_unit_log_xy(flags, p.x, p.y); }
  SPoint to_unit_log_xy(int flags, double x, double y) const;
  void to_unit_points(const DPoint2Vector& points);
  void to_unit_points_range(const DPoint2* points, int first, int count);
  void to_unit_xy_arrays(const DVector& x, const DVector& y);
  void to_unit_points_log(const DPoint2Vector& points, int flags);
  void to_unit_xy_arrays_log(const DVector& x, const DVector& y, int flags);

  // Primitives in world coordinates.
  void move(const DPoint2& p) { move_xy(p.x, p.y); }
  void move_xy(double x, double y);
  void move_log(const DPoint2& p, int flags) { move_log_xy(flags, p.x, p.y); }
  void move_log_xy(int flags, double x, double y);
  void draw(const DPoint2& p) { draw_xy(p.x, p.y); }
  void draw_xy(double x, double y);
  void draw_log(const DPoint2& p, int flags) { draw_log_xy(flags, p.x, p.y); }
  void draw_log_xy(int flags, double x, double y);
  void line(const DPoint2& a, const DPoint2& b) { line_xy(a.x, a.y, b.x, b.y); }
  void line_xy(double x1, double y1, double x2, double y2);
  void line_log(const DPoint2& a, const DPoint2& b, int flags) { line_log_xy(flags, a.x, a.y, b.x, b.y); }
  void line_log_xy(int flags, double x1, double y1, double x2, double y2);
  void rect(const DRect2& box) { put_box(DLrect, box, 0); }
  void rect_log(const DRect2& box, int flags) { put_box(DLrect, box, flags); }
  void rect_fill(const DRect2& box) { put_box(DLrectfill, box, 0); }
  void ellipse(const DRect2& box) { put_box(DLellipse, box, 0); }
  void ellipse_fill(const DRect2& box) { put_box(DLellipsefill, box, 0); }
  // The two angle parameters are carried as they are; no writer draws arcs.
  void arc(const DRect2& box, double a, double b) { put_arc(DLarc, box, a, b); }
  void arc_fill(const DRect2& box, double a, double b) { put_arc(DLarcfill, box, a, b); }
  void triangle(const DPoint2& a, const DPoint2& b, const DPoint2& c) { put_triangle(DLpoly, a, b, c); }
  void triangle_fill(const DPoint2& a, const DPoint2& b, const DPoint2& c) { put_triangle(DLpolyfill, a, b, c); }
  void polyline(const DPoint2Vector& points);
  void polyline_range(const DPoint2* points, int first, int count);
  void polyline_xy(const DVector& x, const DVector& y);
  void polyline_log(const DPoint2Vector& points, int flags);
  void polyline_xy_log(const DVector& x, const DVector& y, int flags);
  void polygon_fill(const DPoint2Vector& points);
  void polygon_fill_xy(const DVector& x, const DVector& y);
  // An arc of the ellipse with radii rx, ry starting at p (on the arc) at parameter angle a0,
  // turning by sweep radians in pieces no longer than piece, the ellipse rotated by rot.
  void elliptic_arc(const DPoint2& p, double rx, double ry, double a0, double sweep, double piece,
                    double rot);
  // A shaft and two head strokes; head is the head length as a fraction of the shaft.
  void arrow(const DPoint2& tail, const DPoint2& head, float fraction);
  void arrow_delta(const DPoint2& tail, double dx, double dy, float fraction) {
    arrow(tail, {tail.x + dx, tail.y + dy}, fraction);
  }
  void clip(const DRect2& box) { put_box(DLclipwin, box, 0); }
  void unclip() { current_list->put_unclip(); }

  // Text (size in lines per window height).
  void text_font(int size, int style, int angle);
  void label_font(int angle);
  void title_font(int angle);
  void text_font_size(int size, int angle);
  void text_align(float h, float v) { current_list->put_text_align(h, v); }
  void text_color(int index, int flag) { current_list->put_text_color(index, flag); }
  void text_at(const DPoint2& p, const char* text);
  void text_xy(const char* text, double x, double y);
  void text(const char* text);
  void text_log(const DPoint2& p, const char* text, int flags) { text_log_xy(p.x, p.y, text, flags); }
  void text_log_xy(double x, double y, const char* text, int flags);

  // Fills and contour bands. Edge bits: 1 edge p1-p2, 2 edge p3-p1, 4 edge p2-p3.
  void fill_triangle(const DPoint2& p1, const DPoint2& p2, const DPoint2& p3, int fill, int edge,
                     int bits);
  // q1, q3, q5 corners, q2, q4, q6 the midside points of q1-q3, q3-q5, q5-q1.
  void fill_triangle6(const DPoint2 (&q)[6], int fill, int edge, int bits);
  // Bands of the ascending levels over a triangle with corner values z1..z3; no_bottom
  // leaves the part below the first level unfilled.
  void contour_triangle(const DPoint2& p1, const DPoint2& p2, const DPoint2& p3, const DVector& levels,
                        bool no_bottom, double z1, double z2, double z3);

  // 2D plot frame: scales, margins, axes and ticks (log flags 1 x, 2 y).
  void set_scales(int flags, bool equal, int third, double xa, double ya, double xb, double yb);
  void set_scales_box(const DRect2& box, int flags, bool equal, int third) {
    set_scales(flags, equal, third, box.xmin, box.ymin, box.xmax, box.ymax);
  }
  // Widens each range by 5 percent on each side (in logarithms on a log axis) first.
  void set_scales_margin(const DRect2& box, int flags, bool equal);
  void set_margins();
  void draw_axes(const char* x_title, const char* y_title);
  void frame_plot(const DRect2& box, int flags, bool equal, const char* x_title, const char* y_title);
  void frame_title(const char* text);
  void plot_xy(const DVector& x, const DVector& y, int flags, int third, const char* x_title,
               const char* y_title);
  void clip_data(const DRect2& box);
  void x_axis(const char* title);
  void y_axis(const char* title);
  void x_axis_log(const char* title);
  void y_axis_log(const char* title);
  void x_axis_title(const char* title);
  void y_axis_title(const char* title);
  // Tick styles 0..5 between the near point p and the far point q, d the tick vector.
  void major_tick(int code, const DPoint2& p, const DPoint2& q, double dx, double dy);
  void minor_tick(int code, const DPoint2& p, const DPoint2& q, double dx, double dy);

  // Labelled curves and contour legends.
  void labelled_curve(const DPoint2Vector& points, DPoint2Vector& placed, const char* label);
  void to_log_points(DPoint2Vector& result, const DVector& x, const DVector& y);
  void points_to_log(DPoint2Vector& result, const DPoint2Vector& points);
  void curve(const DVector& x, const DVector& y, DPoint2Vector& placed, const char* label);
  void curve_points(const DPoint2Vector& points, DPoint2Vector& placed, const char* label);
  // Mask: 0 leaves the point out, 3 ends the piece at the point, other values continue it.
  void curve_pieces(const DPoint2Vector& points, DPoint2Vector& placed, const char* label,
                    const BVector& mask);
  void curve_pieces_xy(const DVector& x, const DVector& y, DPoint2Vector& placed, const char* label,
                       const BVector& mask);
  void contour_legend(const DVector& levels, bool range, bool free_format, bool bars,
                      const BStringVector& headers, double vmin, double vmax, int c);
  void legend_entry(const char* name, int digits, int d, double y, double name_x, double value_x,
                    double value);
  void legend_value(int digits, int d, double y, double value_x, double value);

  // 3D box and view (log flags 1 x, 2 y, 4 z; corners 1..8 as in corner_of).
  void set_box3d(const Bounds& box, int flags, bool equal_xy, bool equal_z, float unused, float c);
  void set_view3d(Viewpoint& v);
  void draw_box3d(const Bounds& box, const char* x_name, const char* y_name, const char* z_name, bool no_values);
  void box_axis(int a, int b, int c, bool align, const char* name, double va, double vb, bool no_values);
  void box_edge(int i, int j, int n);
  // Screen point of p under the view transform, and its depth.
  DPoint2 project3d(const DPoint3& p, double* depth = nullptr) const;
  SPoint project_unit(const DPoint3& p) const;
  SPoint project_unit_log(const DPoint3& p, int flags) const;
  void move3d(const DPoint3& p) { move3d_log(p, 0); }
  void move3d_xyz(double x, double y, double z) { move3d_log({x, y, z}, 0); }
  void move3d_log(const DPoint3& p, int flags);
  void move3d_log_xyz(int flags, double x, double y, double z) { move3d_log({x, y, z}, flags); }
  void draw3d(const DPoint3& p) { draw3d_log(p, 0); }
  void draw3d_xyz(double x, double y, double z) { draw3d_log({x, y, z}, 0); }
  void draw3d_log(const DPoint3& p, int flags);
  void draw3d_log_xyz(int flags, double x, double y, double z) { draw3d_log({x, y, z}, flags); }
  void line3d(const DPoint3& a, const DPoint3& b) { line3d_log(a, b, 0); }
  void line3d_log(const DPoint3& a, const DPoint3& b, int flags);
  void line3d_z(const DPoint2& a, const DPoint2& b, double z) { line3d_log({a.x, a.y, z}, {b.x, b.y, z}, 0); }
  void line3d_z_log(const DPoint2& a, const DPoint2& b, int flags, double z) {
    line3d_log({a.x, a.y, z}, {b.x, b.y, z}, flags);
  }
  void rect3d(const DPoint3& a, const DPoint3& b) { rect3d_op(DLrect, a, b); }
  void rect3d_fill(const DPoint3& a, const DPoint3& b) { rect3d_op(DLrectfill, a, b); }
  void polyline3d(const DPoint3Vector& points);
  void polyline3d_xyz(const DVector& x, const DVector& y, const DVector& z);
  void polyline3d_xy_z(const DVector& x, const DVector& y, double z);
  void polyline3d_points_z(const DPoint2Vector& points, double z);
  void text3d(const DPoint3& p, const char* text);
  void text3d_string(const DPoint3& p, const BString& text) { text3d(p, text.c_str()); }
  void arc3d(const DPoint2& p, double z, double rx, double ry, double a0, double sweep);
  void arc3d_clipped(const DPoint2& p, const DRect2& box, double z, double rx, double ry, double a0, double sweep);
  void draw_orientation_icon(double distance, double azimuth, double elevation);
  // The preview of a viewing direction: the unit box with its frame and axis lines, seen
  // from (distance, polar angle, azimuth), drawn into the Data list's load chain. Angles in
  // radians when the flag is set, else in degrees.
  void view_preview(double distance, double polar, double azimuth, bool radians);

  // GL geometry, recorded on the Data list in model coordinates for the GL view to replay.
  void gl_box(DRect3& box);
  void gl_triangles(const SPoint4Vector& vertices, const LPoint3Vector& cells);
  void gl_lines(const LPointVector& lines);
  void gl_linelist(const SPoint3Vector& segments);

  // Output of the whole drawing.
  // The Data, Label, Header and Footer display lists as sections 4n .. 4n+3.
  void write_lists(BFile& stream, int n);
  // write_lists on the front-end thread; another thread hands it over and waits.
  void writeplot(BFile& stream, int n);
  // The page as EPS (format 2) or SVG (3), W wide and 3W/4 high, path + ".eps" or ".svg";
  // other formats write nothing. On the front-end thread (task 50 from any other). False
  // when the file could not be created; an operation the format cannot express raises, and
  // neither leaves a file behind.
  bool export_page(const char* path, int format, int width, int line_option);
  void message_text(const char* first, const char* second);

  // Label placement draws from the drawing's own generator; tests seed it.
  void seed_labels(uint32_t seed) { label_random_.seed(seed); }

  // Fields.
  DrawList* current_list = nullptr;
  std::unique_ptr<PageList> page;
  DrawingWindow* window = nullptr;
  PlotStyle* style = nullptr;
  uint32_t list_number = list_data;
  // Log axes of the 2D frame and the log-flag word in effect (1 x, 2 y).
  uint8_t log_x = 0, log_y = 0;
  uint16_t log_flags = 0;
  // Log axes and the diagonal flag of the 3D box.
  uint8_t log3_x = 0, log3_y = 0, log3_z = 0, diagonal3 = 0;
  // World window of the current list's unit square.
  double window_x0 = 0, window_y0 = 0, window_width = 1, window_height = 1;
  SPointVector unit_points;
  DPoint2Vector polygon_points;
  DPoint3Vector contour_points, contour_below;
  DPoint2Vector contour_above;

  // 2D plot frame: limits in user units, in world units (logarithms on log axes), and
  // widened by the margins; spans, centre and the height of one title line.
  DRect2 data_box, frame_box, window_box;
  double x_span = 1, y_span = 1, x_centre = 0, y_centre = 0;
  double x_text_unit = 0, y_text_unit = 0;

  // 3D box and view: divisors of the view transform, box limits after logarithms, margin
  // factor, the view and rotation transforms, the box corners (1-based) and the 3D box.
  double scale3_x = 1, scale3_y = 1, scale3_z = 1;
  double box3_limits[6] = {};
  float margin3 = 1.1f;
  DTransform view3, rotation3;
  DPoint3 data_corners[9] = {}, scaled_corners[9] = {};
  DPoint2 projected_corners[9] = {};
  Bounds box3d;

protected:
  // The palette kind of contour bands comes from the style.
  int band_colour(int band, int bands) const { return PlotStyle::level_colour(style, band, bands); }
  uint32_t next_label_random() { return label_random_(); }

private:
  struct AxisGeometry;
  AxisGeometry axis_geometry(bool horizontal) const;
  void linear_axis(bool horizontal);
  void log_axis(bool horizontal);
  void put_box(int op, const DRect2& box, int flags);
  void put_arc(int op, const DRect2& box, double a, double b);
  void put_triangle(int op, const DPoint2& a, const DPoint2& b, const DPoint2& c);
  void put_unit_poly(int op) { current_list->put_poly(op, unit_points); }
  void rect3d_op(int op, const DPoint3& a, const DPoint3& b);
  // The arc points of arc3d, handed one by one to next (the first is the start point).
  template <class Next>
  void arc3d_points(const DPoint2& p, double rx, double ry, double a0, double sweep, Next next);

  std::mt19937 label_random_{5489u};
};

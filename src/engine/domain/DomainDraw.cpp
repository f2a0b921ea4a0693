// Drawing the domain on a canvas: edges by curve type in black, gray75 (features), red
// (periodic, with labels) or region colours, single regions framed for the review sequence,
// and the error marker picture that precedes a geometric error or pause.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "geometry/DRect2.h"
#include "base/GlobalData.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"

namespace {

constexpr int label_font_size = 70, marker_font_size = 40;
constexpr int spline_pieces = 10;
constexpr double arc_resolution = 0.03;  // of the smaller diameter

DPoint2 xy(const DPoint3& p) { return {p.x, p.y}; }

// The problem's domain drawing, or a scratch drawing where the program has none.
class DisplayDrawing {
public:
  // A scratch drawing lives only as long as this object, so the object must stay in scope until
  // the last use of what get() returned. The problem's own drawing outlives it.
  explicit DisplayDrawing(PDEData* problem)
      : drawing_(problem && problem->domain_drawing ? *problem->domain_drawing : scratch_) {}
  Drawing& get() { return drawing_; }

private:
  Drawing scratch_;
  Drawing& drawing_;
};

int region_colour(const Drawing& d, int region, int regions) {
  return PlotStyle::level_colour(d.style, region, regions);
}

// The pointer belongs to the problem's alias string and holds only while that string is unchanged.
// Callers pass k 0 for x and 1 for y.
const char* axis_label(const PDEData* problem, int k) {
  return problem ? problem->axis_alias[k].c_str() : "";
}

}  // namespace

DRect2 Domain::xy_box() const {
  const Bounds& b = tolerances.bounds;
  // Bounds with xmin above xmax hold no point yet; the unit square gives such a domain a frame of
  // nonzero size.
  if (b.xmin > b.xmax) return DRect2{0, 0, 1, 1};
  return DRect2{b.xmin, b.ymin, b.xmax, b.ymax};
}

// Draws edge n, counted from 1; a number out of range or a dead edge draws nothing. The text font,
// alignment and colour set here for labels stay set on the drawing afterwards.
void Domain::show_edge(Drawing& d, int n, int colour, bool labels) const {
  if (!edges || n < 1 || n > edges->count) return;
  const Edge& e = (*edges)[n];
  if (!e.alive()) return;
  const Palette& palette = process_palette();
  // A feature edge is gray75 whatever colour was asked for, and a colour below 1 means black. The
  // periodic red below overrides both, but only when labels are on.
  int pen = e.flags & edge_feature ? palette.gray75 : colour < 1 ? palette.black : colour;
  const bool periodic = labels && (e.images[0] != 0 || e.images[1] != 0);
  const DPoint3& s = (*joints)[e.start].position;
  const DPoint3& t = (*joints)[e.end].position;
  if (periodic) pen = palette.red;
  d.pen_color(pen);
  if (labels) {
    d.text_font(label_font_size, 0, 0);
    d.text_align(0.5f, 0.5f);
    d.text_color(pen, 0);
    d.text_at(xy(s), "O");
    d.text_at(xy(t), "O");
  }
  switch (e.type) {
    case line_edge:
      d.line(xy(s), xy(t));
      break;
    case arc_edge: case erc_edge: {
      // The tilt is stored as sine and cosine; atan2 takes both, so the angle comes back in the
      // right quadrant.
      const double rot = e.arc.tilted ? std::atan2(e.arc.tilt_sin, e.arc.tilt_cos) : 0.0;
      // Twice the smaller radius is the smaller diameter: radii 2 and 1 give a piece of 0.03 * 2 *
      // 1 = 0.06.
      const double piece = arc_resolution * 2 * std::min(e.arc.radii.x, e.arc.radii.y);
      d.elliptic_arc(xy(s), e.arc.radii.x, e.arc.radii.y, e.arc.start_angle, e.arc.sweep, piece,
                     rot);
      break;
    }
    case cubic_edge: {
      DPoint2 previous = xy(s);
      for (int k = 1; k <= spline_pieces; ++k) {
        // The spline's parameter runs from 0 to h, so the last of the ten pieces ends at h itself.
        const DPoint2 next = e.spline.point_at(e.spline.h * k / spline_pieces);
        d.line(previous, next);
        previous = next;
      }
      break;
    }
    case implicit_edge: {
      const DPoint2Vector& points = e.implicit.trace.points;
      // The trace's points count from 1, so a trace with fewer than two points draws no line.
      for (int k = 2; k <= points.length; ++k) d.line(points[k - 1], points[k]);
      break;
    }
    default:
      break;
  }
  if (periodic) d.text_at(xy(e.point_at_length(e.length / 2)), "P");
}

// A negative colour gives each region its own colour; any other is passed on to show_edge, where 0
// becomes black. An edge listed in the loops of two regions is drawn twice, the later region on
// top.
void Domain::show_domain(Drawing& d, const DRect2& /*box: the caller's frame*/, int colour,
                         bool labels) const {
  if (!regions || !loops) return;
  for (int r = 1; r <= regions->count; ++r) {
    const Region& region = (*regions)[r];
    const int pen = colour < 0 ? region_colour(d, r, regions->count) : colour;
    for (int l = 1; l <= region.loops.length; ++l) {
      // Signs tell the direction of walking, which does not matter for drawing, so they are
      // dropped.
      const LVector& list = (*loops)[std::abs(region.loops[l])].edges;
      for (int k = 1; k <= list.length; ++k) show_edge(d, std::abs(list[k]), pen, labels);
    }
  }
}

// Finds the edges by the region on their left or right rather than through the loops, and scales
// the picture to the region's own box, which must be set by then.
void Domain::show_region(Drawing& d, int r, bool labels) const {
  if (!regions || r < 1 || r > regions->count) return;
  const Region& region = (*regions)[r];
  d.set_scales_margin(DRect2{region.box[0], region.box[1], region.box[3], region.box[4]}, 0, true);
  d.draw_axes("", "");
  const int pen = region_colour(d, r, regions->count);
  for (int i = 1; i <= edges->count; ++i) {
    const Edge& e = (*edges)[i];
    if (e.left_region == r || e.right_region == r) show_edge(d, i, pen, labels);
  }
}

// One of the three switches is enough, but without a problem the answer is no even when a global
// switch is on.
bool Domain::review_requested() const {
  if (!problem) return false;
  return problem->domain_review || global_settings().RDEBUG.load() > 0 || global_data().rdebug > 0;
}

// With r above 0 the picture is that region alone, with labels whatever the argument says;
// otherwise it is the whole domain and labels decides.
void Domain::review_picture(int r, const char* caption, bool labels, bool enlarge) const {
  DisplayDrawing display(problem);
  Drawing& d = display.get();
  const DRect2 box = xy_box();
  d.select_list(list_data);
  if (r > 0) {
    show_region(d, r, true);
  } else {
    d.frame_plot(box, 0, true, axis_label(problem, 0), axis_label(problem, 1));
    show_domain(d, box, -1, labels);
  }
  d.title_font(0);
  d.text_align(0, 1);
  d.text_color(process_palette().black, 0);
  d.text_at(DPoint2{box.xmin, box.ymin}, caption);
  FDrawing::swap_redraw(d);
  if (enlarge) FDrawing::explode(d);
}

// The picture is finished and swapped in before the pause, so the user sees the marker while
// reading the message. The result is always 0.
int Domain::show_marker(const DPoint3& p, const char* marker, const char* message) const {
  TRACE_ROUTINE("Domain::show_marker");
  DisplayDrawing display(problem);
  Drawing& d = display.get();
  FDrawing::explode(d);
  const DRect2 box = xy_box();
  d.frame_plot(box, 0, true, axis_label(problem, 0), axis_label(problem, 1));
  show_domain(d, box, -1, true);
  const int red = process_palette().red;
  // Set after show_domain, because show_edge with labels leaves its own font and colour behind.
  d.text_font(marker_font_size, 0, 0);
  d.text_align(0.5f, 0.5f);
  d.text_color(red, 0);
  d.text_at(xy(p), marker);
  FDrawing::swap_redraw(d);
  if (problem) {
    // Quiet and batch runs have nobody to answer: the caller's located error follows.
    if (!problem->quiet && !problem->batch) problem->pause_quit(message, 0);
    problem->AUTOTRANSFER = 0;
  }
  return 0;
}

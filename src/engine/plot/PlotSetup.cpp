// The first step of every frame: the mode, the frame counter, the items the plot uses, the
// plot window rules and the RANGE bounds; and the last: the page's bitmap and page exports.
#include <cstdio>
#include <string>
#include <vector>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "eval/Fit.h"
#include "mesh/CompMesh.h"
#include "eval/SolutionSet.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

void Plot::plot_setup(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "Plot::plot_setup");
  PDEData& P = *problem;
  P.current_mode = mode;
  // A mode's plot reads that mode's eigenvector (a steady field: time 0).
  if (mode != 0 && P.eigu && mode >= 1 && mode <= P.eigu->count)
    for (Evaluator* e : {eval, eval2})
      if (e) e->set_solution(&(*P.eigu)[mode], 0);
  if (new_frame) ++sequence;
  if (kind != kind_history && eval && fits.length > 0) {
    std::vector<int> items(fits.begin(), fits.end());
    Fit::validate_fits(P, items, *eval, false);
  }
  on_surface = 0;
  if (!plotbase) Exec_Error(no_pbase);
  PlotBase& base = *plotbase;
  if (base.zoombox.xmax - base.zoombox.xmin == 0 && P.mesh) {
    const CoreMesh& m = *P.mesh;
    base.zoombox = DRect3{m.bbox_lo.x, m.bbox_lo.y, m.bbox_lo.z,
                          m.bbox_hi.x, m.bbox_hi.y, m.bbox_hi.z};
  }
  on_surface = base.onsurface > 0 ? 1 : 0;
  if (base.zoomfit || base.OnRegion.length > 0)
    fit_window = 1;
  else if (P.MOVING)
    fit_window = base.framed ? 0 : 1;
  else
    fit_window = 0;
  value_range.lo = range_min && eval ? eval->eval(range_min) : 1e300;
  value_range.hi = range_max && eval ? eval->eval(range_max) : -1e300;
  if (value_range.lo == value_range.hi) Parse_Error(range_max, zero_range);
  second_range = value_range;
  if (penwidth != 0) drawing.pen_width(penwidth);
}

void Plot::check_bmp() {
  TraceGuard trace(find_thread_record(-1), "Plot::check_bmp");
  print_file_name("", 0, 2, sequence);
  // EPS, SVG in this order; the EMF size and pen are kept but never exported.
  const struct {
    int code;
    int16_t size, pen;
  } formats[] = {{2, eps_size, eps_pen}, {3, svg_size, svg_pen}};
  for (const auto& f : formats)
    if (f.size != 0) drawing.export_page(file_name.c_str(), f.code, f.size, f.pen);
  // PNG, JPG in this order: the program's picture writer, or, where the program has none,
  // a notice said once instead of ending as if the file were written.
  const struct {
    int code;
    int16_t size, pen;
    uint8_t bit;
    const char* name;
    const char* extension;
  } bitmaps[] = {{4, png_size, png_pen, 1, "PNG", ".png"}, {5, jpg_size, jpg_pen, 2, "JPG", ".jpg"}};
  for (const auto& b : bitmaps) {
    if (b.size == 0) continue;
    if (FDrawing::writes_bitmaps()) {
      FDrawing::exportplot(drawing, file_name.c_str(), b.code, b.size, b.pen);
      continue;
    }
    if (!problem) continue;
    if (problem->bitmap_notices.fetch_or(b.bit) & b.bit) continue;
    const std::string feature = std::string(b.name) + " export";
    const std::string detail = std::string(": no ") + b.extension + " file is written";
    NotBuilt::note(*problem, NotBuilt::text(feature.c_str(), detail.c_str()));
  }
}

int Plot::at_node(int j) const {
  if (j < 1 || j > at_index.length || at_index[j] == 0) return 0;
  const int node = j <= at_tags.length ? at_tags[j] : 0;
  if (node <= 0) return 0;
  const CompMesh* mesh = problem ? problem->mesh : nullptr;
  if (!mesh || node > mesh->nnodes) Parse_Error(position, at_not_found);
  return node;
}

DPoint3 Plot::at_position(int j, Evaluator* eval) const {
  DPoint3 p{0, 0, 0};
  if (const int node = at_node(j)) return problem->mesh->pos[node];
  if (eval && j >= 1 && j <= at_points.length)
    eval->eval_point(p, at_points[j], problem ? problem->dimension : 2);
  return p;
}

void Plot::get_atpoints(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "Plot::get_atpoints");
  for (int j = 1; j <= at_points.length; ++j) at_coords.push(at_position(j, eval));
}

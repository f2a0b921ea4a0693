// The plot record: construction with the problem's plotting defaults, destruction of what it
// owns, and the per-mode copies an eigenvalue problem makes of each plot item.
#include "plot/Plot.h"

#include "base/TraceGuard.h"
#include "draw/FaceList.h"
#include "expr/Tree.h"
#include "plot/PlotKinds.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

Plot::Plot() {
  TRACE_ROUTINE("Plot::Plot");
  thread_index = static_cast<int16_t>(current_thread_index(-1));
  transfer_version = program_major_version;
  flux_spacing = 1;
}

Plot::~Plot() {
  Free_Tree(&range_min);
  Free_Tree(&range_max);
  Free_Tree(&versus_expr);
  delete faces;
  // The vector, text and tree-vector members release themselves (tree vectors with their
  // trees) in reverse order of declaration.
}

void Plot::Plot_init(int plot_kind, PDEData* owner) {
  TRACE_ROUTINE("Plot::Plot_init");
  problem = owner;
  kind = plot_kind;
  if (owner) {
    notips = owner->NOTIPS;
    painted = owner->PAINTED;
    merge = owner->PRINTMERGE;
    minmax = owner->NOMINMAX ? 0 : 1;
    notags = owner->NOTAGS;
    log_decades = static_cast<int16_t>(owner->LOGLIMIT);
    contours = static_cast<int16_t>(owner->CONTOURS);
    penwidth = static_cast<int16_t>(owner->PENWIDTH);
    style.init(palette_spectrum, owner->palette, owner->font_family, owner->font_style);
  } else {
    minmax = 1;
    style.init(palette_spectrum, 0, 0, 0);
  }
  style.set_text_scales(35, 45, 0, 0);
  drawing.style = &style;
}

Plot* Plot::make_plot(int plot_kind, PDEData* owner) {
  switch (plot_kind) {
    case kind_elevation: return new ElevationPlot(plot_kind, owner);
    case kind_grid1d:
    case kind_grid2:
    case kind_grid3_2d:
    case kind_grid3_3d: return new MeshPlot(plot_kind, owner);
    case kind_contour: return new ContourPlot(plot_kind, owner);
    case kind_surface: return new SurfacePlot(plot_kind, owner);
    case kind_vector: return new VectorPlot(plot_kind, owner);
    case kind_history: return new HistoryPlot(plot_kind, owner);
    case kind_summary:
    case kind_summary_listed: return new SummaryPlot(plot_kind, owner);
    case kind_cdf:
    case kind_tecplot:
    case kind_table:
    case kind_transfer:
    case kind_vtk:
    case kind_vtklin:
    case kind_restart: return new DataExport(plot_kind, owner);
    case kind_glmesh: return new GLMeshPlot(plot_kind, owner);
    case kind_glcontour: return new GLContourPlot(plot_kind, owner);
    case kind_glsurface: return new GLSurfacePlot(plot_kind, owner);
    default: return nullptr;
  }
}

Plot* Plot::replicate(int copy_mode) const {
  TRACE_ROUTINE("Plot::replicate");
  // Kind 4 (three coordinate expressions in a 2D problem) is a MeshPlot like 2, 3 and 5.
  Plot* copy = make_plot(kind, problem);
  if (!copy) Exec_Error("Unknown plot kind in Plot::replicate");
  try {
    copy->mode = static_cast<uint16_t>(copy_mode);
    copy->copy_settings(*this);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

namespace {
Tree* copy_or_null(const Tree* tree) { return tree ? Tree::copy_tree(tree) : nullptr; }
}  // namespace

void Plot::copy_settings(const Plot& from) {
  versus = from.versus;
  traces = from.traces;
  minmax = from.minmax;
  dropout = from.dropout;
  fixed_range = from.fixed_range;
  has_format = from.has_format;
  integrate = from.integrate;
  monitor = from.monitor;
  merge = from.merge;
  noheader = from.noheader;
  norm = from.norm;
  notags = from.notags;
  notips = from.notips;
  painted = from.painted;
  paint_regions = from.paint_regions;
  export_ = from.export_;
  print_only = from.print_only;
  mesh = from.mesh;
  has_versus_expr = from.has_versus_expr;
  integral_surface = from.integral_surface;
  transfer_version = from.transfer_version;
  acumesh = from.acumesh;
  free_aspect = from.free_aspect;
  log_decades = from.log_decades;
  contours = from.contours;
  for (int i = 0; i < 3; ++i) export_points[i] = from.export_points[i];
  plot_index = from.plot_index;
  list_index = from.list_index;
  pane = from.pane;
  png_size = from.png_size;
  svg_size = from.svg_size;
  jpg_size = from.jpg_size;
  emf_size = from.emf_size;
  eps_size = from.eps_size;
  png_pen = from.png_pen;
  svg_pen = from.svg_pen;
  jpg_pen = from.jpg_pen;
  emf_pen = from.emf_pen;
  eps_pen = from.eps_pen;
  plotbase = from.plotbase;
  kind = from.kind;
  logscale = from.logscale;
  position = from.position;
  format_position = from.format_position;
  file_spec = from.file_spec;
  format = from.format;
  titles = from.titles;
  level_list.copy(from.level_list);
  viewpoint = from.viewpoint;
  Free_Tree(&range_min);
  range_min = copy_or_null(from.range_min);
  Free_Tree(&range_max);
  range_max = copy_or_null(from.range_max);
  report_names = from.report_names;
  report_exprs.copy(from.report_exprs);
  report_values.copy(from.report_values);
  exprs.copy(from.exprs);
  expr_names = from.expr_names;
  at_points.copy(from.at_points);
  at_index.copy(from.at_index);
  at_tags.copy(from.at_tags);
  Free_Tree(&versus_expr);
  versus_expr = copy_or_null(from.versus_expr);
  abscissa_label = from.abscissa_label;
  plot_times.copy(from.plot_times);
  style.copy(from.style);
  source = &from;
}

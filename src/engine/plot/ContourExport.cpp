// The text export of 2D plot data: the plotted values sampled on a regular grid over the plot
// window, written as a table (two coordinate blocks, then the values under a DATA line) or
// one line per grid point laid out by the plot's FORMAT text.
#include <algorithm>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "plot/ExportGrid.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/ReportedFile.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// Point-location tolerance of grid points (in barycentric coordinates).
constexpr double grid_tolerance = 0.1;
constexpr int mode_vectors = 2;

// Linear interpolation of nodal values in a straight triangle.
double interpolate(const double* lambda, double a, double b, double c) {
  return lambda[1] * a + lambda[2] * b + lambda[3] * c;
}

}  // namespace

void Plot::print_2dplot(const DRect2& window, const DVector2& sets, int n, Evaluator* eval) {
  print_2dplotx(window, sets, n, DPoint2Vector(), 0, eval);
}

void Plot::print_2dvector(const DRect2& window, const DPoint2Vector& vectors, Evaluator* eval) {
  print_2dplotx(window, DVector2(), 0, vectors, mode_vectors, eval);
}

void Plot::print_2dplotx(const DRect2& window, const DVector2& sets, int n, const DPoint2Vector& vectors, int mode,
                         Evaluator*) {
  TraceGuard trace(find_thread_record(-1), "Plot::print_2dplotx");
  if (!plotbase || !plotbase->pmesh || !problem) return;
  const uint32_t started = problem->timing ? GlobalData::clock_ms() : 0;
  PlotBase& B = *plotbase;
  PlotMesh& M = *B.pmesh;
  M.finder.build_finder(M, "Print_2DPlot");
  FILE* f = get_print_file(sequence);
  if (!f) return;
  const ReportedFile reported(*this);
  const int columns = std::max(n, mode);
  print_header(f, static_cast<uint8_t>(columns));
  int nx, ny;
  if (B.matrixgrid) {
    nx = B.grid_x.length;
    ny = B.grid_y.length;
  } else {
    nx = export_points[0] ? export_points[0] : B.npointx;
    ny = export_points[1] ? export_points[1] : B.npointy ? B.npointy : nx;
  }
  if (exprs.length > 1 && !has_format) {
    // Nothing of this frame is kept: the error stops the run at this plot.
    text_output.discard();
    Parse_Error(exprs[exprs.length], too_many_table_functions);
  }
  DVector vplot(columns);
  if (columns > 1 && !has_format) {
    format.assign_text(vector_format);
    has_format = 1;
  }
  const ExportAxis X(nx, window.xmin, window.xmax), Y(ny, window.ymin, window.ymax);
  if (!has_format) {
    B.fix_labels();
    std::fprintf(f, "\n %s %d\n", quote_name(B.axlabel.c_str()).c_str(), X.count);
    ExportRow row{f};
    for (int i = 1; i <= X.count; ++i) row.put(X.at(i));
    row.end();
    std::fprintf(f, "\n %s %d\n", quote_name(B.aylabel.c_str()).c_str(), Y.count);
    for (int j = 1; j <= Y.count; ++j) row.put(Y.at(j));
    row.end();
    std::fprintf(f, "\n DATA \n");
  }
  BasisPoint& at = M.element->point;
  for (int j = 1; j <= Y.count; ++j) {
    const double y = Y.at(j);
    ExportRow row{f};
    for (int i = 1; i <= X.count; ++i) {
      const double x = X.at(i);
      int c = M.finder.find_cell(M, at, DPoint3{x, y, 0}, true, 0, grid_tolerance);
      if (c == 0) {
        // A point with no cell at all keeps its place in the table.
        if (!has_format) row.put(0);
        continue;
      }
      const uint8_t exterior = c < 0 && dropout;
      if (c < 0) c = -c;
      const int a = M.nodix(c, 1), b = M.nodix(c, 2), d = M.nodix(c, 3);
      double lambda[4] = {0, 0, 0, 0};
      triangle_coords(lambda, M.pos[a], M.pos[b], M.pos[d], DPoint3{x, y, 0});
      if (mode == mode_vectors) {
        vplot[1] = interpolate(lambda, vectors[a].x, vectors[b].x, vectors[d].x);
        vplot[2] = interpolate(lambda, vectors[a].y, vectors[b].y, vectors[d].y);
      } else {
        vplot[1] = interpolate(lambda, sets[1][a], sets[1][b], sets[1][d]);
        if (n >= 2) vplot[2] = interpolate(lambda, sets[2][a], sets[2][b], sets[2][d]);
      }
      if (!has_format) {
        row.put(vplot[1]);
        continue;
      }
      DPoint3 S{x, y, 0};
      if (B.oncutplane)
        S = B.unproject(DPoint2{x, y});
      else if (B.onsurface > 0 && M.refpos.length >= M.nnodes)
        S.z = interpolate(lambda, M.refpos[a].z, M.refpos[b].z, M.refpos[d].z);
      print_point(f, DPoint2{x, y}, S, vplot, format, 0, problem->current_time, format_position, exterior);
    }
    if (!has_format) {
      row.end();
      std::fputc('\n', f);
    }
    problem->tick();
  }
  close_text_file();
  if (problem->timing)
    if (ThreadRecord* r = find_thread_record(-1); r && r->log_file)
      std::fprintf(r->log_file, "Timing: Print_2DPlot ms=%d\n", static_cast<int>(GlobalData::clock_ms() - started));
}

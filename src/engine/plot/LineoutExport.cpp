// The integrals of line-plot curves along their path, and the text export of a lineout: the
// plot nodes themselves or evenly resampled points, as a table (abscissas, then one DATA
// block per curve) or one line per point laid out by the plot's FORMAT text.
#include <cstdio>
#include <vector>

#include "base/TraceGuard.h"
#include "base/ThreadTable.h"
#include "mesh/CoreMesh.h"
#include "plot/ExportGrid.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/ReportedFile.h"
#include "problem/PDEData.h"
#include "symbolic/Metric.h"

namespace {

constexpr double two_pi = 6.283185307179586;
// Metric kinds of the two plane axisymmetric geometries.
constexpr int xcylinder = 5, ycylinder = 6;

// One point of the export: its place in the domain, its abscissa and its curve values.
struct LineoutPoint {
  DPoint3 place;
  double abscissa = 0;
};

}  // namespace

void Plot::integrate_1dplot(DVector& result, const DVector2& curves) {
  TraceGuard trace(find_thread_record(-1), "Plot::integrate_1dplot");
  const int n = curves.length;
  result.resize(n, n);
  if (!plotbase || !plotbase->pmesh) return;
  const PlotMesh& m = *plotbase->pmesh;
  const int code = problem && problem->metric ? problem->metric->kind : 0;
  const bool weighted =
      integral_surface && problem && problem->dimension == 2 && (code == xcylinder || code == ycylinder);
  DVector wate;
  if (weighted) {
    wate.resize(m.nnodes, m.nnodes);
    for (int j = 1; j <= m.nnodes; ++j)
      wate[j] = two_pi * (code == xcylinder ? m.refpos[j].y : m.refpos[j].x);
  }
  for (int i = 1; i <= n; ++i) result[i] = m.integrate_product(curves[i], wate);
}

void Plot::print_lineout(const DVector2& curves, const DVector& integrals_in) {
  TraceGuard trace(find_thread_record(-1), "Plot::print_lineout");
  if (!plotbase || !plotbase->pmesh || !problem) return;
  PlotBase& B = *plotbase;
  const PlotMesh& m = *B.pmesh;
  const int N = m.nnodes;
  if (N < 1) return;
  FILE* f = get_print_file(sequence);
  if (!f) return;
  const ReportedFile reported(*this);
  print_header(f, 0);
  const int n = curves.length;
  const int P = export_points[0];
  // The points and their values: the plot nodes, or P points evenly from the first node's
  // abscissa to the last one's (one point in the middle when P is 1), the values
  // interpolated linearly between the two nodes around each point.
  const int count = P > 0 ? P : N;
  std::vector<LineoutPoint> points(static_cast<size_t>(count) + 1);
  DVector2 vplot;
  vplot.Resize(n, n);
  for (int k = 1; k <= n; ++k) vplot[k].resize(count, count);
  if (P <= 0) {
    for (int j = 1; j <= N; ++j) {
      points[j].place = m.refpos[j];
      points[j].abscissa = has_format ? m.pos[j].x : B.plot_spot(j, false);
      for (int k = 1; k <= n; ++k) vplot[k][j] = curves[k][j];
    }
  } else {
    const ExportAxis axis(P, m.pos[1].x, m.pos[N].x);
    int j = 1;
    for (int p = 1; p <= count; ++p) {
      const double s = axis.at(p);
      while (j < N - 1 && s > m.pos[j + 1].x) ++j;
      const int a = j, b = N > 1 ? j + 1 : j;
      const double width = m.pos[b].x - m.pos[a].x;
      const double t = width != 0 ? (s - m.pos[a].x) / width : 0;
      const DPoint3& u = m.refpos[a];
      const DPoint3& v = m.refpos[b];
      points[p].place = DPoint3{(1 - t) * u.x + t * v.x, (1 - t) * u.y + t * v.y, (1 - t) * u.z + t * v.z};
      points[p].abscissa = (1 - t) * B.plot_spot(a, false) + t * B.plot_spot(b, false);
      for (int k = 1; k <= n; ++k) vplot[k][p] = (1 - t) * curves[k][a] + t * curves[k][b];
    }
  }
  if (!has_format) {
    B.fix_labels();
    std::fprintf(f, "\n %s  %d\n", quote_name(B.axlabel.c_str()).c_str(), count);
    ExportRow row{f};
    for (int p = 1; p <= count; ++p) row.put(points[p].abscissa);
    row.end();
    for (int k = 1; k <= n; ++k) {
      std::fprintf(f, "\n DATA { %s }\n", k <= expr_names.length() ? expr_names[k].c_str() : "");
      if (integrate) std::fprintf(f, "{ Integral=%14.10e }\n", k <= integrals_in.length ? integrals_in[k] : 0.0);
      for (int p = 1; p <= count; ++p) row.put(vplot[k][p]);
      row.end();
    }
  } else {
    DVector values(n);
    for (int p = 1; p <= count; ++p) {
      for (int k = 1; k <= n; ++k) values[k] = vplot[k][p];
      const DPoint3& q = points[p].place;
      print_point(f, DPoint2{q.x, q.y}, q, values, format, points[p].abscissa, problem->current_time,
                  format_position, 0);
      if ((p & 4095) == 0) problem->tick();
    }
  }
  close_text_file();
}

// Plot integrals of 2D plot kinds (plain area, surface-weighted, axisymmetric) and the check
// that turns a logarithmic axis back to linear for a frame whose range is not positive.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Metric.h"

namespace {

// Geometry kinds of the 2D axisymmetric systems: the radius is the second coordinate
// (axis along x) or the first (axis along y).
constexpr int radius_second = 5;
constexpr int radius_first = 6;

}  // namespace

double Plot::integrate_2dplot(const DVector& values, const DVector& weights) const {
  TraceGuard trace(find_thread_record(-1), "Plot::integrate_2dplot");
  if (!plotbase || !plotbase->pmesh) return 0;
  const PlotMesh& M = *plotbase->pmesh;
  const int g = problem && problem->metric && problem->metric->family == Metric::Cylindrical ? problem->metric->kind : 0;
  if ((g == radius_second || g == radius_first) && integral_surface) {
    DVector wate(values.length);
    for (int n = 1; n <= values.length && n <= M.nnodes; ++n) {
      const DPoint3& p = M.pos[n];
      wate[n] = 2 * std::numbers::pi * (g == radius_second ? p.y : p.x);
    }
    return M.integrate_product(values, wate);
  }
  if (plotbase->onsurface > 0) return M.integrate_product(values, weights);
  return M.integrate_product(values, DVector());
}

void Plot::check_logs(int type, double x, double y, double z) {
  const double minimum[3] = {x, y, z};
  const char axis[3] = {'X', 'Y', 'Z'};
  for (int k = 0; k < type && k < 3; ++k) {
    const uint8_t flag = static_cast<uint8_t>(1 << k);
    if (!(logscale & flag) || minimum[k] > 0) continue;
    if (!(problem && problem->quiet)) {
      char text[64];
      std::snprintf(text, sizeof text, negative_log_warning, axis[k]);
      Dialog::warning(nullptr, "Varnoke", text);
      if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
        std::fprintf(r->log_file, negative_log_entry, axis[k], minimum[k]);
        std::fflush(r->log_file);
      }
    }
    logscale = static_cast<uint8_t>(logscale & ~flag);
  }
}

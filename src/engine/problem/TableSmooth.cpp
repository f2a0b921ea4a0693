// Relaxation smoothing of a data table: the smoothed values p solve p - a p'' = q (1D) or
// P - a P_xx - b P_yy = D (2D) on the table's grid, by over-relaxed Gauss-Seidel sweeps.
#include <cmath>

#include "base/TraceGuard.h"
#include "problem/Evaluator.h"
#include "numerics/DLinearTable.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"

namespace {

constexpr int max_sweeps = 1000;
constexpr double stop_ratio = 1e-6;
constexpr double over_relaxation = 1.8;

// Moves v to the over-relaxed target and returns the squared change.
double relax_to(double& v, double target) {
  const double moved = over_relaxation * target - (over_relaxation - 1) * v;
  const double change = moved - v;
  v = moved;
  return change * change;
}

double sum_of_squares(const DVector& v) {
  double s = 0;
  for (double x : v) s += x * x;
  return s;
}

}  // namespace

double Table::relax_1d(DVector& p, const DVector& x, const DVector& q, double a) {
  const int n = x.length;
  if (n < 3) return 0;
  double change = 0;
  for (int i = 2; i < n; ++i) {
    const double h1 = x[i] - x[i - 1], h2 = x[i + 1] - x[i], H = x[i + 1] - x[i - 1];
    const double target = ((h1 * p[i + 1] + h2 * p[i - 1]) * 2 * a + q[i] * h1 * H * h2) /
                          (2 * a * H + h1 * H * h2);
    change += relax_to(p[i], target);
  }
  return change;
}

double Table::relax_2d(DVector2& P, const DVector& x, const DVector& y, const DVector2& D,
                            double a, double b) {
  const int m = y.length, n = x.length;
  double change = relax_1d(P[1], x, D[1], a);
  for (int j = 2; j < m; ++j) {
    const double k1 = y[j] - y[j - 1], k2 = y[j + 1] - y[j], K = y[j + 1] - y[j - 1];
    const double M = k1 * K * k2, O = 2 * b * K + M;
    change += relax_to(P[j][1], ((P[j + 1][1] * k1 + P[j - 1][1] * k2) * 2 * b + D[j][1] * M) / O);
    for (int i = 2; i < n; ++i) {
      const double h1 = x[i] - x[i - 1], h2 = x[i + 1] - x[i], H = x[i + 1] - x[i - 1];
      const double B = h1 * H * h2 * b, C = M * h1 * H * h2;
      const double target =
          (2 * (a * M * (h1 * P[j][i + 1] + h2 * P[j][i - 1]) + (P[j + 1][i] * k1 + P[j - 1][i] * k2) * B) +
           D[j][i] * C) /
          (2 * (a * M * H + B * K) + C);
      change += relax_to(P[j][i], target);
    }
    if (n > 1)
      change += relax_to(P[j][n], ((k1 * P[j + 1][n] + k2 * P[j - 1][n]) * 2 * b + M * D[j][n]) / O);
  }
  if (m > 1) change += relax_1d(P[m], x, D[m], a);
  return change;
}

void Table::smooth(Evaluator& ev) {
  TRACE_ROUTINE("Table::smooth");
  if (dimensions == 3) fail(no_3d_smoothing);
  DLinearTable& L = own_linear();
  if (dimensions == 1) {
    L.X.copy(grid->axes[0]);
    L.F1.copy(grid->data1);
    const double s = ev.eval(smooth1);
    const double S = sum_of_squares(grid->data1);
    // All-zero data are their own smoothing (and would give no stop ratio).
    if (s == 0 || S == 0) return;
    for (int sweep = 0; sweep < max_sweeps; ++sweep)
      if (std::sqrt(relax_1d(L.F1, L.X, grid->data1, s * s) / S) < stop_ratio) break;
    return;
  }
  L.X.copy(grid->axes[0]);
  L.Y.copy(grid->axes[1]);
  L.F2.copy(grid->data2);
  const double sx = ev.eval(smooth1), sy = ev.eval(smooth2);
  double S = 0;
  for (const DVector& row : grid->data2) S += sum_of_squares(row);
  if ((sx == 0 && sy == 0) || S == 0) return;
  for (int sweep = 0; sweep < max_sweeps; ++sweep)
    if (std::sqrt(relax_2d(L.F2, L.X, L.Y, grid->data2, sx * sx, sy * sy) / S) < stop_ratio) break;
}

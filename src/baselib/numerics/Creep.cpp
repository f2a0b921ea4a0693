// Nelder-Mead simplex moves with the fixed coefficients: reflection 0.9, expansion 1.8,
// contraction 0.6, shrink 0.5 toward the best vertex.
#include "numerics/Creep.h"

#include <cmath>

#include "base/RTException.h"
#include "base/TraceGuard.h"

namespace {
// Runs a loop that ranks the vertices by value, mirrors the worst one through the centroid of the
// others, and then expands, contracts or shrinks depending on the value found there. vertices and
// values are parallel arrays, so a move that replaces a vertex must store its value too. Objective
// calls go through evaluate, which keeps evals in step with the limit tested after each move.
constexpr double reflection = 0.9;
constexpr double expansion = 1.8;
constexpr double contraction = 0.6;
constexpr double shrink = 0.5;
}  // namespace

double Creep::evaluate(const DVector& point) {
  ++evals;
  return objective(point);
}

double Creep::minimize(DVector& x, int max_evals, double step, double ftol, double xtol) {
  TRACE_ROUTINE("Creep::minimize");
  const int n = x.length;
  if (n < 1) trap(empty_point);
  for (DVector* v : {&centroid, &reflected, &expanded, &contracted})
    if (v->length != n) v->resize(n, -1);
  evals = 1;

  vertices.Resize(n + 1, 0);
  for (int i = 1; i <= n + 1; ++i) {
    DVector& v = vertices[i];
    if (v.length != n) v.resize(n, -1);
    v.copy(x);
    // For n = 2, step = 1 and x = (0, 0) the vertices are (-0.5, 0), (0, -0.5) and (0.5, 0.5).
    if (i <= n)
      v[i] -= step / 2;
    else
      v.addc(step / 2);
  }
  if (values.length != n + 1) values.resize(n + 1, -1);
  for (int i = 1; i <= n + 1; ++i) values[i] = evaluate(vertices[i]);

  // The best vertex of each test; the move may replace it when every value ties (the worst
  // is then the best), and the result is the point that was tested.
  DVector best_point(n);
  double h = 0;
  double worst_value = 0;
  for (;;) {
    // Best (first on ties), worst (a later vertex only when strictly higher), second highest.
    int ibest = 1;
    int iworst = 1;
    double second = -1e30;
    for (int i = 2; i <= n + 1; ++i) {
      if (values[i] < values[ibest]) ibest = i;
      if (values[i] > values[iworst]) {
        // The displaced worst becomes the second highest: values 3, 5, 4 give second = 3, then 4.
        second = values[iworst];
        iworst = i;
      } else if (values[i] > second) {
        second = values[i];
      }
    }
    best = values[ibest];
    worst_value = values[iworst];
    best_point.copy(vertices[ibest]);
    DVector& worst = vertices[iworst];
    const DVector& best_vertex = vertices[ibest];

    h = 0;
    for (int k = 1; k <= n; ++k) {
      const double d = worst[k] - best_vertex[k];
      h += d * d;
    }
    centroid.fill(0);
    for (int i = 1; i <= n + 1; ++i)
      if (i != iworst) centroid.add(vertices[i]);
    centroid.divc(static_cast<double>(n));

    reflected.twosum(centroid, worst, 1 + reflection, -reflection);
    const double u = evaluate(reflected);
    if (u < best) {
      // The trial lies 0.9 * 1.8 = 1.62 times the worst vertex's distance beyond the centroid.
      expanded.twosum(centroid, reflected, 1 - expansion, expansion);
      const double v = evaluate(expanded);
      if (v < best) {
        worst.copy(expanded);
        values[iworst] = v;
      } else {
        worst.copy(reflected);
        values[iworst] = u;
      }
    } else if (u < second) {
      worst.copy(reflected);
      values[iworst] = u;
    } else {
      // A reflection that beats only the worst is kept first, so the contraction starts from the
      // reflected side and must beat the lowered worst_value.
      if (u < worst_value) {
        worst.copy(reflected);
        values[iworst] = u;
        worst_value = u;
      }
      contracted.twosum(centroid, worst, 1 - contraction, contraction);
      const double v = evaluate(contracted);
      if (v < worst_value) {
        worst.copy(contracted);
        values[iworst] = v;
      } else {
        for (int i = 1; i <= n + 1; ++i) {
          if (i == ibest) continue;
          vertices[i].twosum(vertices[ibest], vertices[i], shrink, 1 - shrink);
          values[i] = evaluate(vertices[i]);
        }
      }
    }
    // h is a squared distance, hence xtol squared. A pass with a shrink costs n + 2 evaluations,
    // so evals can end above max_evals.
    if (!(evals < max_evals && worst_value - best > ftol && h > xtol * xtol)) break;
  }
  size = std::sqrt(h);
  x.copy(best_point);
  spread = worst_value - best;
  return spread;
}

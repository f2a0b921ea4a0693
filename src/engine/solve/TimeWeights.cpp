// The backward-difference weights on unequal time levels, the derivatives of "uset" they give,
// and the coefficients of the time-error combination.
#include <cstdio>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/TimeSolve.h"

namespace {

[[noreturn]] void no_weights(const PDEData& p, int order) {
  char text[256];
  snprintf(text, sizeof text, TimeSolve::bad_weights_text, p.time_new, p.time_now, p.time_prev, p.time_prev2, order);
  uncle(text);
}

// derivative = w_new u_new + w_now u_now (+ w_prev u_prev) (+ w_prev2 u_prev2).
void combine(DVector& rate, const DVector& u, const DVector& un, const DVector* um, const DVector* ul, const double* w) {
  const int n = u.length;
  if (rate.length != n) rate.resize(n, 0);
  for (int j = 1; j <= n; ++j) {
    double d = w[0] * u[j] + w[1] * (j <= un.length ? un[j] : 0);
    if (um) d += w[2] * (j <= um->length ? (*um)[j] : 0);
    if (ul) d += w[3] * (j <= ul->length ? (*ul)[j] : 0);
    rate[j] = d;
  }
}

}  // namespace

namespace TimeSolve {

void time_weights(PDEData& p, int order) {
  TRACE_ROUTINE("TimeSolve::time_weights");
  if (p.dt_last == 0 || p.dt_try == 0) Fatal_Error(resolution_text);
  double* w = p.bdf_weights;
  const double h = p.time_new - p.time_now, h1 = p.time_now - p.time_prev, d = p.time_new - p.time_prev;
  switch (order) {
    case 1:
      // A zero step keeps the weights: the driver's floor stops such a step first.
      w[2] = w[3] = 0;
      if (h != 0) {
        w[1] = -1 / h;
        w[0] = 1 / h;
      }
      return;
    case 2:
      if (h1 * h * d == 0) no_weights(p, order);
      w[3] = 0;
      w[2] = h / (h1 * d);
      w[1] = -d / (h1 * h);
      w[0] = (h + d) / (d * h);
      return;
    case 3: {
      const double a = p.time_now - p.time_prev2, c = p.time_new - p.time_prev2, h2 = p.time_prev - p.time_prev2;
      if (h * h1 * h2 * a * c * d == 0) no_weights(p, order);
      // The derivative at t(n+1) of the cubic through the four levels: each weight is the
      // derivative of that level's Lagrange polynomial.
      w[3] = -d * h / (a * h2 * c);
      w[2] = h * c / (h2 * h1 * d);
      w[1] = -d * c / (a * h1 * h);
      w[0] = (d * h + h * c + c * d) / (c * d * h);
      return;
    }
    default:
      Exec_Error(illegal_order_text);
  }
}

void set_udot(PDEData& p, int order) {
  TRACE_ROUTINE("TimeSolve::set_udot");
  time_weights(p, order);
  SolutionSet &u = *p.uset, &un = *p.usetn, &um = *p.usetm, &ul = *p.usetl;
  const double* w = p.bdf_weights;
  for (int v = 1; v <= u.nodal.length; ++v) {
    if (u.nodal_rates.length < v) u.nodal_rates.Resize(u.nodal.length, u.nodal.length);
    combine(u.nodal_rates[v], u.nodal[v], un.nodal[v], order >= 2 ? &um.nodal[v] : nullptr,
            order >= 3 ? &ul.nodal[v] : nullptr, w);
  }
  if (u.global_values.length > 0)
    combine(u.global_rates, u.global_values, un.global_values, order >= 2 ? &um.global_values : nullptr,
            order >= 3 ? &ul.global_values : nullptr, w);
}

ErrorCoefficients error_coefficients(const PDEData& p) {
  const double t = p.time_new, t0 = p.time_now, t1 = p.time_prev, t2 = p.time_prev2;
  const double h = t - t0;
  ErrorCoefficients c;
  const double a = t0 - t1, b = t0 - t2, e = t1 - t2, f = t - t1, g = t - t2;
  if (a * b * e * f == 0) return c;  // fewer than four distinct levels: no estimate
  c.c_new = h / f;
  c.c_now = -h * g / (a * b);
  c.c_prev = h * h * g / (e * a * f);
  c.c_prev2 = -h * h / (e * b);
  return c;
}

}  // namespace TimeSolve

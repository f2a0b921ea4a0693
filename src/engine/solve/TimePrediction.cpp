// The prediction of the new time level: the staggered straight line or the polynomial
// extrapolation through the older levels, and the EXPLICIT variables.
#include <algorithm>

#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"
#include "solve/TimeSolve.h"

namespace {

double at(const DVector& v, int j) { return j <= v.length ? v[j] : 0; }

// u_new = u_now + dt u' (u' the derivative "uset" holds: that of the last accepted step).
void euler(DVector& u, const DVector& now, const DVector& rate, double dt) {
  if (u.length != now.length) u.resize(now.length, 0);
  for (int j = 1; j <= now.length; ++j) u[j] = now[j] + dt * at(rate, j);
}

// The line through (t(n-2), u(n-2)) and (t(n), u(n)) at t(n+1).
void stagger(const PDEData& p, DVector& u, const DVector& now, const DVector& prev2) {
  const double span = p.time_now - p.time_prev2;
  const double a = (p.time_new - p.time_prev2) / span, b = (p.time_new - p.time_now) / span;
  if (u.length != now.length) u.resize(now.length, 0);
  for (int j = 1; j <= now.length; ++j) u[j] = a * now[j] - b * at(prev2, j);
}

}  // namespace

namespace TimeSolve {

void extrapolate(const PDEData& p, int k, const DVector& now, const DVector& prev, const DVector& prev2, DVector& out,
                 DVector* rate) {
  TRACE_ROUTINE("TimeSolve::extrapolate");
  const double T = p.time_new, t0 = p.time_now, t1 = p.time_prev, t2 = p.time_prev2;
  const int n = now.length;
  if (out.length != n) out.resize(n, 0);
  if (rate && rate->length != n) rate->resize(n, 0);
  // Lagrange weights of the value (a) and of its derivative (b) per level.
  double a0 = 1, a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
  if (k == 1) {
    a1 = (t0 - T) / (t0 - t1);
    a0 = (T - t1) / (t0 - t1);
    b0 = 1 / (t0 - t1);
    b1 = -b0;
  } else if (k >= 2) {
    const double d21 = t1 - t2, d20 = t0 - t2, d10 = t0 - t1;
    a2 = (T - t1) * (T - t0) / (d21 * d20);
    a1 = -(T - t2) * (T - t0) / (d21 * d10);
    a0 = (T - t2) * (T - t1) / (d20 * d10);
    b2 = ((T - t0) + (T - t1)) / (d21 * d20);
    b1 = -((T - t0) + (T - t2)) / (d21 * d10);
    b0 = ((T - t1) + (T - t2)) / (d10 * d20);
  }
  for (int j = 1; j <= n; ++j) {
    const double u0 = now[j], u1 = at(prev, j), u2 = at(prev2, j);
    out[j] = a0 * u0 + a1 * u1 + a2 * u2;
    if (rate) (*rate)[j] = b0 * u0 + b1 * u1 + b2 * u2;
  }
}

void guess_u(PDEData& p, int k) {
  TRACE_ROUTINE("TimeSolve::guess_u");
  if (!p.settings.EXTRAPOLATE) return;
  SolutionSet &u = *p.uset, &un = *p.usetn, &um = *p.usetm, &ul = *p.usetl;
  if (p.settings.STAGGER) {
    if (k < 2) {
      for (int v = 1; v <= u.nodal.length; ++v) euler(u.nodal[v], un.nodal[v], u.nodal_rates[v], p.dt_try);
      euler(u.global_values, un.global_values, u.global_rates, p.dt_try);
    } else {
      for (int v = 1; v <= u.nodal.length; ++v) stagger(p, u.nodal[v], un.nodal[v], ul.nodal[v]);
      stagger(p, u.global_values, un.global_values, ul.global_values);
      set_udot(p, k);
    }
  } else {
    for (int v = 1; v <= u.nodal.length; ++v)
      extrapolate(p, k, un.nodal[v], um.nodal[v], ul.nodal[v], u.nodal[v], &u.nodal_rates[v]);
    if (u.global_values.length > 0)
      extrapolate(p, k, un.global_values, um.global_values, ul.global_values, u.global_values, &u.global_rates);
  }
  if (p.has_explicit) explicit_extrapolation(p, u);
}

void explicit_extrapolation(PDEData& p, SolutionSet&) {
  TRACE_ROUTINE("TimeSolve::explicit_extrapolation");
  if (p.has_explicit) NotBuilt::stop("EXPLICIT variables in a time-dependent run");
}

}  // namespace TimeSolve

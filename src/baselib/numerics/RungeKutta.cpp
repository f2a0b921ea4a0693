// Cash-Karp steps with error-controlled step size; integration toward larger x with the
// derived class's halt and step hooks.
#include "numerics/RungeKutta.h"

#include <cmath>

#include "numerics/CashKarp.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"

double RungeKutta::halt() { return x_end - x_start; }

void RungeKutta::after_step(DVector&) {}

void RungeKutta::resize(int count) {
  n = count;
  for (DVector* v : {&y, &yout, &yerr, &yscal, &dydx, &ytemp, &ak2, &ak3, &ak4, &ak5, &ak6})
    if (v->length != count) v->resize(count, -1);
}

void RungeKutta::start(const DVector& y0, const DVector& scale) {
  if (scale.length != y0.length) length_error(y0.length, scale.length, "RungeKutta::start");
  resize(y0.length);
  yout.copy(y0);
  yscal.copy(scale);
}

void RungeKutta::integrate(double x1, double x2, double h1, double e) {
  TRACE_ROUTINE("RungeKutta::integrate");
  x_start = x = x_next = x1;
  x_end = x2;
  h = h_next = h1;
  eps = e;
  steps = rejected = 0;
  if (!(x2 > x1)) return;
  if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(x2 - x1)) trap(bad_interval);
  if (!(e > 0)) trap(bad_tolerance);
  if (!(h1 > 0)) trap(bad_first_step);
  min_step = 1e-12 * (x2 - x1);
  while (x_end > x_next) {
    if (steps >= step_limit) trap(too_many_steps);
    x = x_next;
    y.copy(yout);
    h = std::min(h_next, x_end - x_next);
    step();
    x_next = x + h;
    // A step too short to move x would repeat forever.
    if (!(x_next > x)) trap(step_underflow);
    ++steps;
    after_step(yout);
  }
}

double RungeKutta::scaled_error() const {
  double errmax = 0;
  for (int i = 1; i <= n; ++i) {
    if (yerr[i] == 0) continue;
    const double ratio = std::fabs(yerr[i] / yscal[i]);
    if (std::isnan(ratio)) return ratio;
    errmax = std::max(errmax, ratio);
  }
  return errmax;
}

void RungeKutta::step() {
  using namespace cash_karp;
  derivs(y, dydx, x);
  // The retry count is a second guard: every retry shrinks h by at least the safety factor,
  // so a thousand of them can only mean the floor test cannot fire (an x of huge magnitude).
  constexpr int retry_limit = 1000;
  double r = 0;
  for (int retry = 0;; ++retry) {
    cash_karp();
    r = scaled_error() / eps;
    if (r <= 1) break;  // a NaN ratio fails this test and is retried like a large error
    ++rejected;
    const double shrunk = safety * h * std::pow(r, shrink_exponent);
    const double least = min_shrink * h;
    // A NaN trial size (from a NaN ratio) falls back to the largest cut.
    if (h >= 0)
      h = shrunk > least ? shrunk : least;
    else
      h = shrunk < least ? shrunk : least;
    if (std::fabs(h) < min_step || x + h == x || retry >= retry_limit) trap(step_underflow);
  }
  halt_length = halt();
  if (halt_length < h) {
    x_end = x + halt_length;
    h_next = h;
  } else if (r > growth_threshold()) {
    h_next = safety * h * std::pow(r, grow_exponent);
  } else {
    h_next = max_growth * h;
  }
}

void RungeKutta::cash_karp() {
  using namespace cash_karp;
  for (int i = 1; i <= n; ++i) ytemp[i] = y[i] + b21 * h * dydx[i];
  derivs(ytemp, ak2, x + a2 * h);
  for (int i = 1; i <= n; ++i) ytemp[i] = y[i] + h * (b31 * dydx[i] + b32 * ak2[i]);
  derivs(ytemp, ak3, x + a3 * h);
  for (int i = 1; i <= n; ++i)
    ytemp[i] = y[i] + h * (b41 * dydx[i] + b42 * ak2[i] + b43 * ak3[i]);
  derivs(ytemp, ak4, x + a4 * h);
  for (int i = 1; i <= n; ++i)
    ytemp[i] = y[i] + h * (b51 * dydx[i] + b52 * ak2[i] + b53 * ak3[i] + b54 * ak4[i]);
  derivs(ytemp, ak5, x + a5 * h);
  for (int i = 1; i <= n; ++i)
    ytemp[i] = y[i] + h * (b61 * dydx[i] + b62 * ak2[i] + b63 * ak3[i] + b64 * ak4[i] +
                           b65 * ak5[i]);
  derivs(ytemp, ak6, x + a6 * h);
  for (int i = 1; i <= n; ++i) {
    yout[i] = y[i] + h * (c1 * dydx[i] + c3 * ak3[i] + c4 * ak4[i] + c6 * ak6[i]);
    yerr[i] = h * (dc1 * dydx[i] + dc3 * ak3[i] + dc4 * ak4[i] + dc5 * ak5[i] + dc6 * ak6[i]);
  }
}

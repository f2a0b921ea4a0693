// RungeKutta: abstract base of an adaptive Cash-Karp (embedded 5th/4th order) integrator for
// dy/dx = f(x, y). Derived classes supply the derivatives and may halt early or watch steps;
// the implicit-curve tracer of the domain geometry derives from it.
#pragma once

#include <cstdint>

#include "vector/DVector.h"

class RungeKutta {
public:
  RungeKutta() = default;
  RungeKutta(const RungeKutta&) = delete;
  RungeKutta& operator=(const RungeKutta&) = delete;

  // Writes f(x, y) into dydx.
  virtual void derivs(const DVector& y, DVector& dydx, double x) = 0;
  // Length the integration may still advance from the step start; the base allows the whole
  // interval (x_end - x_start).
  virtual double halt();
  // Called after every accepted step with x_next already set; the base does nothing.
  virtual void after_step(DVector& yout);

  // Sets n and resizes every work vector to n (only those of another length).
  void resize(int n);
  // resize to y0's length, yout = y0, yscal = scale (lengths must agree).
  void start(const DVector& y0, const DVector& scale);
  // Integrates from x1 toward x2 (or until the halt), starting from yout. Nothing happens when
  // x2 <= x1. Refuses a tolerance that is not positive, a first step that is not positive, and
  // limits that are not finite; raises when a step cannot meet the tolerance above the step
  // floor or when more than step_limit steps are needed.
  void integrate(double x1, double x2, double h1, double eps);
  // One accepted step of size at most h from (x, y): yout, yerr, h and h_next are updated.
  void step();
  // One trial step of size h from (x, y) into yout and yerr.
  void cash_karp();

  // Largest scaled error |yerr_i / yscal_i| of the last trial step. A component whose error is
  // exactly 0 counts as 0 (also under a zero scale); an undefined ratio (a NaN error) makes the
  // result NaN so that the step is rejected.
  double scaled_error() const;

  int32_t n = 0;
  double x_start = 0;
  double x = 0;
  double x_next = 0;
  double x_end = 0;
  double h = 0;
  double h_next = 0;
  double halt_length = 0;
  double eps = 0;
  DVector y, yout, yerr, yscal;
  DVector dydx, ytemp, ak2, ak3, ak4, ak5, ak6;

  // Guards against endless work. A step that fails the tolerance and would have to shrink
  // below min_step (or too far to move x) raises; integrate sets min_step to 1e-12 of the
  // interval.
  double min_step = 0;
  // Most accepted steps one integrate call may take.
  int64_t step_limit = 10000000;
  // Accepted steps and rejected trials of the current integration.
  int64_t steps = 0;
  int64_t rejected = 0;

  // Texts of the errors raised.
  static constexpr const char* bad_tolerance = "RungeKutta: tolerance must be positive";
  static constexpr const char* bad_first_step = "RungeKutta: first step must be positive";
  static constexpr const char* bad_interval = "RungeKutta: integration limits must be finite";
  static constexpr const char* step_underflow = "RungeKutta: step size underflow";
  static constexpr const char* too_many_steps = "RungeKutta: step limit exceeded";

protected:
  ~RungeKutta() = default;
};

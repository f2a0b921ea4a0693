// The Newton line search: backtracking on the merit f = 1/2 |R|^2 along the solved increment,
// first with a quadratic model, then with cubic models through the last two trials, each trial
// a smoothly clamped step of every unknown; also the merit and the convergence measure.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/IterationSupport.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"

namespace {

// The value of row r's unknown held in the set, and a writer for it.
double& value_of(SolutionSet& set, const MasterMatrix& m, int r) {
  const RowOwner o = m.row_owner(r);
  return r <= m.nM ? set.nodal[o.variable][o.number] : set.global_values[o.number];
}

}  // namespace

double CGSolve::res_norm(const PDEData& p) {
  if (!p.master) return 0;
  const MasterMatrix& m = *p.master;
  long double sum = 0;
  for (int i = 1, n = std::min(m.nM + m.nG, m.RHS.length); i <= n; ++i)
    sum += static_cast<long double>(m.RHS[i]) * m.RHS[i];
  return static_cast<double>(0.5L * sum);
}

double CGSolve::convergence(const PDEData& p) {
  if (!p.master) return 0;
  const MasterMatrix& m = *p.master;
  const int nv = p.variable_count + p.global_count;
  std::vector<double> sq(nv + 1, 0.0);
  std::vector<int> count(nv + 1, 0);
  for (int i = 1, n = std::min(m.nM + m.nG, m.U.length); i <= n; ++i) {
    const int v = m.row_owner(i).variable;
    if (v < 1 || v > nv) continue;
    sq[v] += m.U[i] * m.U[i];
    ++count[v];
  }
  double sum = 0;
  int owners = 0;
  for (int v = 1; v <= nv; ++v) {
    if (count[v] == 0) continue;
    const double r = iteration::error_scale(p, v);
    sum += sq[v] / count[v] / (r * r);
    ++owners;
  }
  return owners > 0 ? std::sqrt(sum / owners) : 0;
}

double CGSolve::res_test(PDEData& p, SolutionSet& S, const DVector& x0, const DVector& U, Evaluator& E,
                         double lambda, double clamp, double* change) {
  TRACE_ROUTINE("CGSolve::res_test");
  const MasterMatrix& m = iteration::master(p);
  const int nv = p.variable_count + p.global_count;
  const int rows = m.nM + m.nG;
  std::vector<double> floor(nv + 1, 0.01), rel(nv + 1, 0.0), mag(nv + 1, 0.0), limit(nv + 1, 0.0);
  std::vector<int> count(nv + 1, 0);
  for (int v = 1; v <= nv && v <= p.variables.count(); ++v) {
    const double range = p.variables[v].range;
    if (range != 0) floor[v] = 0.01 * std::fabs(range);
  }
  for (int i = 1; i <= rows; ++i) {
    const int v = m.row_owner(i).variable;
    const double y = value_of(S, m, i);
    const double delta = lambda * U[i];
    const double q = delta / (std::fabs(y) + floor[v]);
    rel[v] += q * q;
    const double larger = std::max(delta, 0.0) + x0[i];
    mag[v] += larger * larger;
    ++count[v];
  }
  for (int v = 1; v <= nv; ++v)
    if (count[v] >= 1) limit[v] = std::sqrt(mag[v] / count[v]) * clamp + floor[v];
  // The factor (1 + |t|) / (1 + |t| + t^2) keeps small steps almost as they are and bounds
  // every change by about the variable's limit.
  for (int i = 1; i <= rows; ++i) {
    const int v = m.row_owner(i).variable;
    const double delta = lambda * U[i];
    const double t = delta / limit[v];
    value_of(S, m, i) = x0[i] + delta * (1 + std::fabs(t)) / (1 + std::fabs(t) + t * t);
  }
  // The constraint unknowns have no variable to clamp against: they take the plain step.
  if (S.constraint_values.length < m.nK) S.constraint_values.resize(m.nK, 0);
  for (int k = 1; k <= m.nK; ++k) S.constraint_values[k] = x0[m.offset_K + k] + lambda * U[m.offset_K + k];
  if (change) {
    double sum = 0;
    int n = 0;
    for (int v = 1; v <= nv; ++v)
      if (count[v] >= 1) sum += rel[v] / count[v], ++n;
    *change = n > 0 ? sum / n : 0;
  }
  Fit::invalidate_fits(p, 3, false);
  const std::vector<int> items(p.equation_fits.begin(), p.equation_fits.end());
  if (!items.empty()) Fit::validate_fits(p, items, E, false);
  assembly().build_residual(p, S, false, true);
  return res_norm(p);
}

double CGSolve::backtrack(int trial, double lambda, double lambda2, double f, double f2, double f0, double g) {
  const double slope = -g;
  double tau;
  if (trial == 1) {
    tau = 0.5 * g / (f - f0 + g);
  } else {
    const double r1 = f - f0 - lambda * slope, r2 = f2 - f0 - lambda2 * slope;
    const double a = (r1 / (lambda * lambda) - r2 / (lambda2 * lambda2)) / (lambda - lambda2);
    const double b = (-lambda2 * r1 / (lambda * lambda) + lambda * r2 / (lambda2 * lambda2)) / (lambda - lambda2);
    if (a == 0) {
      tau = g / (2 * b);
    } else {
      const double d = b * b - 3 * a * slope;
      tau = d < 0 ? 0.5 * g / (f - f0 + g) : (std::sqrt(d) - b) / (3 * a);
    }
    tau = std::min(tau, 0.5 * lambda);
  }
  // A candidate that is not a number falls back to a tenth of the fraction.
  return std::isnan(tau) ? 0.1 * lambda : std::max(0.1 * lambda, tau);
}

double CGSolve::nlupdate(PDEData& p, double mu, Evaluator& E, double g) {
  TRACE_ROUTINE("CGSolve::nlupdate");
  MasterMatrix& m = iteration::master(p);
  SolutionSet& S = iteration::uset(p);
  const SelectorSettings& settings = p.settings;
  if (S.constraint_values.length < m.nK) S.constraint_values.resize(m.nK, 0);
  DVector x0;
  m.gather(x0, S.nodal, S.global_values, S.constraint_values);
  const DVector& U = m.U;  // the increment as solved; the trials rebuild only the right side
  const double f0 = p.merit, slope = -g;
  double lambda = 1, lambda2 = 1, f2 = 0, f = 0;
  for (int trial = 1;; ++trial) {
    f = res_test(p, S, x0, U, E, lambda, settings.CHANGECLAMP);
    if (f <= std::max(0.0, f0 + settings.NRSLOPE * lambda * slope)) break;
    const double next = backtrack(trial, lambda, lambda2, f, f2, f0, g);
    if (next <= mu) {
      iteration::debug_line(false, rejected_trial_text, lambda, next, mu);
      break;
    }
    p.test_interrupt(-1);
    lambda2 = lambda;
    f2 = f;
    lambda = next;
  }
  iteration::debug_line(false, fraction_text, lambda, f, f0);
  p.merit = res_test(p, S, x0, U, E, lambda, settings.CHANGELIM);
  return lambda;
}

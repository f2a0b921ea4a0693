// The implicit step at t(n+1): each equation group solved by its own damped Newton (or single
// linear) iteration on the master matrix, the increments applied to "uset" and to its
// derivatives (the derivative moves by w_new times the value), with the convergence norms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/Coupling.h"
#include "solve/IterationSupport.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/Residual.h"
#include "solve/StageTiming.h"
#include "solve/StepMatrices.h"
#include "solve/TimeMotion.h"
#include "solve/TimeSolve.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"

namespace {

constexpr int finally_kind = 4;
constexpr int stop_step_code = 102;
constexpr int extra_damped_iterations = 3;
constexpr double escape_limit = 100;
constexpr double default_overshoot = 1e-4;
constexpr int mover_newton_limit = 5;

bool stopping(const PDEData& p) { return p.stop_code.load() > stop_step_code; }

double overshoot(const PDEData& p) { return p.settings.OVERSHOOT > 0 ? p.settings.OVERSHOOT : default_overshoot; }

// Fully weighted: a mesh-motion variable or one a velocity condition refers to.
bool fully_weighted(const PDEData& p, int v) {
  const VariableRecord& r = p.variables[v];
  return r.mover_referenced || r.moved_coordinate != 0;
}

// The Newton weight of variable v: 1/scale, times TERRLIM / A unless fully weighted; with A
// = CHANGELIM (SS_TIMECHECK) or 1000 this makes the convergence test DNORM < OVERSHOOT x
// TERRLIM ask for a relative change of OVERSHOOT x A.
double newton_weight(const PDEData& p, int v) {
  double w = 1 / iteration::error_scale(p, v);
  if (!fully_weighted(p, v)) {
    const double A = p.settings.SS_TIMECHECK ? (p.CHANGELIM > 0 ? p.CHANGELIM : 0.5) : 1000;
    w *= p.terrlim / A;
  }
  return w;
}

void validate_all_fits(PDEData& p, Evaluator& E) {
  if (!p.fits || p.fits->count() == 0) return;
  std::vector<int> items;
  for (int i = 1; i <= p.fits->count(); ++i) items.push_back(i);
  Fit::validate_fits(p, items, E, false);
}

void build_matrix(PDEData& p) {
  if (p.forwardMatrix)
    Coupling::build_matrix(p, *p.uset, p.time_new);
  else
    Coupling::build_matrix(p, *p.usetn, p.time_now);
}

double rms(const DVector& v, int n) {
  double s = 0;
  for (int i = 1; i <= n; ++i) s += v[i] * v[i];
  return n > 0 ? std::sqrt(s / n) : 0;
}

struct GroupResult {
  bool failed = false;
  double mover_power = 0;  // the mean powers of the fully weighted variables, summed
};

GroupResult solve_group(PDEData& p, int g, int group_count, bool nonlinear, std::vector<VNorm>& norms,
                        DVector& xnorms) {
  GroupResult result;
  MasterMatrix& m = CGSolve::job_master(p);
  SolutionSet& u = *p.uset;
  const int nf = p.variable_count;
  const char* label = nonlinear ? "Newton Step" : "Linear Step";
  if (group_count > 1) p.status_set = g;
  // A group that moves the mesh iterates at least twice, and up to mover_newton_limit times
  // while its increments stay above the target: the nodes follow every update, and a field
  // that is linear in the moved coordinates is exact only once the places have settled (the
  // Jacobian holds how the residuals change with the places, so this takes a few quadratic
  // iterations).
  bool moves = false;
  for (int i = 1; i <= p.group_variables.length; ++i)
    if (const int v = p.group_variables[i]; v >= 1 && v <= nf && p.variables[v].moved_coordinate > 0) moves = true;
  if (moves) p.newton_count = std::max(p.newton_count, 2);
  // The matrix before the first iteration: ranges of the last level, mapping, assembly. A
  // linear group keeps its matrix's parts K and M (J = K + w M) and takes them again while
  // the mesh stays; the step after such a replay is checked by its residual.
  Measure::get_range(p, *p.usetn);
  {
    const StageTiming timing(p, "Step Mapping");
    CGSolve::assembly().map(p);
  }
  bool keepable = !nonlinear && !p.MOVING && !p.has_contact;
  for (int i = 1; i <= p.group_variables.length; ++i)
    if (const int v = p.group_variables[i]; v >= 1 && v <= nf && p.variables[v].moved_coordinate > 0) keepable = false;
  if (keepable && !p.step_matrices) p.step_matrices.reset(new StepMatrices);
  StepMatrices* kept = keepable ? p.step_matrices.get() : nullptr;
  const double w_new = p.bdf_weights[0];
  bool replayed = false;
  auto assemble = [&](bool may_replay) {
    const StageTiming timing(p, "Step Assembly");
    if (!kept) {
      build_matrix(p);
      return;
    }
    Coupling::StepHooks hooks;
    if (may_replay && kept->ready(p, g)) {
      hooks.replay = [&](MasterMatrix& master) { kept->replay(master, w_new); };
      replayed = true;
      ++kept->replays;
    } else {
      // The value rows take the scales of the record before, so that the two records differ
      // by the weight alone.
      hooks.scales = [&](DVector& scales) { kept->hold_scales(p, g, scales); };
      hooks.kept = [&](MasterMatrix& master) { kept->capture(p, g, w_new, master); };
      replayed = false;
    }
    if (p.forwardMatrix)
      Coupling::build_matrix(p, *p.uset, p.time_new, hooks);
    else
      Coupling::build_matrix(p, *p.usetn, p.time_now, hooks);
  };
  assemble(true);
  int limit = nonlinear ? (p.newton_count > 0 ? p.newton_count : 1) : 1;
  if (moves) limit = std::max(limit, mover_newton_limit);
  const double target = overshoot(p) * p.terrlim;
  const int power = 1 << std::clamp(p.settings.ENORM, 0, 4);
  double dnorm = 0, previous_norm = 0;
  int damped = 0;
  FILE* debug = find_thread_record(-1) ? find_thread_record(-1)->debug_file : nullptr;
  for (int i = 1;; ++i) {
    // The Jacobian is taken again at every iteration (its time blocks carry w_new of this
    // step, and forwardMatrix asks for the current guess).
    if (i > 1) assemble(false);
    {
      const StageTiming timing(p, "Step Residual");
      Residual::build_residual(p, u, true, true, p.time_new);
    }
    const double start_residual = rms(m.RHS, m.nT);
    int status = 0;
    {
      const StageTiming timing(p, "Step Linear Solve");
      // A replay near the weight of the solver's factor takes that factor again.
      const bool near = replayed && kept->factor_serves(m.solver, w_new);
      status = TimeSolve::tsolve(p, g, near);
      if (kept) kept->note_solve(m.solver, w_new);
    }
    if (status < 0) {
      result.failed = true;
      return result;
    }
    const double norm = rms(m.U, m.nT);
    double factor = 1;
    if (status == cg_status::iteration_limit && damped < extra_damped_iterations) {
      factor = i == 1 || norm == 0 ? 0 : previous_norm / norm;
      factor = std::clamp(factor, 0.1, 1.0);
      ++damped;
      ++limit;
      if (debug)
        fprintf(debug, TimeSolve::damping_text, m.solver.iterations(), limit, norm, previous_norm, factor);
    }
    previous_norm = norm;
    // The update, one pass over the rows; the norms of the group's variables.
    std::vector<double> ru(static_cast<size_t>(nf + p.global_count) + 1, 0);
    for (int q = 1; q <= p.group_variables.length; ++q) {
      const int v = p.group_variables[q];
      if (v < 1 || v >= static_cast<int>(ru.size())) continue;
      norms[v].reset();
      ru[v] = newton_weight(p, v);
    }
    const double w = p.bdf_weights[0];
    for (int r = 1; r <= m.nM; ++r) {
      const int v = m.row_variable[r], j = m.row_coefficient[r];
      const double x = factor * m.U[r];
      u.nodal[v][j] += x;
      u.nodal_rates[v][j] += w * x;
      norms[v].add(v, j, m.U[r] * ru[v]);
    }
    if (u.global_values.length < m.nG) u.global_values.resize(m.nG, 0);
    if (u.global_rates.length < m.nG) u.global_rates.resize(m.nG, 0);
    for (int k = 1; k <= m.nG; ++k) {
      const double x = factor * m.U[m.nM + k];
      u.global_values[k] += x;
      u.global_rates[k] += w * x;
      norms[nf + k].add(nf + k, k, m.U[m.nM + k] * ru[nf + k]);
    }
    // A moving mesh follows the update: the step's equations hold on the nodes' new places,
    // where the moving-frame term cancels their motion (on the old places a linear field
    // drifts by a first-order error in the step).
    if (p.MOVING) TimeSolve::follow_motion(p, u);
    double sum = 0;
    int count = 0;
    for (int q = 1; q <= p.group_variables.length; ++q) {
      const int v = p.group_variables[q];
      if (v < 1 || v >= static_cast<int>(ru.size())) continue;
      xnorms[v] = norms[v].result();
      sum += norms[v].mean();
      ++count;
      if (p.variables[v].mover_referenced) result.mover_power += norms[v].mean();
    }
    dnorm = count > 0 ? VNorm::root(power, sum / count) : 0;
    if (debug) {
      fprintf(debug, TimeSolve::iteration_text, g, label, i, limit, dnorm);
      fprintf(debug, "\n");
      xnorms.print(debug, "Variable Convergence:", 12, 10);
    }
    if (!std::isfinite(dnorm)) {
      // An increment that is not a number: the step fails like a failed solve.
      result.failed = true;
      return result;
    }
    if (replayed && i == limit && !stopping(p)) {
      // The kept parts are exact while the coefficients stay: the residual left after the
      // update shrinks to the solver's tolerance. Its share e of the start residual is the
      // share of the increment still missing; e DNORM above the iteration's target means
      // the coefficients moved, and the group is solved again from a new assembly.
      double left = 0;
      {
        const StageTiming timing(p, "Step Residual Check");
        Residual::build_residual(p, u, true, true, p.time_new);
        left = rms(m.RHS, m.nT);
      }
      const double share = start_residual > 0 ? left / start_residual : 0;
      if (!(share * dnorm <= target) && !(left == 0)) {
        ++kept->refusals;
        kept->clear();
        replayed = false;
        ++limit;
        if (debug) fprintf(debug, "Kept step matrix refused: residual share %g, DNORM %g\n", share, dnorm);
        continue;
      }
    }
    if (dnorm < target || stopping(p) || i >= limit) break;
  }
  return result;
}

}  // namespace

namespace TimeSolve {

int tsolve(PDEData& p, int g, bool near_build) {
  TRACE_ROUTINE("TimeSolve::tsolve");
  MasterMatrix& m = CGSolve::job_master(p);
  // The -B fault hook: once per linear solve.
  if (const int word = global_data().fault_rate) Platform::test_exception(word);
  if (near_build) m.solver.allow_near_build();
  int status = m.solve(false, 10);
  // A run on a factor made for other values that ended short of "Ok" is made again on a
  // factor of this matrix, so that the older factor never changes the outcome.
  if (near_build && status != cg_status::ok && m.solver.kept_near_build()) status = m.solve(false, 10);
  if (status >= 0) m.unscale_solution();
  if (g >= 1 && g <= p.cg_counts.length) p.cg_counts[g].push(m.solver.iterations());
  int failed = status;
  if (status >= 0 && iteration::has_nan(m.U)) failed = -3;  // reported as the solver's failure
  if (failed < 0) {
    char text[128];
    snprintf(text, sizeof text, failed_solve_text, cg_status_name(failed));
    p.log_elapsed_time(text);
    p.solve_failed = 1;
    p.solve_status = failed;
  }
  return failed;
}

bool gearstep(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("TimeSolve::gearstep");
  bool ok = true;
  platform::guarded(trace_name, [&] {
    const int nv = p.variable_count + p.global_count;
    std::vector<VNorm> norms;
    const int power = 1 << std::clamp(p.settings.ENORM, 0, 4);
    for (int v = 0; v <= nv; ++v) norms.emplace_back(power);
    DVector xnorms(nv);
    int movers = 0;
    for (int v = 1; v <= nv; ++v) movers += p.variables[v].mover_referenced ? 1 : 0;
    p.newMatrix = 1;
    p.time_residual = 1;
    p.full_residual = 1;
    p.current_time = p.time_new;
    validate_all_fits(p, E);
    p.status_set = 0;
    const int groups = static_cast<int>(p.equation_groups.size());
    p.cg_counts.Resize(groups, groups);
    for (int g = 1; g <= groups; ++g) p.cg_counts[g].length = 0;
    double mover_power = 0;
    for (int g = 1; g <= groups && !stopping(p); ++g) {
      const int s = p.equation_groups[static_cast<size_t>(g) - 1];
      if (s < 1 || s > p.groups.count || p.groups[s].kind == finally_kind) continue;
      bool nonlinear = false;
      if (!EquationGroup::var_eq_lists(p.groups[s], p.equations, p.group_variables, p.group_equations, nonlinear))
        continue;
      const GroupResult r = solve_group(p, g, groups, nonlinear, norms, xnorms);
      if (r.failed) ok = false;
      mover_power += r.mover_power;
    }
    p.status_set = 0;
    if (movers > 0 && !stopping(p)) {
      const double e = VNorm::root(power, mover_power / movers);
      if (e > escape_limit) {
        if (ThreadRecord* r = find_thread_record(-1); r && r->debug_file) fprintf(r->debug_file, escape_text, e);
        ok = false;
      }
    }
  });
  return ok;
}

bool singlestep(PDEData& p, int order, Evaluator& E) {
  TRACE_ROUTINE("TimeSolve::singlestep");
  // The derivatives of the prediction with this step's weights: the iteration moves each
  // derivative by w_new times its value's increment, so the solved derivative is the
  // backward difference of the solved value only when the start is (a prediction of a
  // lower order, or the last step's derivative, would leave its own error in the equations).
  set_udot(p, order);
  // The iteration starts on the places the prediction gives the nodes.
  if (p.MOVING) follow_motion(p, *p.uset);
  const bool ok = gearstep(p, E);
  if (p.MOVING) follow_motion(p, *p.uset);
  return ok;
}

}  // namespace TimeSolve

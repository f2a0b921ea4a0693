// The sweep of the subspace iteration and the moves between the matrix rows and the
// solution sets "eigu".
#include "solve/EigenSubspace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "eval/VariableSetList.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/CouplingLookups.h"
#include "solve/IterationSupport.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/SolveDrivers.h"
#include "solve/StageTiming.h"

namespace {

constexpr const char* factor_text = "Eigenvalue matrix factor: outcome %d, %ld entries\n";

constexpr const char* probe_failed_text = "Eigenvalue right-side matrix differs from the assembly: assembling\n";

SolutionSet& member(PDEData& p, int j) { return (*p.eigu)[j]; }

// Called once E has been switched to a member's set, because the fits are validated through E;
// with the order turned round they would be computed from the member before.
void revalidate_fits(PDEData& p, Evaluator& E) {
  Fit::invalidate_fits(p, 3, false);
  if (!p.fits || p.fits->count() == 0) return;
  std::vector<int> items;
  for (int i = 1; i <= p.fits->count(); ++i) items.push_back(i);
  Fit::validate_fits(p, items, E, false);
}

// The constraint values are grown to at least nK entries before the scatter, which receives that
// array to fill.
void place(PDEData& p, SolutionSet& set, const DVector& v) {
  MasterMatrix& m = *p.master;
  if (set.constraint_values.length < m.nK) set.constraint_values.resize(m.nK, 0);
  m.scatter(set.nodal, set.global_values, set.constraint_values, v);
}

// Whether the rotated right side is the assembled one to rounding.
bool agrees(const DVector& assembled, const DVector& rotated) {
  // Vectors of different length count as a disagreement, so the callers fall back to assembling.
  if (assembled.length != rotated.length) return false;
  double largest = 0, difference = 0;
  for (int r = 1; r <= assembled.length; ++r) {
    largest = std::max(largest, std::fabs(assembled[r]));
    difference = std::max(difference, std::fabs(assembled[r] - rotated[r]));
  }
  // The tolerance is relative to the largest assembled entry: with a largest entry of 5, a
  // difference up to 5e-8 passes. For an all-zero assembled vector only a difference of exactly
  // zero passes, which is why the comparison is <= and not <.
  return difference <= 1e-8 * largest;
}

}  // namespace

void EigenSubspace::start_grid(PDEData& p, bool nonlinear) {
  MasterMatrix& m = *p.master;
  const size_t members = static_cast<size_t>(q);
  X = std::vector<DVector>(members);
  W = std::vector<DVector>(members);
  for (size_t j = 0; j < members; ++j) {
    X[j].resize(m.nT, -1);
    X[j].fill(0.0);
    W[j].resize(m.nT, -1);
    W[j].fill(0.0);
  }
  R = std::vector<DVector>(members);
  next = std::vector<DVector>(members);
  // No rotated right sides carry over to a new grid, so its first sweep cannot take that branch.
  next_valid = false;
  linear = !nonlinear;
  // The previous grid's factor is dropped before the early return below; otherwise a later sweep
  // could solve with a factor of another matrix.
  direct = SparseCholesky();
  // An explicit ITERATE limit asks for the iterative solver and its limit.
  if (nonlinear || p.settings.ITERATE >= 1) return;
  const SparseCholesky::Outcome outcome = [&] {
    const StageTiming timing(p, "Stage Eigenvalue Factor");
    return direct.factor(m.Tmx);
  }();
  // A failed factorisation is only logged here: the sweep asks direct.ready() and goes to the
  // iterative solver when there is no factor.
  iteration::debug_line(false, factor_text, outcome, direct.factor_entries());
}


void EigenSubspace::sweep(PDEData& p, Evaluator& E, bool nonlinear) {
  TRACE_ROUTINE("Eigensol::e_solve");
  MasterMatrix& m = *p.master;
  const SelectorSettings& s = p.settings;
  // Without an ITERATE limit the cap grows with the square root of the matrix size: 10000 rows
  // give 100 + 2000 = 2100 iterations.
  const int limit = s.ITERATE >= 1 ? s.ITERATE : static_cast<int>(std::floor(std::sqrt(static_cast<double>(m.nT)))) + 2000;
  m.strategy->set_limits(limit, s.OVERSHOOT * p.errlim, 0);
  CGSolve::Assembly& a = CGSolve::assembly();
  solve_counts.assign(static_cast<size_t>(q), 0);
  short_member = short_status = 0;
  const int debug = p.getdbflag("MODES");
  const bool factored = direct.ready() && !nonlinear;
  const bool rotated = next_valid && linear && !nonlinear;
  // Cleared only after `rotated` has read it: the rotated right sides serve one sweep, and the
  // next needs a new expansion to make them.
  next_valid = false;
  const int n = m.nT;
  std::vector<double> block;
  // The right sides lie interleaved by row, entry (r, j) at (r - 1) * q + j - 1: with q = 4, row 3
  // of member 2 is at index 9.
  if (factored) block.assign(static_cast<size_t>(n) * static_cast<size_t>(q), 0.0);
  // The solution of member j in m.U: into X(j) and, unscaled, into set j.
  auto finish = [&](int j) {
    SolutionSet& set = member(p, j);
    // X takes the scaled solution first, since the next call unscales m.U in place.
    X[static_cast<size_t>(j) - 1].copy(m.U);
    m.unscale_solution();
    place(p, set, m.U);
    if (debug > 1) {
      iteration::debug_line(false, eigen_pass::solved_text, j);
      ThreadRecord* r = find_thread_record(-1);
      if (r && r->debug_file) set.nodal.print_columns(r->debug_file, "EIGU", 12, 10);
    }
  };
  int ready = 0;
  products_known = false;
  DVector unscaled;
  Eigensol::show_mode(p, 0);
  for (int j = 1; j <= q; ++j) {
    p.current_mode = j;
    Eigensol::show_mode(p, j);
    SolutionSet& set = member(p, j);
    E.set_solution(&set, p.current_time);
    revalidate_fits(p, E);
    Measure::get_range(p, set);
    if (nonlinear) a.build_matrix(p, set);
    // While the probed matrix holds (checked every projection) the right side is linear and
    // the rotated one needs no check of its own.
    if (rotated && linear && (j > 1 || probed)) {
      // If member 1's check fails, `linear` turns false while `rotated` stays true for this sweep,
      // so members 2 to q skip this branch and the probed one and are assembled.
      m.RHS.copy(next[static_cast<size_t>(j) - 1]);
    } else if (!rotated && probed && j > 1) {
      // The first sweep: the probed matrix times the set (checked at member 1).
      m.gather(unscaled, set.nodal, set.global_values, set.constraint_values);
      if (!probed_rhs(m, unscaled)) {
        probed = false;
        a.build_residual(p, set, true, true);
      }
    } else {
      a.build_residual(p, set, true, true);
      if (rotated && j == 1) linear = agrees(m.RHS, next[0]);
      if (!rotated && probed && j == 1) {
        DVector assembled;
        // probed_rhs writes its product into m.RHS, so the assembled vector is kept aside and put
        // back below; member 1 is solved with the assembled side whether or not the check holds.
        assembled.copy(m.RHS);
        m.gather(unscaled, set.nodal, set.global_values, set.constraint_values);
        probed = probed_rhs(m, unscaled) && agrees(assembled, m.RHS);
        m.RHS.copy(assembled);
        if (!probed) iteration::debug_line(false, "%s", probe_failed_text);
      }
    }
    if (factored) {
      for (int r = 1; r <= n; ++r) block[static_cast<size_t>(r - 1) * static_cast<size_t>(q) + static_cast<size_t>(j) - 1] = m.RHS[r];
      // T X(j) is this right side to rounding: the projection takes it from W(j).
      W[static_cast<size_t>(j) - 1].copy(m.RHS);
      // Counts the members whose right side is in the block; the block solve runs only when it
      // reaches q.
      ready = j;
    } else {
      int result = 0;
      iteration::checked_solve(p, "Eigenvalue", j, &result);
      // Only the first short solve is recorded; later ones leave the member and its status as they
      // are.
      if (result > 0 && short_member == 0) {
        short_member = j;
        short_status = result;
      }
      solve_counts[static_cast<size_t>(j) - 1] = iteration::solver_iterations(m);
      finish(j);
    }
    if (p.stop_code.load() > 104) break;
  }
  // A factored sweep stopped before member q solves nothing and leaves products_known false, so
  // product() multiplies by the matrix instead of trusting W.
  if (!factored || ready < q) return;
  {
    const StageTiming timing(p, "Stage Linear Solve");
    direct.solve_block(block, q);
  }
  m.U.resize(n, -1);
  for (int j = 1; j <= q; ++j) {
    p.current_mode = j;
    for (int r = 1; r <= n; ++r) m.U[r] = block[static_cast<size_t>(r - 1) * static_cast<size_t>(q) + static_cast<size_t>(j) - 1];
    // Tested before finish(), so a non-finite solution never reaches X(j) or set j; the members
    // before j are already stored by then.
    if (const int row = iteration::non_finite_row(m.U)) {
      const char* name = m.row_variable_name(row);
      char text[512];
      snprintf(text, sizeof text, CGSolve::bad_increment_text, "Eigenvalue", j, p.grid,
               *name ? name : iteration::set_variables(p).c_str());
      iteration::log_line(p, text);
      throw RTException(text, stop_exec);
    }
    finish(j);
  }
  products_known = true;
}

// Members must be asked for in order from 1 while the probe holds: the call for member 1 computes
// the block that the later calls only read their column from.
void EigenSubspace::product(PDEData& p, int i, DVector& tx, DVector& rhs) {
  MasterMatrix& m = *p.master;
  p.current_mode = i;
  const DVector& x = X[static_cast<size_t>(i) - 1];
  if (probed) {
    // The first product of a projection multiplies every member at once.
    if (i == 1) probed_block(m);
    // When the reduction fails, `probed` drops and the assembly below supplies this member and the
    // later ones.
    probed = probed_column(m, i);
    // Member 1 is assembled too in the passes the driver checks: the product stands only
    // while they agree.
    if (probed && i == 1 && check_product) {
      // Here rhs holds the product only for the comparison, as the assembly overwrites m.RHS;
      // after a successful check the assembled side is the one returned.
      rhs.copy(m.RHS);
      CGSolve::assembly().build_residual(p, member(p, i), true, true);
      probed = agrees(m.RHS, rhs);
      if (!probed) iteration::debug_line(false, "%s", probe_failed_text);
    }
    rhs.copy(m.RHS);
  }
  if (!probed) {
    CGSolve::assembly().build_residual(p, member(p, i), true, true);
    rhs.copy(m.RHS);
  }
  if (R.size() >= static_cast<size_t>(i)) R[static_cast<size_t>(i) - 1].copy(m.RHS);
  if (!products_known)
    m.Tmx.mv(tx, x);
  else if (&tx != &W[static_cast<size_t>(i) - 1])
    tx.copy(W[static_cast<size_t>(i) - 1]);
}

// Works on w in place, so the caller's vector comes back unscaled and, where it applies,
// renormalised.
double EigenSubspace::distribute(PDEData& p, int j, DVector& w, bool scaled) {
  MasterMatrix& m = *p.master;
  const int n = std::min(w.length, m.rs.length);
  if (scaled)
    for (int r = 1; r <= n; ++r) w[r] *= m.rs[r];
  if (coupling_lookups::selected_flag(p, "RENORMALIZE", false)) {
    double largest = 0;
    for (int r = 1; r <= std::min(m.nI, w.length); ++r) largest = std::max(largest, std::fabs(w[r]));
    if (largest > 0) {
      int fields = 0;
      for (int v = 1; v <= p.variables.count(); ++v) fields += p.variables[v].is_global ? 0 : 1;
      // The largest magnitude in the first nI rows becomes the number of non-global variables:
      // with 2 such variables and a largest value of 4, f is 0.5 and the peak becomes 2. The rows
      // beyond nI are multiplied too, which keeps the vector a plain multiple of itself. A vector
      // that is zero in those rows skips this and returns 1.
      const double f = fields / largest;
      for (int r = 1; r <= w.length; ++r) w[r] *= f;
      place(p, member(p, j), w);
      return f;
    }
  }
  place(p, member(p, j), w);
  return 1;
}

bool EigenSubspace::confirm(PDEData& p) {
  if (!probed) return true;
  MasterMatrix& m = *p.master;
  SolutionSet& set = member(p, 1);
  p.current_mode = 1;
  CGSolve::assembly().build_residual(p, set, true, true);
  DVector assembled, unscaled;
  assembled.copy(m.RHS);
  m.gather(unscaled, set.nodal, set.global_values, set.constraint_values);
  probed = probed_rhs(m, unscaled) && agrees(assembled, m.RHS);
  // The master is left with the assembled right side, not the product, whatever the outcome.
  m.RHS.copy(assembled);
  if (!probed) {
    // The rotated right sides rested on the same linearity.
    linear = false;
    next_valid = false;
    iteration::debug_line(false, "%s", probe_failed_text);
  }
  return probed;
}

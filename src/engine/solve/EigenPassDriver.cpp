// The common loops of the eigenvalue drivers: per grid the matrix once (unless NONLINEAR),
// passes of sweep, projection, reduced problem and expansion until the eigenvalues settle,
// then the error of each mode and the regrid.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "eval/VariableSetList.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/PlotBase.h"
#include "problem/EquationGroup.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/EigenSubspace.h"
#include "solve/IterationSupport.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/SolveDrivers.h"
#include "solve/StageTiming.h"
#include "job/JobState.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"

namespace {

using Clock = std::chrono::steady_clock;
// Used when GRIDLIMIT is zero or negative.
constexpr int default_gridlimit = 10;
// Used only when EIGITERATE is negative; a setting of 0 is kept as 0.
constexpr int default_eigiterate = 20;

int since_ms(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

struct EvaluatorScope {
  Evaluator* e;
  ~EvaluatorScope() { Evaluator::release_evaluator(e); }
};

// The current mode goes back to 0 on every way out.
struct ModeScope {
  PDEData& p;
  ~ModeScope() { p.current_mode = 0; }
};

// Fills the problem's variable and equation lists from the first group number that lies in range
// and returns the result of that call; later groups are not looked at.
bool load_first_group(PDEData& p) {
  for (int s : p.equation_groups) {
    if (s < 1 || s > p.groups.count) continue;
    bool nonlinear = false;
    return EquationGroup::var_eq_lists(p.groups[s], p.equations, p.group_variables, p.group_equations, nonlinear);
  }
  return false;
}

// The change of the eigenvalues over the first modes against the last pass's.
double change(const PDEData& p, const EigenSubspace& s, bool complex_driver) {
  // Root mean square of the relative changes. One mode going from 4 to 5 gives 1/25 = 0.04; with a
  // second, unchanged mode the result is sqrt(0.04/2), about 0.14. The subspace arrays count from
  // 0 and the problem's from 1, and the latter must still hold the last pass's values here.
  double sum = 0;
  for (int j = 1; j <= s.modes; ++j) {
    const size_t k = static_cast<size_t>(j) - 1;
    const double a = s.re[k], b = s.im[k];
    const double a0 = p.eigen_real[static_cast<size_t>(j)], b0 = p.eigen_imag[static_cast<size_t>(j)];
    double d = (a - a0) * (a - a0);
    // In the real driver a mode of type 'R' is compared by its real part alone.
    if (complex_driver || s.etype[k] != 'R') d += (b - b0) * (b - b0);
    const double m2 = a * a + b * b;
    // A new eigenvalue of exactly zero has no relative change, so its absolute difference is
    // summed.
    if (m2 != 0) d /= m2;
    sum += d;
  }
  return std::sqrt(sum / std::max(1, s.modes));
}

void log_pass(PDEData& p, int pass, double err, const EigenSubspace& s) {
  char line[160];
  snprintf(line, sizeof line, eigen_pass::pass_text, pass, err);
  std::string text = line;
  // A direct solver has no counts to show; otherwise the line lists the solver's name and the
  // sweep's solve counts, as in name=(12,15).
  if (p.master && s.direct.ready()) {
    text += " Direct";
  } else if (p.master) {
    text += ' ';
    text += p.master->solver.name();
    text += "=(";
    for (size_t k = 0; k < s.solve_counts.size(); ++k) {
      if (k) text += ',';
      text += std::to_string(s.solve_counts[k]);
    }
    text += ')';
  }
  text += '\n';
  p.log_elapsed_time(text.c_str());
  iteration::debug_line(p.getdbflag("FFLUSH") != 0, " Pass %d Lambda Err=%g \n", pass, err);
}

void check_members(PDEData& p, int q) {
  if (!p.eigu || p.eigu->count < q) uncle("The eigenvalue drivers without their solution sets");
  // The modes asked for are taken from the subspace, so it must have at least as many members:
  // MODES = 5 with q = 4 is refused.
  if (p.settings.MODES > q) {
    char text[256];
    snprintf(text, sizeof text, eigen_pass::subspace_too_small_text, q, p.settings.MODES);
    throw RTException(text, stop_exec);
  }
  const MasterMatrix& m = *p.master;
  // Value-condition rows hold no freedom: the subspace lives in the other unknowns.
  const int free_unknowns = m.nT - m.nB;
  // The master matrix must be mapped before this. With nT = 10 and nB = 7 there are 3 free
  // unknowns, and a subspace of 4 is refused.
  if (q > free_unknowns) {
    char text[256];
    snprintf(text, sizeof text, eigen_pass::subspace_too_large_text, q, free_unknowns);
    throw RTException(text, stop_exec);
  }
}

// The error of every mode, root-sum-square over the modes, then the regrid check; whether
// the mesh was refined.
bool measure_modes(PDEData& p, Evaluator& E, bool complex_driver) {
  NVector groups;
  for (int s : p.equation_groups) groups.push(s);
  const int modes = p.settings.MODES;
  double last = 0;
  bool any_complex = false;
  for (int j = 1; j <= modes; ++j) {
    p.current_mode = j;
    // Fits and on-grid plot values belong to one mode's solution, so they are invalidated before
    // the next mode is measured.
    Fit::invalidate_fits(p, 3, false);
    if (p.plotbase_list) PlotBase::invalidate_ongrids(*p.plotbase_list);
    SolutionSet& set = (*p.eigu)[j];
    E.set_solution(&set, p.current_time);
    const double a = p.eigen_real[static_cast<size_t>(j)], b = p.eigen_imag[static_cast<size_t>(j)];
    // The flag is false for the first mode, which starts the sum, and true for the later ones,
    // which add to it; the last return value therefore covers all modes. The complex driver passes
    // the modulus (3+4i gives 5), the real driver the real part.
    last = Measure::measure_ss(p, set, j > 1, &groups, complex_driver ? std::hypot(a, b) : a);
    // The imaginary part counts relative to the real one, so rounding noise such as 1 + 1e-12i
    // does not mark the problem as complex.
    if (std::fabs(b) > 1e-9 * std::fabs(a)) any_complex = true;
  }
  // Either driver: the eigenvalue file shows complex values when a mode has one (the real
  // driver's conjugate pairs too).
  p.complex_eigenvalues = any_complex ? 1 : 0;
  CompMesh& mesh = *p.mesh;
  // Turns the root of a sum over modes into a root mean square: 4 modes give the factor 0.5. The
  // cell measures take the same factor before the maximum is read, which keeps both errors on one
  // scale.
  const double f = 1 / std::sqrt(static_cast<double>(std::max(1, modes)));
  p.rms_error = last * f;
  for (int c = 1; c <= mesh.ncells && c <= mesh.measure.length; ++c)
    if (mesh.cell_live(c)) mesh.measure[c] *= f;
  p.max_error = Measure::max_measure(mesh);
  p.measured_grid = p.grid;
  if (!p.resolve_items.empty()) p.resolve_error = Measure::resolve(p, E);
  Eigensol::eig_status(&p);
  p.log_gridstep();
  if (!p.working_regrid || p.stop_code.load() > 102) {
    p.test_interrupt(-1);
    return false;
  }
  const int cells = mesh.ncells;
  const int r = CGSolve::split_check(p);
  p.test_interrupt(-1);
  // Only a changed cell count is taken as a refinement, because the caller starts another grid on
  // the strength of it.
  const bool refined = r > 0 && mesh.ncells != cells;
  // The boundary tables and the active-coefficient mapping were made for the old mesh; clearing
  // the marks declares them out of date.
  if (refined) p.bc_tabulated = p.active_mapped = 0;
  return refined;
}

}  // namespace

int eigen_pass::drive(PDEData& p, bool complex_driver, const std::function<void(EigenSubspace&)>& grid_start,
                      const std::function<void(EigenSubspace&)>& pass) {
  TRACE_ROUTINE("Eigensol::drive");
  if (!p.mesh || !p.eigu) uncle("The eigenvalue driver without a mesh or its solution sets");
  ModeScope mode{p};
  platform::guarded(trace_name, [&] {
    EvaluatorScope scope{Evaluator::get_mesh_evaluator(*p.mesh, &(*p.eigu)[1], -1, p.current_time)};
    Evaluator& E = *scope.e;
    MasterMatrix& master = CGSolve::job_master(p);
    BStringVector names;
    for (int v = 1; v <= p.variables.count(); ++v) names.push(p.variables[v].name);
    if (master.strategy) {
      master.strategy->set_vnames(names);
      master.set_strategy(*master.strategy);
    }
    const SelectorSettings& s = p.settings;
    EigenSubspace sub;
    sub.q = p.working_subspace;
    // Clipped to the subspace size so that loops over the modes stay within its arrays.
    sub.modes = std::min(s.MODES, sub.q);
    // The pass loop goes on while k <= passes, so a limit of 2 allows a third pass at most, and a
    // limit of 0 still runs one.
    const int passes = s.EIGITERATE >= 0 ? s.EIGITERATE : default_eigiterate;
    // The eigenvalues must settle to a tenth of the error limit: errlim = 0.002 gives 0.0002.
    const double tau = 0.1 * p.errlim;
    p.full_residual = 0;
    p.time_residual = 0;
    // Puts full_residual back to 1 on leaving the block, by exception too; it stays 0 while the
    // driver runs.
    struct ResidualScope {
      PDEData& p;
      ~ResidualScope() { p.full_residual = 1; }
    } residual{p};
    p.grid = 0;
    p.measured_grid = 0;
    p.resolve_error = p.front_error = 0;
    p.working_gridlimit = s.GRIDLIMIT > 0 ? s.GRIDLIMIT : default_gridlimit;
    unsigned interval = static_cast<unsigned>(std::max(s.DEADTIME, p.monitor_time));
    Clock::time_point monitor_clock = Clock::now();
    for (;;) {
      ++p.grid;
      Eigensol::eig_status(&p);
      if (!load_first_group(p)) uncle("The eigenvalue problem has no equation set");
      CGSolve::Assembly& a = CGSolve::assembly();
      a.map(p);
      p.clear_table_error();
      check_members(p, sub.q);
      // The first limit grows with the square root of the unknowns: nT = 10000 gives 100 + 1000 =
      // 1100.
      master.strategy->set_limits(static_cast<int>(std::floor(std::sqrt(static_cast<double>(master.nT)))) + 1000,
                                  s.OVERSHOOT * p.errlim, 0);
      p.current_mode = 0;
      const bool nonlinear = p.NONLINEAR != 0;
      // A linear problem is assembled once per grid, from the solution set of mode 1, and its
      // passes share that matrix. This has to come before start_grid and the probe.
      if (!nonlinear) {
        p.current_mode = 1;
        Measure::get_range(p, (*p.eigu)[1]);
        a.build_matrix(p, (*p.eigu)[1]);
      }
      sub.start_grid(p, nonlinear);
      // Probing pays when it costs fewer assemblies than a few passes' projections.
      sub.probe(p, sub.q * std::min(passes + 1, 4));
      grid_start(sub);
      for (int k = 1;; ++k) {
        Eigensol::eig_status(&p);
        if (p.console) p.console_progress();
        // The probed right sides are checked in passes 1, 2, 4, 8, ... and after the last.
        sub.check_product = (k & (k - 1)) == 0;
        sub.sweep(p, E, nonlinear);
        // Leaves before the projection, so the stored eigenvalues remain those of the previous
        // pass.
        if (p.stop_code.load() > 104) break;
        {
          const StageTiming timing(p, "Stage Eigenvalue Projection");
          pass(sub);
        }
        // Must run before the loop below overwrites the previous eigenvalues, or the change would
        // come out as zero.
        const double err = change(p, sub, complex_driver);
        log_pass(p, k, err, sub);
        for (int j = 1; j <= sub.q; ++j) {
          const size_t i = static_cast<size_t>(j) - 1;
          p.eigen_real[static_cast<size_t>(j)] = sub.re[i];
          p.eigen_imag[static_cast<size_t>(j)] = !complex_driver && sub.etype[i] == 'R' ? 0 : sub.im[i];
        }
        if (p.settings.HARDMONITOR || static_cast<unsigned>(since_ms(monitor_clock)) > interval) {
          const Clock::time_point start = Clock::now();
          DoPlot::show_eig_monitors(p);
          monitor_clock = Clock::now();
          // The wait between plots grows to at least ten times the last drawing time: a 300 ms
          // plot sets 3000 ms or more. It never shrinks, so slow monitors take a small share of
          // the run.
          interval = std::max(interval, static_cast<unsigned>(10 * since_ms(start)));
        }
        // A pass whose solves stopped short proves nothing: another pass follows.
        if (!((err >= tau || sub.short_member > 0) && k <= passes && p.stop_code.load() <= 103)) {
          // Values that rest on a probed right side the assembly no longer confirms get more
          // passes, every right side assembled.
          if (k <= passes && p.stop_code.load() <= 103 && !sub.confirm(p)) continue;
          break;
        }
      }
      // Short solves ask for further passes, so this is reached only once the pass limit is used
      // up; the result is then refused instead of being measured.
      if (sub.short_member > 0 && p.stop_code.load() <= 103) {
        char text[400];
        snprintf(text, sizeof text, eigen_pass::short_solve_text, sub.short_member,
                 cg_status_name(sub.short_status), p.grid);
        throw RTException(text, stop_exec);
      }
      DoPlot::show_eig_monitors(p);
      bool refined = false;
      {
        const StageTiming timing(p, "Stage Eigenvalue Errors");
        refined = p.stop_code.load() <= 104 && measure_modes(p, E, complex_driver);
      }
      // Another grid is worth solving only on a changed mesh, below the grid limit and without a
      // stop request.
      if (!refined || p.grid >= p.working_gridlimit || p.stop_code.load() >= 103) break;
    }
    Eigensol::eig_status(&p);
  });
  // Also returned when a stop code ended the loops early.
  return PDESolved;
}

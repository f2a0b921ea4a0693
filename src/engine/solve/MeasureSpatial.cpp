// The steady-state spatial error measure: per-cell, per-variable estimates made on the
// service threads, weighted by cell size and variable weight, combined per cell and reduced
// to the power mean the drivers compare with the error limit.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "math/VNorm.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/CellLoopTeam.h"
#include "solve/Measure.h"
#include "solve/MeasureSupport.h"

namespace {
// Turns a solution set into one error number per cell and a single norm over the live cells.
// Measure_ss refreshes the variable ranges and the fits the equations read, then build_measure
// shares the cells out among tasks that fill one size per cell and one relative error per variable
// and cell. Each task borrows its own evaluator and stores its results under the cell numbers of
// its range. The combination into mesh.measure is a second pass, because the small-cell cutoff
// depends on the RMS of the cell sizes, known only once the tasks are done. Max_measure later
// reads what that pass left.
constexpr const char* kernel_name = "build_measure";

// The method of each field variable: 1 linear (LINEAR_ERROR or a linear variable), else 2.
void choose_methods(const PDEData& p, BVector& vmethod) {
  const int nf = p.variable_count;
  vmethod.resize(nf, 0);
  vmethod.name = "vmethod";
  for (int v = 1; v <= nf; ++v)
    vmethod[v] = p.settings.ERROR_MEASURE == 1 || measure_support::variable_order(p, v) == 1 ? 1 : 2;
}
}  // namespace

double measure::build_measure(PDEData& p, SolutionSet& set, DVector& measures, DVector2& errors,
                              const NVector* groups, double value) {
  TRACE_ROUTINE("measure::build_measure");
  CompMesh& mesh = measure_support::mesh_of(p);
  const int nf = p.variable_count, cells = mesh.ncells;
  BVector vmethod;
  choose_methods(p, vmethod);
  mesh.measure.resize(cells, 0);
  Measure::get_range(p, set);
  for (int v = 1; v <= errors.length; ++v) errors[v].fill(0.0);
  measure_support::collect_groups(p, groups);
  if (measures.length != cells) measures.resize(cells, 0);
  MeasureTask task;
  task.problem = &p;
  task.errors = &errors;
  task.set = &set;
  task.measures = &measures;
  task.value = value;
  task.vmethod = &vmethod;
  (void)nf;
  ServiceThreadVector::run_shared(p.service_team, &Measure::measurethread, &task, cells, kernel_name,
                                 cells_per_thread);
  // Dead cells add nothing to the sum but still count in the divisor: live sizes 2 and 4 among
  // three cells give 2, not 3.
  double sum = 0;
  for (double x : task.partial) sum += x;
  return cells > 0 ? sum / cells : 0;
}

void Measure::measurethread(void* task, int first, int last, int worker, ThreadIndex) {
  measure::partial_measure(*static_cast<MeasureTask*>(task), first, last, worker);
}

void measure::partial_measure(MeasureTask& task, int first, int last, int worker) {
  TRACE_ROUTINE("measure::partial_measure");
  PDEData& p = *task.problem;
  const int nf = p.variable_count;
  DVector A(nf, 0), B(nf, 0);
  if (first > last) return;
  CompMesh& mesh = measure_support::mesh_of(p);
  measure_support::EvaluatorScope scope(mesh, task.set, p.current_time);
  Evaluator& E = *scope.evaluator;
  const BVector& vmethod = *task.vmethod;
  // Variables of one cell may use different methods, so both passes can run on it; a pass that no
  // variable needs is skipped.
  bool linear = false, curvature = false;
  for (int v = 1; v <= nf; ++v) {
    linear = linear || vmethod[v] == 1;
    curvature = curvature || vmethod[v] == 2;
  }
  const VariableRanges& ranges = *p.ranges;
  const double weight = p.settings.ERROR_WEIGHT, threshold = p.settings.ERROR_THRESHOLD;
  DVector& W = *task.measures;
  DVector2& e = *task.errors;
  double partial = 0;
  for (int c = first; c <= last; ++c) {
    if (!mesh.cell_live(c)) continue;
    mesh.load_element(*E.cell, c);
    E.load_slices();
    W[c] = std::fabs(E.cell->cell_area(p.dimension));
    partial += W[c];
    A.fill(0.0);
    B.fill(0.0);
    // This must run before curverr: linerr clears A and B and fills them for every variable, and
    // curverr then overwrites only the entries whose method is 2. In the other order the curvature
    // results would be lost.
    if (linear) linerr(c, A, B, *task.set, E);
    if (curvature) {
      if (linear) {
        // Linerr leaves the evaluator on the last neighbour it visited, while curverr reads the
        // coefficients of whatever cell is loaded. Without this reload it would measure the wrong
        // cell.
        mesh.load_element(*E.cell, c);
        E.load_slices();
      }
      curverr(c, A, B, *task.set, E, vmethod);
    }
    for (int v = 1; v <= nf; ++v) {
      const double scale = v <= ranges.field_scales.length ? ranges.field_scales[v] : 1;
      // The threshold keeps a variable that is nearly zero in this cell from showing a huge
      // relative error. With weight 1, threshold 0.1, scale 10, A 0.5 and B 0.02, the denominator
      // is max(1, 0.5) = 1 and the error 0.02.
      const double denominator = std::max(threshold * scale, A[v]);
      e[v][c] = denominator > 0 ? weight * B[v] / denominator : 0;
    }
  }
  if (worker >= 1 && worker <= ServiceThreadVector::max_reduction_workers) task.partial[worker] = partial;
}

double Measure::measure_ss(PDEData& p, SolutionSet& set, bool accumulate, const NVector* groups, double value) {
  TRACE_ROUTINE("Measure::measure_ss");
  CompMesh& mesh = measure_support::mesh_of(p);
  const int nf = p.variable_count, cells = mesh.ncells;
  DVector errk(nf, 0);
  errk.name = "errk";
  DVector2 errors;
  errors.Resize(nf, nf);
  // Build_measure only zeroes these rows and the tasks store by cell number, so they need their
  // full length before the call.
  for (int v = 1; v <= nf; ++v) errors[v].resize(cells, 0);
  DVector W(cells, 0);
  const uint32_t start = GlobalData::clock_ms();
  // ENORM selects a power of two from 1 to 16, so 3 gives 8; settings outside 0 to 4 take the
  // nearer end.
  VNorm N(1 << std::clamp(p.settings.ENORM, 0, 4));
  get_range(p, set);
  // The items the equations read are brought up to date before the cells are measured.
  if (p.fits && p.equation_fits.length > 0) {
    measure_support::EvaluatorScope E(mesh, &set, p.current_time);
    const std::vector<int> items(p.equation_fits.begin(), p.equation_fits.end());
    Fit::validate_fits(p, items, *E.evaluator, false);
  }
  measure::build_measure(p, set, W, errors, groups, value);

  // RMS cell measure over every cell number, dead ones included.
  long double squares = 0;
  for (int c = 1; c <= cells; ++c)
    if (mesh.cell_live(c)) squares += static_cast<long double>(W[c]) * W[c];
  const double M = cells > 0 ? std::sqrt(static_cast<double>(squares / cells)) : 0;
  mesh.rms_measure = M;

  // Cells below the cutoff count in proportion to their size.
  const double L = measure_support::length_scale(p);
  double cutoff = p.dimension == 1 ? L : p.dimension == 2 ? L * L / 2 : L * L * L / 6;
  // In 2D with L = 2, M = 0.1 and AREAWEIGHT 1 the cutoff is min(2, 0.05) = 0.05, and a cell of
  // size 0.01 gets the factor 0.2 below. An AREAWEIGHT of 0 makes the cutoff 0, so no cell is
  // scaled down.
  if (M > 0) cutoff = std::min(cutoff, 0.5 * M) * p.settings.AREAWEIGHT;

  p.max_space_error = MaxErrRecord();
  DVector vs2(nf, 0);
  vs2.name = "vs2";
  for (int v = 1; v <= nf; ++v) {
    const double w = v <= p.variables.count() ? p.variables[v].error_weight : 1.0;
    // Squared because it multiplies squared errors: a weight of 2 doubles the variable's part in
    // the cell error.
    vs2[v] = w * w;
  }
  mesh.measure.resize(cells, 0);
  for (int c = 1; c <= cells; ++c) {
    if (!mesh.cell_live(c)) continue;
    const double w = W[c] < cutoff ? W[c] / cutoff : 1;
    double s = 0;
    for (int v = 1; v <= nf; ++v) {
      const double t = w * vs2[v] * errors[v][c] * errors[v][c];
      errk[v] += t;
      s += t;
      p.max_space_error.update('C', c, v, 0, errors[v][c]);
    }
    if (nf > 0) s /= nf;
    const double previous = mesh.measure[c];
    // Accumulating adds in squares to what the cell already holds: a previous 3 and a new s of 16
    // give 5.
    mesh.measure[c] = accumulate ? std::sqrt(previous * previous + s) : std::sqrt(s);
    N.add(c, 0, mesh.measure[c]);
  }
  errk.vsqrt();
  if (FILE* debug = trace_record->debug_file) errk.print_labelled(debug, "RMS Spatial Errors ", 10, 8);

  // The cell-error leaves read these by cell number (entry 0 unused).
  auto by_cell = [cells](std::vector<double>& out, const DVector& from) {
    out.assign(cells + 1, 0.0);
    for (int c = 1; c <= cells; ++c) out[c] = from[c];
  };
  if (p.space_error_requested) by_cell(p.cell_errors, mesh.measure);
  for (int v = 1; v <= nf && v <= p.variables.count(); ++v)
    if (p.variables[v].keeps_cell_errors) by_cell(p.variables[v].cell_errors, errors[v]);
  const double result = N.result();
  if (p.timing) log_line("Timing: Measure ms=%d\n", static_cast<int>(GlobalData::clock_ms() - start));
  return result;
}

double Measure::max_measure(const CompMesh& mesh) {
  double largest = 0;
  // The second bound covers a mesh whose measure is shorter than its cell count; with no measure
  // the result is 0.
  for (int c = 1; c <= mesh.ncells && c <= mesh.measure.length; ++c)
    if (mesh.cell_live(c)) largest = std::max(largest, mesh.measure[c]);
  return largest;
}

void Measure::fit_error() { TRACE_ROUTINE("Measure::fit_error"); }

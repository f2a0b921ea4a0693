// The Jacobian assembly driver on the job thread: bring the items and ranges up to date,
// clear the master matrix, run the cell loop on the service threads, finish the equation
// scales, add the terms that are not cell integrals, reduce and scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/GlobalData.h"
#include "base/Mutex.h"
#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/Fit.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/CellLoopTeam.h"
#include "solve/CellPattern.h"
#include "solve/Coupling.h"
#include "solve/CouplingLookups.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/BCTabulation.h"
#include "solve/Residual.h"

using coupling_lookups::is_global;
using coupling_lookups::selected_flag;
using coupling_lookups::timing_on;

namespace {

void timing_line(const PDEData& p, ThreadRecord* record, const char* format, uint32_t start) {
  if (!timing_on(p) || !record || !record->debug_file) return;
  fprintf(record->debug_file, format, static_cast<int>(GlobalData::elapsed_ms(start)));
}

// Sizes a per-variable vector to n (contents kept) and clears it.
template <class Vector, class Value>
void clear_sized(Vector& v, int n, Value zero) {
  if (v.length != n) v.resize(n, 0);
  v.fill(zero);
}

// The cell loop on the service threads; an evaluation error of a worker becomes an error at
// the failing expression's script line (an error that names its line already is passed on
// as it is, so the position is not written twice).
void run_cells(PDEData& p, SolutionSet& S, double t, Evaluator& E1) {
  Mutex lock;
  MatrixTask task;
  task.problem = &p;
  task.slot = E1.problem;
  task.solution = &S;
  task.lock = &lock;
  task.time = t;
  MasterMatrix& M = *p.master;
  task.ordered = cell_pattern::mark_ranges(M, *p.mesh, p.service_team);
  const int ranges = cell_ranges(p.service_team, p.mesh->ncells);
  const int width = p.group_variables.length;
  if (ranges > 1) task.cell_scales.assign(static_cast<size_t>(p.mesh->ncells) * static_cast<size_t>(width), 0.0);
  try {
    ServiceThreadVector::run_shared(p.service_team, Coupling::matrixthread, &task, p.mesh->ncells, "matrixthread",
                                    cells_per_thread, ranges);
    p.tick();
    M.add_kept_loads(p.service_team);
    // The equation scales in cell order, and within a cell in the set's order, as one thread
    // adds them (a cell without an estimate for a variable adds +0, which changes no sum).
    DVector& scales = coupling_lookups::bige(p);
    const double* s = task.cell_scales.data();
    if (!task.cell_scales.empty())
      for (int c = 1; c <= p.mesh->ncells; ++c)
        for (int l = 1; l <= width; ++l, ++s) {
          const int v = p.group_variables[l];
          if (v >= 1 && v <= scales.length) scales[v] += *s;
        }
  } catch (const RTException& error) {
    M.ordered_loads.discard();
    const Tree* failed = p.failed_tree;
    if (failed && error.category() != RTCategory::stop_parse) Parse_Error(failed, p.failed_text(error.message()));
    throw;
  }
}

// On a fresh mapping the interior rows are laid out from the cells first, so that the cell
// loop only adds into stored entries; true when it was done (compact must follow the loop).
bool lay_out_pattern(PDEData& p, MasterMatrix& M) {
  if (!cell_pattern::enabled() || !cell_pattern::rows_empty(M)) return false;
  std::vector<int> fields;
  for (int j = 1; j <= p.group_variables.length; ++j)
    if (!is_global(p, p.group_variables[j])) fields.push_back(p.group_variables[j]);
  return cell_pattern::lay_out(M, *p.mesh, fields.data(), static_cast<int>(fields.size()), p.service_team);
}

// The cell loop, with the pattern laid out before it and compacted after it (also when the
// loop fails, so that no laid-out entry outlives the assembly).
void load_cells(PDEData& p, SolutionSet& S, double t, Evaluator& E1, MasterMatrix& M, ThreadRecord* record,
                uint32_t start) {
  if (!lay_out_pattern(p, M)) {
    run_cells(p, S, t, E1);
    return;
  }
  timing_line(p, record, "Build_Matrix: Pattern %d ms\n", start);
  try {
    run_cells(p, S, t, E1);
  } catch (...) {
    cell_pattern::compact(M, p.service_team);
    throw;
  }
  timing_line(p, record, "Build_Matrix: Cells %d ms\n", start);
  cell_pattern::compact(M, p.service_team);
}

// sqrt(sum / cells) per variable of the set, negative when more of its diagonal blocks were
// non-positive than positive (a tie stays positive).
void finish_scales(PDEData& p) {
  const int cells = p.mesh->ncells;
  const NVector& vars = p.group_variables;
  for (int j = 1; j <= vars.length; ++j) {
    const int v = vars[j];
    if (v < 1 || v > coupling_lookups::bige(p).length) continue;
    coupling_lookups::bige(p)[v] = cells > 0 ? std::sqrt(coupling_lookups::bige(p)[v] / cells) : 0;
    if (p.nege[v] > p.pose[v]) coupling_lookups::bige(p)[v] = -coupling_lookups::bige(p)[v];
  }
}

// The terms after the cell loop, each only when its condition holds.
void boundary_passes(PDEData& p, Evaluator& E1, Evaluator& E2) {
  const BCTabulation& t = Residual::tables(p);
  if (p.point_equation_count > 0) Coupling::point_matrix(p, E1);
  if (p.global_count > 0) Coupling::global_global(p, E1);
  if (t.nbcsides.length > 0) Coupling::sideNBC_matrix(p, E1, E2);
  if (t.vbcsides.length > 0) Coupling::sideVBC_matrix(p, E1);
  if (t.nbclegs.length > 0) Coupling::legNBC_matrix(p, E1);
  if (t.vbclegs.length > 0) Coupling::legVBC_matrix(p, E1);
  if (t.pointbcnodes.length > 0) Coupling::pointBC_matrix(p, E1, E2);
  if (t.pbcsides.length > 0) Coupling::periodicBC_matrix(p);
  if (p.MOVING) Coupling::clear_rigid_coefs(p);
  if (p.has_contact) Coupling::link_noncontacts(p);
}

void scale(PDEData& p, MasterMatrix& M) {
  static const DVector none;
  const VariableRanges* r = p.ranges.get();
  const bool by_range = p.settings.SCALERANGE != 0;
  const DVector& U = r ? (by_range ? r->field_scales : r->field_means) : none;
  const DVector& V = r ? (by_range ? r->global_scales : r->global_means) : none;
  M.scale_factors(U, V, coupling_lookups::bige(p), p.settings.SCALING);
  p.progress.start("Scale Matrix", 10);
  M.apply_scaling(p.service_team);
  p.progress.start("", 100);
}

void dump(PDEData& p, MasterMatrix& M, ThreadRecord* record) {
  if (!p.getdbflag("COUPLING") && p.settings.print_matrix == 0 && !p.getdbflag("MATRIX15")) return;
  FILE* f = record ? record->debug_file : nullptr;
  if (!f) return;
  fprintf(f, "Final Matrix %d Elements %d Zeroes\n", M.Tmx.entries(), M.zeros_scaled());
  char title[64];
  snprintf(title, sizeof title, "SCALED JACOBIAN cycle=%d", p.cycle);
  M.print_matrix(f, title, "**");
}

}  // namespace

void Coupling::build_matrix(PDEData& p, SolutionSet& S, double t) { build_matrix(p, S, t, StepHooks{}); }

void Coupling::build_matrix(PDEData& p, SolutionSet& S, double t, const StepHooks& hooks) {
  TRACE_ROUTINE("Coupling::build_matrix");
  const uint32_t start = GlobalData::clock_ms();
  if (!p.master || !p.mesh) Exec_Error("Coupling::build_matrix: the master matrix is not mapped");
  MasterMatrix& M = *p.master;
  const int index = trace_record->index;
  // The evaluators are borrowed outside the recovery point: a signal's jump skips the
  // destructors of everything inside it.
  BorrowedEvaluator E1(index, *p.mesh, &S, t);
  BorrowedEvaluator E2(index, *p.mesh, &S, t);
  platform::guarded(trace_name, [&] {
    M.show_condition_request = static_cast<uint8_t>(p.getdbflag("MXCOND") != 0);
    M.show_modes_request = static_cast<uint8_t>(p.getdbflag("MXMODES") != 0);
    if (p.fits) {
      const std::vector<int> items(p.equation_fits.begin(), p.equation_fits.end());
      Fit::validate_fits(p, items, *E1, true);
    }
    Measure::get_range(p, S);
    M.reset_values(p.service_team);
    M.keep_boundary = p.settings.FULLBMATRIX;
    M.labelled_dumps = p.settings.MATRIXLABELS;
    p.progress.start("Build Matrix", p.mesh->ncells);
    p.status_times(p.elapsed_row.load(), 0);
    Residual::equation_signs(p, *E1);
    if (hooks.replay) {
      hooks.replay(M);
    } else {
      const int n = std::max(coupling_lookups::total_count(p) + p.constraint_count, coupling_lookups::bige(p).length);
      clear_sized(coupling_lookups::bige(p), n, 0.0);
      clear_sized(p.pose, n, 0);
      clear_sized(p.nege, n, 0);
      timing_line(p, trace_record, "Build_Matrix: Start Threads %d ms\n", start);
      p.failed_tree = p.failed_context = nullptr;
      p.failed_message.clear();
      p.progress_mask = progress_mask(p.mesh->ncells);
      load_cells(p, S, t, *E1, M, trace_record, start);
      timing_line(p, trace_record, "Build_Matrix: End Threads %d ms\n", start);
      finish_scales(p);
      if (hooks.scales) hooks.scales(coupling_lookups::bige(p));
      boundary_passes(p, *E1, *E2);
      timing_line(p, trace_record, "Build_Matrix: End BC's %d ms\n", start);
      if (hooks.kept) hooks.kept(M);
    }
    M.reduce(selected_flag(p, "SYMMETRIZE", false), p.service_team);
    timing_line(p, trace_record, "Build_Matrix: Reduce %d ms\n", start);
    scale(p, M);
    dump(p, M, trace_record);
    p.status_times(p.elapsed_row.load(), 0);
    timing_line(p, trace_record, "Exit Build_Matrix %d ms\n", start);
    p.check_table_error();
    if (trace_record->debug_file) fflush(trace_record->debug_file);
  });
}

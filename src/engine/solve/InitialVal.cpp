// Initial values: the global values, the projection of every field variable's starting value
// (solve/InitialProjection), the time-dependent start's refinement and the second pass.
#include "solve/InitialVal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "solve/BCTabulation.h"
#include "solve/CGSolve.h"
#include "solve/InitialProjection.h"
#include "solve/Residual.h"
#include "solve/StageTiming.h"
#include "symbolic/Formulas.h"

namespace {

using initial_projection::Projection;
using initial_projection::starting_value;
using initial_projection::variable_tree;

// Validates the FIT items the initial values and the boundary values use.
void validate_items(PDEData& p, Evaluator& E) {
  for (const NVector* list : {&p.initial_fits, &p.bc_fits}) {
    const std::vector<int> items(list->begin(), list->end());
    if (!items.empty() && p.fits) Fit::validate_fits(p, items, E, false);
  }
}

using initial_projection::project;

// The value tree of the value condition that fixes v at coefficient a, for region r: the
// condition's analysed value for that region, else its value as written.
const Tree* tabulated_value(PDEData& p, int v, int a, int r) {
  if (!p.bc_tables || !p.formulas) return nullptr;
  const NVector2& cofvbc = p.bc_tables->cofvbc;
  if (v < 1 || v > cofvbc.length || a < 1 || a > cofvbc[v].length) return nullptr;
  const int b = cofvbc[v][a];
  if (b < 1 || b > p.formulas->bcs.count) return nullptr;
  const BCEntry& entry = p.formulas->bcs.entry(b);
  for (int i = 1; i <= entry.regions.length; ++i)
    if (entry.regions[i] == r && i <= entry.forms1.length && entry.forms1[i]) return entry.forms1[i];
  return entry.value;
}

InitialVal::BoundaryValues tabulated_boundary_values() {
  InitialVal::BoundaryValues b;
  b.tabulate = [](PDEData& p) { Residual::tabulate_bcs(p, true); };
  b.value_tree = tabulated_value;
  b.release = [](PDEData& p) {
    if (p.bc_tables) p.bc_tables->cofvbc.Release(true);
  };
  return b;
}

// The initial regrid's error of each live cell: per ordinary variable the difference of the
// cell integrals of the squared initial value and of the squared projection, normalised by
// the variable's scale; the mesh's cell errors take the combined value. Returns the RMS of
// the normalised differences over the field variables.
double initial_errors(PDEData& p, Evaluator& E, const Formulas& f) {
  CompMesh& mesh = *p.mesh;
  const int nf = p.variable_count, cells = mesh.ncells;
  std::vector<std::vector<double>> err(nf + 1, std::vector<double>(cells + 1, 0.0));
  std::vector<double> pnorm(nf + 1, 0.0), qnorm(nf + 1, 0.0);
  SolutionSet& u = *p.current_solution;
  for (int c = 1; c <= cells; ++c) {
    if (!mesh.cell_live(c)) continue;
    CellElement& cell = *E.cell;
    mesh.load_element(cell, c);
    cell.gather_set(u.nodal, p.vcofnum);
    E.volume_weights();
    for (int v = 1; v <= nf; ++v) {
      const VariableRecord& record = p.variables[v];
      if (record.moved_coordinate != 0 || !p.activity(v, cell.region)) continue;
      const Tree* tree = variable_tree(f.analysed_initial_values, f.initial_values, v, cell.region);
      double integral = 0, F = 0, H = 0;
      if (tree) E.square_integrate(integral, F, tree);
      for (int i = 1; i <= E.vq_count; ++i) {
        BasisPoint& q = E.quadloc[0][i];
        const double value = q.value(cell.cslices[v]);
        H += q.weight * value * value;
      }
      const double I = record.threshold * record.threshold * cell.curved_area;
      err[v][c] = F - H;
      qnorm[v] += std::max(I, F) * std::max(I, F);
      pnorm[v] += (F - H) * (F - H);
    }
    if (c % 100 == 0) p.test_interrupt(-1);
  }
  double sum = 0;
  for (int v = 1; v <= nf; ++v) {
    const double w = std::max(pnorm[v], qnorm[v]);
    if (w != 0) sum += pnorm[v] / w;
    qnorm[v] = std::sqrt(w / cells);
    pnorm[v] = std::sqrt(pnorm[v] / cells);
  }
  if (mesh.measure.length < cells) mesh.measure.resize(cells, 0);
  for (int c = 1; c <= cells; ++c) {
    double e = 0;
    for (int v = 1; v <= nf; ++v)
      if (qnorm[v] > 0) e += (err[v][c] / qnorm[v]) * (err[v][c] / qnorm[v]);
    mesh.measure[c] = mesh.cell_live(c) ? std::sqrt(e) : 0;
  }
  return std::sqrt(sum / nf);
}

// Refines the mesh of a time-dependent problem where the projection misses the initial
// values (at most INITGRIDLIMIT times, below CELL_LIMIT and ten times the cells at entry);
// true when the projection is to be made again on the refined mesh.
bool initial_regrid(PDEData& p, Evaluator& E, const Formulas& f, int pass, int entry_cells) {
  const SelectorSettings& s = p.settings;
  const int limit = s.INITGRIDLIMIT;
  const int cells = p.mesh->ncells;
  if (!p.time_dependent || !p.working_regrid || pass > limit || p.variable_count == 0 ||
      cells >= s.CELL_LIMIT || cells >= 10 * entry_cells || p.stop_code.load() != 0) {
    p.test_interrupt(-1);
    return false;
  }
  const double rms = initial_errors(p, E, f);
  int refined = 0;
  if (rms > p.xerrlim) {
    refined = p.mesh->refine(s.CELL_LIMIT, false, p.xerrlim, p.xerrlim);
    if (refined > 0) {
      CGSolve::ss_status(p);
      Fit::invalidate_fits(p, 1, false);
    }
  }
  p.test_interrupt(-1);
  // Every refinement is followed by a projection on the new mesh (the split cells would
  // otherwise keep interpolated values); the pass limit counts the refinements.
  return refined >= 1 && p.stop_code.load() <= 102;
}

Formulas& formulas_of(PDEData& p) {
  if (!p.formulas) uncle("Initial values without the analysed equations");
  return *p.formulas;
}

}  // namespace

InitialVal::BoundaryValues& InitialVal::boundary_values() {
  static BoundaryValues b = tabulated_boundary_values();
  return b;
}

void InitialVal::init_ss(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("InitialVal::init_ss");
  Formulas& f = formulas_of(p);
  SolutionSet& u = *p.current_solution;
  const int nf = p.variable_count;
  for (int g = 1; g <= p.global_count; ++g) {
    const Tree* tree = variable_tree(f.analysed_initial_values, f.initial_values, nf + g, 1);
    if (u.global_values.length < g) u.global_values.resize(p.global_count, 0);
    u.global_values[g] = starting_value(p, E, tree, nf + g);
  }
  if (nf == 0) return;
  if (!p.mesh) uncle("Initial values without a mesh");
  bool movers = false;
  for (int v = 1; v <= nf; ++v) movers = movers || p.variables[v].moved_coordinate != 0;
  Projection how{&f.analysed_initial_values, &f.initial_values, true, std::vector<uint8_t>(nf + 1, 1)};
  const int entry_cells = p.mesh->ncells;
  for (int pass = 1;; ++pass) {
    p.bc_tabulated = 0;
    boundary_values().tabulate(p);
    validate_items(p, E);
    const bool depends = project(p, E, how, u.nodal);
    // A time-dependent start refines until the projection resolves the initial values.
    if (initial_regrid(p, E, f, pass, entry_cells)) {
      p.bc_tabulated = p.active_mapped = 0;
      continue;
    }
    // A second pass evaluates values that refer to variables with the first pass's values.
    if (pass > 1 || !(movers || depends)) break;
  }
}

void InitialVal::init_dt(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("InitialVal::init_dt");
  Formulas& f = formulas_of(p);
  SolutionSet& u = *p.current_solution;
  const int nf = p.variable_count;
  for (int g = 1; g <= p.global_count; ++g) {
    if (nf + g > p.variables.count() || !p.variables[nf + g].has_initial_rate) continue;
    const Tree* tree = variable_tree(f.analysed_initial_rates, f.initial_rates, nf + g, 1);
    if (u.global_rates.length < p.global_count) u.global_rates.resize(p.global_count, 0);
    u.global_rates[g] = tree ? E.eval_root(tree) : 0;
  }
  if (nf == 0 || !p.mesh) return;
  Projection how{&f.analysed_initial_rates, &f.initial_rates, false, std::vector<uint8_t>(nf + 1, 0)};
  for (int v = 1; v <= nf; ++v) how.wanted[v] = p.variables[v].has_initial_rate;
  if (u.nodal_rates.length < nf) u.nodal_rates.Resize(nf, nf);
  project(p, E, how, u.nodal_rates);
}

void InitialVal::initial_val(PDEData& p, double t) {
  TRACE_ROUTINE("InitialVal::initial_val");
  if (!p.current_solution) uncle("Initial values without a current solution");
  const StageTiming timing(p, "Initial Values");
  struct Scope {
    Evaluator* e;
    ~Scope() { Evaluator::release_evaluator(e); }
  } scope{p.mesh ? Evaluator::get_mesh_evaluator(*p.mesh, p.current_solution, -1, t) : Evaluator::get_evaluator(-1)};
  Evaluator& E = *scope.e;
  if (!p.mesh) E.set_solution(p.current_solution, t);
  // A time run continued from a RESTART file takes the file's values, time and step.
  const Transfer* restart = p.time_dependent && p.transfer_values && p.transfer_values->restart ? p.transfer_values : nullptr;
  if (restart && p.stage <= 1) {
    importvars(p, E, *restart);
    E.time = p.current_time;
  } else if (p.stage <= 1 || p.STAGEGRID || p.stage_time || p.settings.REINITIALIZE) {
    p.current_time = t;
    E.time = t;
    if (p.settings.MODES > 0) {
      init_eigen(p, E);
    } else {
      init_ss(p, E);
      if (p.time_dependent) init_dt(p, E);
      boundary_values().release(p);
      if (p.time_dependent && p.settings.SMOOTHINIT) smoothinit(p, E);
    }
  }
  if (p.fits && p.fits->count() > 0) {
    std::vector<int> items;
    for (int i = 1; i <= p.fits->count(); ++i) items.push_back(i);
    Fit::invalidate_fits(p, 3, false);
    Fit::validate_fits(p, items, E, false);
  }
}

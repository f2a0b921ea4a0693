// Initial values: each live cell fits its own coefficients of every field variable to the
// initial-value expressions at its coefficients' reference positions; a coefficient shared by
// several cells takes the mean of their fits.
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
#include "problem/NotBuilt.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/CGSolve.h"
#include "solve/Residual.h"
#include "solve/StageTiming.h"
#include "symbolic/Formulas.h"

namespace {

// Entity mask of every kind of coefficient, and the highest order level.
constexpr int all_entities = 0xff;
constexpr int cubic_level = 3;

// The analysed tree of variable v in region r, else the tree as written; null when none.
const Tree* variable_tree(const treeVECTOR2& analysed, const treeVECTOR& written, int v, int r) {
  if (v >= 1 && v <= analysed.length) {
    const treeVECTOR& row = analysed[v];
    if (r >= 1 && r <= row.length && row[r]) return row[r];
    if (row.length >= 1 && row[1]) return row[1];
  }
  return v >= 1 && v <= written.length ? written[v] : nullptr;
}

// Whether the tree refers to any variable of the set.
bool refers_to(const Tree* tree, const NVector& variables) {
  return tree && Tree::find_var(const_cast<Tree*>(tree), variables) != nullptr;
}

// Whether the tree is a number leaf, whose value needs neither a position nor an evaluation.
bool number_leaf(const Tree* tree) {
  return !tree || tree->op == treeop::realval || tree->op == treeop::realzero;
}
double leaf_value(const Tree* tree) { return tree && tree->op == treeop::realval ? tree->val : 0; }

// The value of a starting tree, which must be a number: a value that is not (an overflow, an
// undefined operation) would spread through every later result, so the run stops at the
// value's place in the script, or with the variable named when the tree has no place.
double starting_value(PDEData& p, Evaluator& E, const Tree* tree, int v) {
  if (!tree) return 0;
  const double value = number_leaf(tree) ? leaf_value(tree) : E.eval_root(tree);
  if (std::isfinite(value)) return value;
  char text[256];
  snprintf(text, sizeof text, InitialVal::not_a_number_text,
           v >= 1 && v <= p.variables.count() ? p.variables[v].name.c_str() : "a variable");
  if (tree->where.file) Parse_Error(tree, text);
  throw RTException(text, stop_exec);
}

// Validates the FIT items the initial values and the boundary values use.
void validate_items(PDEData& p, Evaluator& E) {
  for (const NVector* list : {&p.initial_fits, &p.bc_fits}) {
    const std::vector<int> items(list->begin(), list->end());
    if (!items.empty() && p.fits) Fit::validate_fits(p, items, E, false);
  }
}

// Which trees a projection takes, and where it puts the result.
struct Projection {
  const treeVECTOR2* analysed;
  const treeVECTOR* written;
  bool initial;  // initial values: boundary values override, coordinate movers take positions
  std::vector<uint8_t> wanted;  // [v]: the variable is projected (others get zeros)
};

// One cell-by-cell projection into out[v] (coefficients reached by no cell keep their values).
// Returns whether some evaluated tree refers to a variable.
bool project(PDEData& p, Evaluator& E, const Projection& how, DVector2& out) {
  CompMesh& mesh = *p.mesh;
  const int nf = p.variable_count, n = mesh.meshdof;
  InitialVal::BoundaryValues& bv = InitialVal::boundary_values();
  NVector all;
  for (int v = 1; v <= p.variable_count + p.global_count; ++v) all.push(v);
  bool depends = false;
  DVector2 ctemp;
  ctemp.Resize(nf, nf);
  std::vector<std::vector<uint16_t>> ntemp(nf + 1, std::vector<uint16_t>(n + 1, 0));
  for (int v = 1; v <= nf; ++v) ctemp[v].resize(n, 0), ctemp[v].fill(0.0);
  LVector select;
  DVector2 ucell;
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    CellElement& cell = *E.cell;
    mesh.load_element(cell, c);
    E.point = &cell.point;
    cell.center();
    cell.zero_slices(cell.cslices, nf);
    cell.cslices_source = nullptr;
    mesh.select_coefficients(select, all_entities, cubic_level);
    cell.zero_slices(ucell, nf);
    // A number needs no position: the coefficient's point is placed only for a value that is
    // evaluated there, and a cell whose values are all zero fits to zero without a fit.
    bool nonzero = false;
    for (int j = 1; j <= select.length; ++j) {
      const int k = select[j], a = cell.ecofix[k];
      bool placed = false;
      auto place = [&] {
        if (!placed) cell.point.set_reference(mesh.coefficient_descriptor(k, c, nullptr));
        placed = true;
      };
      for (int v = 1; v <= nf; ++v) {
        if (!how.wanted[v]) continue;
        const VariableRecord& record = p.variables[v];
        if (how.initial && record.moved_coordinate >= 1 && record.moved_coordinate <= 3) {
          place();
          const DPoint3& q = cell.point.point;
          ucell[v][k] = record.moved_coordinate == 1 ? q.x : record.moved_coordinate == 2 ? q.y : q.z;
          nonzero = nonzero || ucell[v][k] != 0;
          continue;
        }
        const Tree* tree = how.initial && bv.value_tree ? bv.value_tree(p, v, a, cell.region) : nullptr;
        if (!tree) tree = variable_tree(*how.analysed, *how.written, v, cell.region);
        if (!number_leaf(tree)) {
          place();
          depends = depends || refers_to(tree, all);
        }
        ucell[v][k] = how.initial ? starting_value(p, E, tree, v) : number_leaf(tree) ? leaf_value(tree) : E.eval_root(tree);
        nonzero = nonzero || ucell[v][k] != 0;
      }
    }
    if (nonzero) cell.fit_slices(ucell, select);
    const BasisDescriptor* basis = cell.sbasis;
    for (int j = 1; j <= select.length; ++j) {
      const int k = select[j], a = cell.ecofix[k];
      if (a < 1 || a > n) continue;
      const int level = basis && basis->entries ? (basis->entries[k - 1] >> 8) & 3 : 1;
      for (int v = 1; v <= nf; ++v) {
        // A function of a higher order than the variable's basis carries nothing of it.
        const int order = p.variables[v].basis_order > 0 ? p.variables[v].basis_order : mesh.order;
        if (order < level) ctemp[v][a] = 0;
        else ctemp[v][a] += how.wanted[v] ? cell.cslices[v][k] : 0;
        ++ntemp[v][a];
      }
    }
  }
  for (int v = 1; v <= nf; ++v) {
    if (out[v].length < n) out[v].resize(n, 0);
    for (int a = 1; a <= n; ++a)
      if (ntemp[v][a] != 0) out[v][a] = ctemp[v][a] / ntemp[v][a];
  }
  return depends;
}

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
  if (p.stage <= 1 || p.STAGEGRID || p.stage_time || p.settings.REINITIALIZE) {
    p.current_time = t;
    E.time = t;
    // The eigenvalue start comes with the eigenvalue solver.
    if (p.settings.MODES > 0) NotBuilt::stop("The eigenvalue start (init_eigen)");
    init_ss(p, E);
    if (p.time_dependent) init_dt(p, E);
    boundary_values().release(p);
  }
  if (p.fits && p.fits->count() > 0) {
    std::vector<int> items;
    for (int i = 1; i <= p.fits->count(); ++i) items.push_back(i);
    Fit::invalidate_fits(p, 3, false);
    Fit::validate_fits(p, items, E, false);
  }
}

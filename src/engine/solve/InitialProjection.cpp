// The projection of starting values, cell by cell: one cell's fit, their sum in cell order, and
// the team pass that fits a block of cells on the workers before the sum takes them in order.
#include "solve/InitialProjection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "eval/Basis.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/InitialVal.h"

namespace initial_projection {

namespace {

// Entity mask of every kind of coefficient, and the highest order level.
constexpr int all_entities = 0xff;
constexpr int cubic_level = 3;

// Whether the tree refers to any variable of the set.
bool refers_to(const Tree* tree, const NVector& variables) {
  return tree && Tree::find_var(const_cast<Tree*>(tree), variables) != nullptr;
}

// Whether the tree is a number leaf, whose value needs neither a position nor an evaluation.
bool number_leaf(const Tree* tree) {
  return !tree || tree->op == treeop::realval || tree->op == treeop::realzero;
}
double leaf_value(const Tree* tree) { return tree && tree->op == treeop::realval ? tree->val : 0; }

// One cell's fit as the sum reads it: per fitted coefficient its number, its order level and
// the fitted value of every variable (nf values a coefficient).
struct CellFit {
  int count = 0;
  std::vector<int> number, level;
  std::vector<double> values;
};

// What one thread needs to fit cells: its evaluator's element, the selected coefficients and
// the values at them.
struct FitScratch {
  LVector select;
  DVector2 ucell;
  // The last tree looked at and whether it refers to a variable: the cells of a region read
  // the same trees, and the search walks the whole tree.
  const Tree* known = nullptr;
  bool known_refers = false;
};

// The variables a tree may refer to (fields and globals).
NVector every_variable(const PDEData& p) {
  NVector all;
  for (int v = 1; v <= p.variable_count + p.global_count; ++v) all.push(v);
  return all;
}

// A starting value that is not a number on a worker: the serial projection raises it.
struct NotANumber {};

// Fits live cell c with evaluator E into fit; true when some evaluated tree refers to a
// variable of all. A starting value that is not a number raises its error (raise), or
// NotANumber without a word to the logs.
bool fit_cell(PDEData& p, Evaluator& E, const Projection& how, const NVector& all, int c, FitScratch& s, CellFit& fit,
              bool raise) {
  CompMesh& mesh = *p.mesh;
  const int nf = p.variable_count;
  InitialVal::BoundaryValues& bv = InitialVal::boundary_values();
  bool depends = false;
  CellElement& cell = *E.cell;
  mesh.load_element(cell, c);
  E.point = &cell.point;
  cell.center();
  cell.zero_slices(cell.cslices, nf);
  cell.cslices_source = nullptr;
  mesh.select_coefficients(s.select, all_entities, cubic_level);
  cell.zero_slices(s.ucell, nf);
  // A number needs no position: the coefficient's point is placed only for a value that is
  // evaluated there, and a cell whose values are all zero fits to zero without a fit. The
  // point is the fit's own node of the function (the one its rows are taken at, in the
  // cell's orientation): a value taken at the node of a reversed side would move an odd
  // side function's point from 1/3 to 2/3 of the side, and a linear field would pick up
  // cubic coefficients.
  bool nonzero = false;
  const int kind = cell.sbasis ? cell.sbasis->id : 0;
  for (int j = 1; j <= s.select.length; ++j) {
    const int k = s.select[j], a = cell.ecofix[k];
    bool placed = false;
    auto place = [&] {
      if (!placed) {
        const double* node = Basis::node(kind, k);
        cell.point.set_reference(node ? node : mesh.coefficient_descriptor(k, c, nullptr));
      }
      placed = true;
    };
    for (int v = 1; v <= nf; ++v) {
      if (!how.wanted[v]) continue;
      const VariableRecord& record = p.variables[v];
      double& value = s.ucell[v][k];
      if (how.initial && record.moved_coordinate >= 1 && record.moved_coordinate <= 3) {
        place();
        const DPoint3& q = cell.point.point;
        value = record.moved_coordinate == 1 ? q.x : record.moved_coordinate == 2 ? q.y : q.z;
      } else {
        const Tree* tree = how.initial && bv.value_tree ? bv.value_tree(p, v, a, cell.region) : nullptr;
        if (!tree) tree = variable_tree(*how.analysed, *how.written, v, cell.region);
        if (!number_leaf(tree)) {
          place();
          if (tree != s.known) {
            s.known = tree;
            s.known_refers = refers_to(tree, all);
          }
          depends = depends || s.known_refers;
        }
        if (!how.initial)
          value = number_leaf(tree) ? leaf_value(tree) : E.eval_root(tree);
        else if (raise)
          value = starting_value(p, E, tree, v);
        else if (!std::isfinite(value = number_leaf(tree) ? leaf_value(tree) : E.eval_root(tree)))
          throw NotANumber{};
      }
      nonzero = nonzero || value != 0;
    }
  }
  if (nonzero) cell.fit_slices(s.ucell, s.select);
  const BasisDescriptor* basis = cell.sbasis;
  const size_t count = static_cast<size_t>(s.select.length);
  fit.count = s.select.length;
  fit.number.resize(count);
  fit.level.resize(count);
  fit.values.resize(count * static_cast<size_t>(nf));
  for (int j = 1; j <= s.select.length; ++j) {
    const int k = s.select[j];
    const size_t at = static_cast<size_t>(j - 1);
    fit.number[at] = cell.ecofix[k];
    fit.level[at] = basis && basis->entries ? (basis->entries[k - 1] >> 8) & 3 : 1;
    for (int v = 1; v <= nf; ++v)
      fit.values[at * static_cast<size_t>(nf) + static_cast<size_t>(v - 1)] = how.wanted[v] ? cell.cslices[v][k] : 0;
  }
  return depends;
}

// The sum over the cells' fits and the count of fits of each coefficient.
struct Sums {
  DVector2 value;
  std::vector<std::vector<uint16_t>> count;
};

// Adds one cell's fit to the sums.
void add_fit(const PDEData& p, const CellFit& fit, Sums& sums) {
  const int nf = p.variable_count, n = p.mesh->meshdof;
  for (int j = 0; j < fit.count; ++j) {
    const int a = fit.number[static_cast<size_t>(j)];
    if (a < 1 || a > n) continue;
    const int level = fit.level[static_cast<size_t>(j)];
    for (int v = 1; v <= nf; ++v) {
      // A function of a higher order than the variable's basis carries nothing of it.
      const int order = p.variables[v].basis_order > 0 ? p.variables[v].basis_order : p.mesh->order;
      if (order < level)
        sums.value[v][a] = 0;
      else
        sums.value[v][a] += fit.values[static_cast<size_t>(j) * static_cast<size_t>(nf) + static_cast<size_t>(v - 1)];
      ++sums.count[static_cast<size_t>(v)][static_cast<size_t>(a)];
    }
  }
}

// A team pass over cells first .. first + fits.size() - 1: every live cell's fit into its slot.
struct BlockPass {
  PDEData* p = nullptr;
  const Projection* how = nullptr;
  const NVector* all = nullptr;
  double time = 0;
  int first = 0;
  std::vector<CellFit>* fits = nullptr;
  std::vector<std::unique_ptr<FitScratch>>* scratch = nullptr;  // by chunk
  std::atomic<bool> depends{false};
  std::atomic<bool> failed{false};
};

void block_pass(void* data, int first, int last, int chunk, ThreadIndex index) {
  BlockPass& k = *static_cast<BlockPass*>(data);
  try {
    std::unique_ptr<FitScratch>& slot = (*k.scratch)[static_cast<size_t>(chunk)];
    if (!slot) slot = std::make_unique<FitScratch>();
    struct Lease {
      Evaluator* e;
      ~Lease() { Evaluator::release_evaluator(e); }
    } lease{Evaluator::get_mesh_evaluator(*k.p->mesh, k.p->current_solution, index, k.time)};
    Evaluator& E = *lease.e;
    E.time = k.time;
    bool depends = false;
    for (int i = first; i <= last && !k.failed.load(std::memory_order_relaxed); ++i) {
      const int c = k.first + i - 1;
      CellFit& fit = (*k.fits)[static_cast<size_t>(i - 1)];
      fit.count = 0;
      if (!k.p->mesh->cell_live(c)) continue;
      depends = fit_cell(*k.p, E, *k.how, *k.all, c, *slot, fit, false) || depends;
    }
    if (depends) k.depends.store(true);
  } catch (...) {
    // The serial projection runs again and raises the failure at its own place.
    k.failed.store(true);
  }
}

// The team projection into sums; false when a cell failed (the sums are then incomplete).
bool project_on_team(PDEData& p, Evaluator& E, const Projection& how, const NVector& all, Sums& sums, bool& depends) {
  CompMesh& mesh = *p.mesh;
  ServiceThreadVector* team = p.service_team;
  const int cells = mesh.ncells;
  std::vector<CellFit> fits(static_cast<size_t>(std::min(cells, cells_per_block)));
  std::vector<std::unique_ptr<FitScratch>> scratch(static_cast<size_t>(team->count()) + 2);
  for (int first = 1; first <= cells; first += cells_per_block) {
    const int count = std::min(cells_per_block, cells - first + 1);
    BlockPass k;
    k.p = &p;
    k.how = &how;
    k.all = &all;
    k.time = E.time;
    k.first = first;
    k.fits = &fits;
    k.scratch = &scratch;
    try {
      ServiceThreadVector::run_shared(team, block_pass, &k, count, "initial_projection", cells_per_worker);
    } catch (...) {
      return false;
    }
    if (k.failed.load()) return false;
    depends = depends || k.depends.load();
    for (int i = 0; i < count; ++i)
      if (fits[static_cast<size_t>(i)].count > 0) add_fit(p, fits[static_cast<size_t>(i)], sums);
  }
  return true;
}

// Sums zeroed for every variable and coefficient.
void clear_sums(const PDEData& p, Sums& sums) {
  const int nf = p.variable_count, n = p.mesh->meshdof;
  sums.value.Resize(nf, nf);
  for (int v = 1; v <= nf; ++v) sums.value[v].resize(n, 0), sums.value[v].fill(0.0);
  sums.count.assign(static_cast<size_t>(nf) + 1, std::vector<uint16_t>(static_cast<size_t>(n) + 1, 0));
}

}  // namespace

const Tree* variable_tree(const treeVECTOR2& analysed, const treeVECTOR& written, int v, int r) {
  if (v >= 1 && v <= analysed.length) {
    const treeVECTOR& row = analysed[v];
    if (r >= 1 && r <= row.length && row[r]) return row[r];
    if (row.length >= 1 && row[1]) return row[1];
  }
  return v >= 1 && v <= written.length ? written[v] : nullptr;
}

double starting_value(PDEData& p, Evaluator& E, const Tree* tree, int v) {
  if (!tree) return 0;
  // An overflow or an undefined operation would spread through every later result.
  const double value = number_leaf(tree) ? leaf_value(tree) : E.eval_root(tree);
  if (std::isfinite(value)) return value;
  char text[256];
  snprintf(text, sizeof text, InitialVal::not_a_number_text,
           v >= 1 && v <= p.variables.count() ? p.variables[v].name.c_str() : "a variable");
  if (tree->where.file) Parse_Error(tree, text);
  throw RTException(text, stop_exec);
}

bool project(PDEData& p, Evaluator& E, const Projection& how, DVector2& out) {
  CompMesh& mesh = *p.mesh;
  const int nf = p.variable_count, n = mesh.meshdof;
  const NVector all = every_variable(p);
  bool depends = false;
  Sums sums;
  clear_sums(p, sums);
  ServiceThreadVector* team = p.service_team;
  const bool teamed = team && team->count() > 1 && mesh.ncells >= 2 * cells_per_worker;
  if (!teamed || !project_on_team(p, E, how, all, sums, depends)) {
    if (teamed) {
      clear_sums(p, sums);
      depends = false;
    }
    FitScratch scratch;
    CellFit fit;
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c)) continue;
      depends = fit_cell(p, E, how, all, c, scratch, fit, true) || depends;
      add_fit(p, fit, sums);
    }
  }
  for (int v = 1; v <= nf; ++v) {
    if (out[v].length < n) out[v].resize(n, 0);
    const std::vector<uint16_t>& count = sums.count[static_cast<size_t>(v)];
    for (int a = 1; a <= n; ++a)
      if (count[static_cast<size_t>(a)] != 0) out[v][a] = sums.value[v][a] / count[static_cast<size_t>(a)];
  }
  return depends;
}

}  // namespace initial_projection

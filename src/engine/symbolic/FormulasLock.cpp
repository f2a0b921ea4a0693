// Parameter locking: before the equations are analysed every definition is expanded once per
// compartment into a self-contained, simplified and classified tree, and ARRAY and MATRIX
// parameters get their element trees (or values). The evaluator also locks an array or
// matrix on its first use, possibly from another thread: those calls are serialised.
#include <cstdio>
#include <mutex>
#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

namespace {
const char* const array_element_missing = "Array %s Element %d Has No Definition.";
const char* const array_item_missing = "Array %s Element [%d] Has No Definition.";
const char* const matrix_element_missing = "Matrix %s Element [%d,%d] Has No Definition.";
const char* const cross_linked = "Cross-Linked trees";
const char* const not_constant = "expression is not constant";

// The parameter's name is an argument of the fixed format, never a format itself.
[[noreturn]] void missing(const Tree* at, const char* format, const char* name, int i,
                          int j = 0) {
  // The 40 spare characters cover two printed ints of at most 11 characters each and the
  // terminator. Formats with a single index ignore j.
  std::string text(std::string(format).size() + std::string(name).size() + 40, '\0');
  const int n = std::snprintf(text.data(), text.size(), format, name, i, j);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  Parse_Error(at, text.c_str());
}

// Restores the record's thread index, the context's owner and compartment however the
// locking ends.
struct Borrowed {
  Formulas& f;
  ThreadIndex thread, owner;
  int compartment;
  explicit Borrowed(Formulas& formulas)
      : f(formulas), thread(formulas.thread), owner(formulas.modifier->owner),
        compartment(formulas.modifier->compartment) {
    // Record and context get the same index, that of the calling thread, which may differ from the
    // one that set them up.
    f.thread = current_thread_index(-1);
    f.modifier->owner = f.thread;
  }
  ~Borrowed() {
    f.thread = thread;
    f.modifier->owner = owner;
    f.modifier->compartment = compartment;
  }
};
}  // namespace

// Returns a new tree owned by the caller and leaves the input alone; null gives null. The result
// depends on modifier->compartment, which the caller sets first. expand_functions is still 0 on
// return.
Tree* Formulas::expand_param(int, const Tree* tree) {
  if (!tree) return nullptr;
  Modifier& m = *modifier;
  HeldTree t(Tree::copy_tree(tree));
  t.t = Simplifier::simplify(m, t.t);
  m.expand_functions = 0;
  t.t = m.copy_params(t.release());
  t.t = Simplifier::simplify(m, t.t);
  t.t = m.expand_vecops(t.t);
  t.t = Simplifier::simplify(m, Differentiator::differ_tree(m, t.release()));
  Classifier::classify_value(m, t.t, Tree::Scalar);
  m.check_vectors(t.t);
  Classifier::classify_rhs(m, t.t);
  return t.release();
}

// The dependencies are marked whether or not the tree is constant, because make_constant then
// replaces it by a number that no longer shows which parameters it came from.
bool Formulas::if_constant(Tree*& tree, double& value) {
  const bool constant = modifier->constant_value(tree, value);
  params.mark_dependencies(tree, params.used);
  return constant;
}

void Formulas::lock_params() {
  TRACE_ROUTINE("Formulas::lock_params");
  Modifier& m = *modifier;
  m.init(problem, 0, 0);
  const int regions = problem ? problem->region_count : 0;
  // The order list is used only when its length matches the parameter count; with 5 parameters and
  // a list of 3, they are taken by number, 1 to 5.
  const bool ordered = params.order.length == params.count;
  for (int k = 1; k <= params.count; ++k) {
    const int p = ordered ? params.order[k] : k;
    ParamDef* entry = params.entry(p);
    if (!entry) continue;
    const int kind = entry->symbol ? entry->symbol->kind : ParameterId;
    if (kind == ArrayNameId) {
      lock_array_param(*entry);
    } else if (kind == MatrixNameId) {
      lock_matrix_param(*entry);
    } else if (kind != FunctionParameterId && entry->global) {
      m.compartment = 0;
      // Slot 0 holds the form for the whole problem; regional forms go to slots 1 to regions.
      params.store_locked(p, 0, expand_param(p, entry->global));
      if (!entry->regional) continue;
      // Every region of the domain (regions carrying a layer word are the domain's to add).
      for (int r = 1; r <= regions; ++r) {
        m.compartment = r;
        // A brick of a layered 3D domain reads the definitions of its base region in its
        // own layer; elsewhere a region is its own base and there are no layers.
        int base = r, layer = 0;
        const Domain* d = problem->domain;
        // Region 5 over base region 2 in layer 3 reads definition (2, 3), yet its tree is expanded
        // with compartment 5 and stored under 5.
        if (d && d->dimension == 3 && d->regions && r <= d->regions->count) {
          base = (*d->regions)[r].base_region;
          layer = (*d->regions)[r].layer;
        }
        Tree* e = expand_param(p, params.get_definition(p, base, layer));
        Classifier::classify_value(m, e, Tree::Scalar);
        params.store_locked(p, r, e);
      }
      m.compartment = 0;
    }
  }
}

// The source is entry.elements, but row may be that same vector, in which case set replaces the
// source by its expansion. The cross-link test comes before set because a node shared by two trees
// would have two owners.
void Formulas::lock_element(ParamDef& entry, treeVECTOR& row, int k) {
  Tree* element = entry.elements[k];
  if (!element) missing(entry.symbol ? entry.symbol->tree : nullptr, array_element_missing,
                        entry.name(), k);
  Tree* e = expand_param(entry.number, element);
  if (modifier->crosslinked(element, e)) {
    Free_Tree(&e);
    Parse_Error(element, cross_linked);
  }
  row.set(k, e);
}

void Formulas::make_constant(Tree*& element) {
  double value = 0;
  if (!if_constant(element, value)) Parse_Error(element, not_constant);
  Tree::make_constant(element, value);
}

void Formulas::lock_array_param(ParamDef& entry) {
  TRACE_ROUTINE("Formulas::lock_array_param");
  // First uses from several evaluating threads share the context and the element vectors.
  std::lock_guard<std::recursive_mutex> serial(lock_mutex);
  // Declared after the lock, so it is destroyed first and puts the shared state back while the
  // mutex is still held.
  Borrowed borrowed(*this);
  Modifier& m = *modifier;
  const int R = problem ? problem->region_count : 0;
  const Tree* definition = entry.symbol ? entry.symbol->tree : nullptr;
  const int n = entry.elements.length;
  if (entry.individual && entry.regional) {
    if (entry.elements_by_region.length < R) entry.elements_by_region.resize(R);
    // Starts after the regions already done: with 2 locked and R = 4, only 3 and 4 are expanded,
    // and a repeated call does nothing. The count is raised after the loop, so an error midway
    // leaves these regions to be done again.
    for (int r = entry.locked_regions + 1; r <= R; ++r) {
      m.compartment = r;
      entry.elements_by_region[r].create(n);
      for (int k = 1; k <= n; ++k) lock_element(entry, entry.elements_by_region[r], k);
    }
    entry.locked_regions = R;
  } else if (entry.individual) {
    // This branch overwrites entry.elements with the expanded trees, so the flag must stop a
    // second run from expanding them again.
    if (entry.locked) return;
    m.compartment = 0;
    for (int k = 1; k <= n; ++k) {
      lock_element(entry, entry.elements, k);
      if (entry.constant_elements) make_constant(entry.elements[k]);
    }
    entry.locked = 1;
  } else if (entry.regional) {
    if (entry.elements_by_region.length < R) entry.elements_by_region.resize(R);
    for (int r = entry.locked_regions + 1; r <= R; ++r) {
      m.compartment = r;
      treeVECTOR& row = entry.elements_by_region[r];
      // Here the elements come from a single definition, expanded anew for each region, rather
      // than from entry.elements.
      m.expand_array(row, definition);
      expand_items(entry, row);
    }
    entry.locked_regions = R;
  } else {
    if (entry.locked) return;
    m.compartment = 0;
    m.expand_array(entry.elements, definition);
    expand_items(entry, entry.elements);
    // A constant array expression ends as numbers, each element evaluated once.
    if (definition && Classifier::classify_rhs(m, const_cast<Tree*>(definition)) == Constex)
      for (int k = 1; k <= entry.elements.length; ++k) make_constant(entry.elements[k]);
    entry.locked = 1;
  }
}

void Formulas::expand_items(ParamDef& entry, treeVECTOR& row) {
  for (int k = 1; k <= row.length; ++k) {
    if (!row[k])
      missing(entry.symbol ? entry.symbol->tree : nullptr, array_item_missing, entry.name(), k);
    // expand_param works from a copy, so row[k] stays valid until set replaces it.
    row.set(k, expand_param(entry.number, row[k]));
  }
}

void Formulas::expand_rows(ParamDef& entry, treeVECTOR2& rows, bool constant) {
  for (int i = 1; i <= rows.length; ++i)
    for (int j = 1; j <= rows[i].length; ++j) {
      if (!rows[i][j])
        missing(entry.symbol ? entry.symbol->tree : nullptr, matrix_element_missing,
                entry.name(), i, j);
      rows[i].set(j, expand_param(entry.number, rows[i][j]));
      // Comes after the expansion, so that the value is computed from a tree whose parameters are
      // already resolved.
      if (constant) make_constant(rows[i][j]);
    }
}

void Formulas::lock_matrix_param(ParamDef& entry) {
  TRACE_ROUTINE("Formulas::lock_matrix_param");
  std::lock_guard<std::recursive_mutex> serial(lock_mutex);
  Borrowed borrowed(*this);
  Modifier& m = *modifier;
  const int R = problem ? problem->region_count : 0;
  const Tree* definition = entry.symbol ? entry.symbol->tree : nullptr;
  if (entry.regional) {
    if (entry.matrix_by_region.length < R) entry.matrix_by_region.resize(R);
    for (int r = entry.locked_regions + 1; r <= R; ++r) {
      m.compartment = r;
      treeVECTOR2& rows = entry.matrix_by_region[r];
      // Individual elements are copied for each region, so entry.matrix keeps its unexpanded trees
      // as the source for the next one.
      if (entry.individual)
        rows.copy(entry.matrix);
      else
        m.expand_matrix(rows, definition);
      expand_rows(entry, rows, entry.individual && entry.constant_elements);
    }
    entry.locked_regions = R;
    return;
  }
  if (entry.locked) return;
  m.compartment = 0;
  bool constant = entry.individual && entry.constant_elements;
  // For individual elements the constant_elements flag decides whether they become numbers; for a
  // matrix expression its own classification does, and a null definition counts as not constant.
  if (!entry.individual) {
    m.expand_matrix(entry.matrix, definition);
    constant = definition &&
               Classifier::classify_rhs(m, const_cast<Tree*>(definition)) == Constex;
  }
  expand_rows(entry, entry.matrix, constant);
  entry.locked = 1;
}

// Item validation, invalidation, dependency closure and the time-integral check.
#include "eval/Fit.h"

#include <algorithm>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "eval/NotBuiltOperators.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {
// Brings stale items up to date and decides which ones are stale. validate_fits picks the listed
// items that need work and hands each to validate_fit, which first calls validate_fits back for
// the item's dependencies and then dispatches on the operator. The shared state is each item's
// valid mark: invalidate_fits clears it after a change, and a finished computation sets it again.
// collect_dependencies and check_time_integrals only walk lists of item numbers and compute
// nothing.
constexpr const char* illegal_fit_text = "Illegal FIT operator";
constexpr const char* time_integral_text =
    "Implicit dependences of variables\nin TIME_INTEGRALs are illegal.\nUse a GLOBAL VARIABLE.";
constexpr const char* finder_tag = "validate_fits";

// Item computations that belong to later work stop the run instead of leaving a stale value.
[[noreturn]] void not_built(const FitItem& item) { NotBuiltOperators::stop(item.op); }

// Regions count from 1. With two operand trees, region 2 gets its own tree if that entry is set,
// while region 0 or 3 falls back to the item's default tree.
Tree* region_tree(const FitItem& item, int region) {
  if (region >= 1 && region <= item.operand.length && item.operand[region]) return item.operand[region];
  return item.tree;
}
}  // namespace

void Fit::validate_fits(PDEData& p, const std::vector<int>& items, Evaluator& ev, bool progress) {
  TRACE_ROUTINE("Fit::validate_fits");
  if (items.empty() || !p.fits) return;
  (void)progress;  // the console shows no progress; the poll point runs per item either way
  for (int number : items) {
    FitItem* item = p.fits->item(number);
    if (!item) continue;
    if (!item->valid && !item->function_argument) {
      if (p.mesh) p.mesh->finder.build_finder(*p.mesh, finder_tag);
      validate_fit(*item, p, ev);
    }
    p.tick();
  }
}

void Fit::validate_fit(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::validate_fit");
  // Set before the dispatch because lump finds its mesh through the owner.
  item.owner = &p;
  // Dependencies come first so that the item's trees read current values. Only a reference to
  // itself is dropped, so the lists must not form a longer loop: the valid mark is set too late to
  // end the recursion.
  if (item.item_dependencies.length > 0) {
    std::vector<int> others;
    for (int k = 1; k <= item.item_dependencies.length; ++k)
      if (item.item_dependencies[k] != item.item_number) others.push_back(item.item_dependencies[k]);
    validate_fits(p, others, ev, false);
  }
  switch (item.op) {
    // These return with the valid mark untouched, so a stale one is met again on the next pass.
    case resolfun: case bxposop: case byposop: case bzposop: return;  // evaluated elsewhere
    case timeint: case Frontop: item.valid = 1; return;
    case volint: volume_integral(item, p, ev); item.valid = 1; return;
    case bdryint: case Edgedistop:
      if (p.dimension != 1) not_built(item);
      volume_integral(item, p, ev);
      item.valid = 1;
      return;
    case jelem:
      if (p.mesh) item.basis_mark = p.mesh->basis ? p.mesh->basis->id : 0;
      // Nothing is computed here: the item counts as valid only if its stored field has one entry
      // per mesh node, otherwise it stays stale.
      item.valid = p.mesh && item.values->field_result.length == p.mesh->nnodes ? 1 : 0;
      return;
    case fitfun: case SAVE: case LUMP: case errorval: field_item(item, p, ev); return;
    case globalmin: case globalmax: case timemin: case timemax: case surfint: case valop:
      not_built(item);
    default: Exec_Error(illegal_fit_text);
  }
}

void Fit::volume_integral(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::volume_integral");
  item.value = 0;
  const int nv = p.var_global_count;
  if (item.values->partial_values.length != nv) item.values->partial_values.Resize(nv, 0);
  for (int j = 1; j <= nv; ++j) {
    item.values->partial_values[j].resize(1, 0);
    item.values->partial_values[j][1] = 0;
  }
  item.values->second_partials.fill(0.0);
  CompMesh* m = p.mesh;
  if (!m) return;
  ev.set_mesh(*m);
  for (int c = 1, done = 0; c <= m->ncells; ++c) {
    if (!m->cell_live(c)) continue;
    m->load_element(*ev.cell, c);
    const int region = ev.cell->region;
    if (!item.region_set.test(region)) continue;
    ev.volume_weights();
    item.value += ev.vol_integrate(region_tree(item, region), true);
    if (region >= 1 && region <= item.fitjterms.length) {
      // A global variable's derivative is taken once for the whole problem (row 0) unless
      // a region's own form asked for it.
      const treeVECTOR& d = item.fitjterms[region];
      // With two variables and one global variable, only j = 3 can fall back to this row; a
      // missing tree for j = 1 or 2 adds nothing.
      const treeVECTOR& whole = item.fitjterms[0];
      for (int j = 1; j <= nv; ++j) {
        const Tree* t = j <= d.length ? d[j] : nullptr;
        if (!t && j > p.variable_count && j <= whole.length) t = whole[j];
        if (t && t->op != realzero) item.values->partial_values[j][1] += ev.vol_integrate(t, true);
      }
    }
    if (region >= 1 && region <= item.fitdterms.length) {
      const treeVECTOR& f = item.fitdterms[region];
      if (item.values->second_partials.length < f.length) item.values->second_partials.resize(f.length, 0);
      for (int k = 1; k <= f.length; ++k)
        if (f[k]) item.values->second_partials[k] += ev.vol_integrate(f[k], true);
    }
    // Counts integrated cells only, so skipped ones do not bring the interrupt poll closer.
    if (++done % 256 == 0) p.test_interrupt(ev.thread);
  }
}

void Fit::invalidate_fits(PDEData& p, int level, bool selective) {
  if (!p.fits) return;
  for (int k = 1; k <= p.fits->count(); ++k) {
    FitItem& item = *p.fits->item(k);
    // With level 2, an item of level 1 keeps its value unless it is time-dependent. Passing this
    // test is not enough in selective mode, where a time-dependent item also needs a changed
    // variable.
    if (item.level < level && !item.time_dependent) continue;
    if (!selective) {
      item.valid = 0;
      continue;
    }
    for (int i = 1; i <= item.variable_dependencies.length; ++i)
      if (std::find(p.changed_variables.begin(), p.changed_variables.end(), item.variable_dependencies[i]) !=
          p.changed_variables.end()) {
        item.valid = 0;
        break;
      }
  }
}

void Fit::collect_dependencies(const PDEData& p, std::vector<int>& items) {
  if (!p.fits) return;
  // The index loop is needed because push_back can move the storage and the added numbers must be
  // visited too. Starting from {3}, where 3 depends on 5 and 5 on 3 and 7, the list ends as {3, 5,
  // 7}; the duplicate test is what ends the loop.
  for (size_t i = 0; i < items.size(); ++i) {
    const FitItem* item = p.fits->item(items[i]);
    if (!item) continue;
    for (int k = 1; k <= item->item_dependencies.length; ++k) {
      const int d = item->item_dependencies[k];
      if (d != 0 && std::find(items.begin(), items.end(), d) == items.end()) items.push_back(d);
    }
  }
}

// Looks at the listed numbers only, so indirect time integrals are found only if
// collect_dependencies has extended the list first.
void Fit::check_time_integrals(const PDEData& p, const std::vector<int>& items) {
  if (!p.fits) return;
  for (int number : items) {
    const FitItem* item = p.fits->item(number);
    if (item && item->op == timeint) {
      if (item->tree) Parse_Error(item->tree, time_integral_text);
      Parse_Error(item->location, time_integral_text);
    }
  }
}

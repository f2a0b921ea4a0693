// Item validation, invalidation, dependency closure and the time-integral check.
#include "eval/Fit.h"

#include <algorithm>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "eval/FitSums.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {
constexpr const char* illegal_fit_text = "Illegal FIT operator";
constexpr const char* time_integral_text =
    "Implicit dependences of variables\nin TIME_INTEGRALs are illegal.\nUse a GLOBAL VARIABLE.";
constexpr const char* finder_tag = "validate_fits";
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
  item.owner = &p;
  if (item.item_dependencies.length > 0) {
    std::vector<int> others;
    for (int k = 1; k <= item.item_dependencies.length; ++k)
      if (item.item_dependencies[k] != item.item_number) others.push_back(item.item_dependencies[k]);
    validate_fits(p, others, ev, false);
  }
  switch (item.op) {
    case resolfun: case bxposop: case byposop: case bzposop: return;  // evaluated elsewhere
    case timeint: case Frontop: item.valid = 1; return;
    case volint: volume_integral(item, p, ev); item.valid = 1; return;
    case bdryint: case Edgedistop:
      if (p.dimension == 2) boundary_integral(item, p, ev, item.op == Edgedistop);
      else if (p.dimension == 3) leg_integral(item, p, ev);
      else volume_integral(item, p, ev);
      item.valid = 1;
      return;
    case surfint: surface_integral(item, p, ev); item.valid = 1; return;
    case globalmin: case globalmax: case timemin: case timemax:
      update_extremum(item, p, ev);
      item.valid = 1;
      return;
    case valop: item.value = evalat(item, p, ev); item.valid = 1; return;
    case jelem:
      if (p.mesh) item.basis_mark = p.mesh->basis ? p.mesh->basis->id : 0;
      item.valid = p.mesh && item.values->field_result.length == p.mesh->nnodes ? 1 : 0;
      return;
    case fitfun: case SAVE: case LUMP: case errorval: field_item(item, p, ev); return;
    default: Exec_Error(illegal_fit_text);
  }
}

void Fit::volume_integral(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::volume_integral");
  if (p.mesh) ev.set_mesh(*p.mesh);
  FitSums::over_cells(item, p, ev, [&](Evaluator& E, int c, FitSums::Part& part) {
    p.mesh->load_element(*E.cell, c);
    E.volume_weights();
    FitSums::add(part, item, p, E.cell->region, 1.0, [&](const Tree* t) { return E.vol_integrate(t, true); });
  });
}

void Fit::invalidate_fits(PDEData& p, int level, bool selective) {
  if (!p.fits) return;
  for (int k = 1; k <= p.fits->count(); ++k) {
    FitItem& item = *p.fits->item(k);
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
  for (size_t i = 0; i < items.size(); ++i) {
    const FitItem* item = p.fits->item(items[i]);
    if (!item) continue;
    for (int k = 1; k <= item->item_dependencies.length; ++k) {
      const int d = item->item_dependencies[k];
      if (d != 0 && std::find(items.begin(), items.end(), d) == items.end()) items.push_back(d);
    }
  }
}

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

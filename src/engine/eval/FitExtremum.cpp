// Extremum and time items: the global minimum or maximum over the coefficient nodes of the
// selected cells with its place, the running time minimum or maximum with its time, and the
// trapezoid sums of the time integrals advanced once per accepted step.
#include <vector>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/FitSums.h"
#include "expr/Tree.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"

using namespace treeop;

// Keeps the values that are searched for or accumulated instead of integrated over cells. A time
// extremum compares one new value with the stored one, so the stored value must be meaningful
// beforehand, and a tie keeps the earlier time. A global extremum starts afresh on each call and
// visits the basis nodes of every live cell in the item's regions. Time integrals carry their
// running sum and last integrand in the item from step to step.
void Fit::update_extremum(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::update_extremum");
  if (item.op == timemin || item.op == timemax) {
    const double v = ev.eval_root(FitSums::region_tree(item, ev.region()));
    if (item.op == timemin ? v < item.value : v > item.value) {
      item.value = v;
      item.extremum_time = ev.time;
    }
    return;
  }
  const bool minimum = item.op == globalmin;
  // If no node qualifies, this start value is stored as the result, with the origin as its place.
  double best = minimum ? 1e300 : -1e300;
  DPoint3 place{0, 0, 0};
  CompMesh* m = p.mesh;
  const BasisDescriptor* basis = m ? m->basis : nullptr;
  if (m && basis && basis->points) {
    ev.set_mesh(*m);
    const int n = basis->Ndof;
    for (int c = 1, done = 0; c <= m->ncells; ++c) {
      if (!m->cell_live(c) || !item.region_set.test(m->cellreg[c])) continue;
      m->load_element(*ev.cell, c);
      ev.point = &ev.cell->point;
      const Tree* tree = FitSums::region_tree(item, ev.cell->region);
      for (int i = 1; i <= n; ++i) {
        // Each node takes five entries and nodes count from 1, so node 1 starts at offset 5.
        ev.point->set_reference(basis->points + 5 * i);
        // The optional second tree is a filter: nodes where it evaluates to 0 are left out.
        if (item.second && ev.eval_root(item.second) == 0) continue;
        const double v = ev.eval_root(tree);
        if (minimum ? v < best : v > best) {
          best = v;
          place = ev.point->point;
        }
      }
      if (++done % 256 == 0) p.test_interrupt(ev.thread);
    }
  }
  item.value = best;
  item.place[0] = place.x;
  item.place[1] = place.y;
  item.place[2] = place.z;
}

void Fit::update_time_integrals(PDEData& p, const std::vector<int>& items, Evaluator& ev, double t0, double t1) {
  TRACE_ROUTINE("Fit::update_time_integrals");
  if (!p.fits) return;
  for (int number : items) {
    FitItem* item = p.fits->item(number);
    if (!item) continue;
    item->owner = &p;
    if (item->op == timeint) {
      if (item->item_dependencies.length > 0) {
        std::vector<int> others;
        for (int k = 1; k <= item->item_dependencies.length; ++k)
          if (item->item_dependencies[k] != item->item_number) others.push_back(item->item_dependencies[k]);
        validate_fits(p, others, ev, false);
      }
      ev.cell->cell = 0;
      const double v = ev.eval_root(FitSums::region_tree(*item, ev.region()));
      // Trapezoid rule with place[0] as the integrand at t0: a previous 2, a new 4 and a step from
      // 1 to 1.5 add 0.5 * 6 * 0.5 = 1.5. Repeating a step would count it twice, and validate_fit
      // never recomputes this sum.
      item->value += 0.5 * (item->place[0] + v) * (t1 - t0);
      item->place[0] = v;
      item->place[1] = t1;
      item->valid = 1;
    } else if (item->op == timemin || item->op == timemax) {
      validate_fit(*item, p, ev);
    }
  }
}

// The leaves that read an item's field: FIT and SAVE node fields and Jacobian item fields
// through the basis, LUMP cell means.
#include <cstdio>

#include "base/ThreadTable.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorStore.h"
#include "expr/Tree.h"
#include "mesh/BasisDescriptor.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"

using namespace treeop;

void Evaluator::invalid_fit(const Tree* node, int k) {
  char text[64];
  snprintf(text, sizeof text, "Invalid FIT Reference(%d).", k);
  report(node, text);
}

double Evaluator::fit_leaf(const Tree* node) {
  PDEData* p = pde();
  const int k = node->index;
  FitItem* item = p && p->fits ? p->fits->item(k) : nullptr;
  if (!item) invalid_fit(node, k);
  DVector& field = item->values->field_result;
  if (node->op == LUMP) {
    if (!item->valid) invalid_fit(node, k);
    if (node->dc1 != 0) return 0;
    return cell->cell >= 1 && cell->cell <= field.length ? field[cell->cell] : 0;
  }
  // A field made for another basis (or a mesh it no longer fits) is not read.
  const bool readable = item->valid && cell->sbasis && item->basis_mark == cell->sbasis->id &&
                        field.length > 0;
  if (!readable) {
    ThreadRecord* record = find_thread_record(thread);
    if (record && record->log_file)
      fprintf(record->log_file, "FITFUN/SAVEFUN #%d CELL %d FITVALID=%d\n", k, cell->cell, item->valid);
    invalid_fit(node, k);
  }
  cell->coef_slice(store->slice_work, field);
  return point->derivative_value(node->dc1, node->dc2, node->dc3, store->slice_work);
}

// Data-table values at the current point (or at a given point), indexed table entries, and
// the texts chosen by string expressions.
#include <array>
#include <cmath>

#include "base/BString.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableCursor.h"
#include "symbolic/Formulas.h"

using namespace treeop;

namespace {

const Table* table_of(const PDEData* p, const Tree* node) {
  return p && p->formulas ? p->formulas->params.table(node->index) : nullptr;
}

}  // namespace

double Evaluator::eval_table(const Tree* node, const DPoint3* at) {
  TRACE_ROUTINE("Evaluator::eval_table");
  PDEData* p = pde();
  const Table* t = table_of(p, node);
  if (!t) report(node, Table::illegal_reference_text);
  std::array<double, 3> c{0, 0, 0};
  if (at) {
    c = {at->x, at->y, at->z};
  } else {
    for (size_t a = 0; a < 3; ++a) {
      const int key = static_cast<uint16_t>(t->args[a]);
      if (key != 0) c[a] = coord_key(key);
    }
  }
  if (t->spline != 0 && t->spline_dimension == 3) report(node, Table::no_3d_spline_text);
  TableCursor cursor;
  TableRange range;
  const double value = t->lookup(c, node->dc1, node->dc2, cursor, range);
  // Out-of-range lookups take the table's extrapolated value; the event is kept for the
  // report at the end of the step.
  if (range.flags != 0 && p->settings.CHECK_TABLES)
    p->set_table_error(range.flags, c[0], c[1], c[2], t, context ? context : node);
  return value;
}

double Evaluator::table_entry(const Tree* node) {
  TRACE_ROUTINE("Evaluator::table_entry");
  const Table* t = table_of(pde(), node);
  if (!t || t->spline != 0) report(node, Table::illegal_reference_text);
  // Each index is checked before the next is read: a 1D table reads only the first.
  auto index = [&](const Tree* child) {
    const double x = eval(child);
    if (std::isnan(x)) report(node, Table::illegal_index_text);
    return checked_int(node, x);
  };
  const int d = t->entry_dimension;
  const int i = index(node->left);
  const int j = d >= 2 ? index(node->right) : 0;
  const int k = d >= 3 ? index(node->extra) : 0;
  double value = 0;
  if (const char* error = t->entry(i, j, k, value)) report(node, error);
  return value;
}

const BString* Evaluator::stringeval(const Tree* node) {
  if (!node) return nullptr;
  switch (node->op) {
    case treestring: return node->refname;
    case ifthen: {
      const double c = eval(node->extra);
      return stringeval(c != 0 ? node->left : node->right);  // NaN chooses THEN
    }
    default: illegal_op(node);
  }
}

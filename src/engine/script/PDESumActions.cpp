// SUM(name, from, to, expression). The header declares the index in a scope of its own and
// makes the Sum node with the bounds as its first two children; the body, read with the
// index in scope, becomes the third child and the scope closes with it.
#include "script/PDESumActions.h"

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "script/PDEItemValues.h"
#include "script/PDEParserData.h"
#include "text/SymTable.h"
#include "text/symtab.h"

namespace {

using PDEParserActions::Routine;

constexpr const char already_defined_text[] = "Name has already been defined";

// SUM ( name , from , to ,   (the index name is new; the bounds stay trees, so they may
// depend on the point, as in SUM(i, 1, n, ...) with n a definition).
void sum_header(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  ParseValue& name = d.values[base + 2];
  IDRecord* r = name.record;
  if (!r || r->kind != Nullid) Parse_Error(name.location, already_defined_text);
  d.scopes->nest()->insert(r);
  d.adopt(r);
  const int number = ++d.sum_count;
  r->kind = SumVariableId;
  r->index = static_cast<int32_t>(number);
  name.record = nullptr;
  Tree* sum = Tree::make(static_cast<int>(treeop::sumop), head.location);
  sum->index = number;
  sum->refname = d.keep_text(r->name);
  sum->left = PDEItemValues::take(d.values[base + 3]);
  sum->right = PDEItemValues::take(d.values[base + 4]);
  head.tree = sum;
  d.problem->sum_names.push(r->name);
}

// <sum.header> expression ): the body is the Sum node's third child; the index's scope
// ends here.
void sum_body(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  head.tree->extra = PDEItemValues::take(d.values[base + 1]);
  d.close_scope();
}

constexpr std::pair<int, Routine> table[] = {
    {468, &sum_header},
    {450, &sum_body},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDESumActions::routines() { return table; }

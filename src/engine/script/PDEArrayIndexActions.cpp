// name[i] and name[i, j] in expressions become indexer nodes over the named array, matrix or
// variable array, or entries of a one- or two-dimensional table, with the index expressions
// as children (evaluated where the node is); SIZEOF(name) is the element count of an array,
// the row count of a matrix.
#include "script/PDEArrayIndexActions.h"

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "script/PDEItemValues.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

using PDEParserActions::Routine;

constexpr const char not_array_text[] = "Name is not an ARRAY";
constexpr const char not_matrix_text[] = "Name is not a MATRIX";
constexpr const char illegal_argument_text[] = "Illegal Argument";
constexpr const char whole_row_text[] =
    "A whole row or column of a MATRIX cannot be used in an expression";
constexpr const char index_count_text[] = "Wrong number of indices";
constexpr const char modified_table_text[] = "Modified TABLES cannot be indexed.";

// An indexer node over the name's record, spanning the name to the closing bracket.
Tree* indexer(int op, const IDRecord& r, const ParseValue& name, const ParseValue& close) {
  TextLoc where = name.location;
  where.set_end(close.location);
  Tree* node = Tree::make(op, where);
  node->index = r.index;
  node->refname = &r.name;
  return node;
}

// The table a name stands for: a definition whose global tree is a Table Value; null for
// any other name.
const Table* named_table(PDEParserData& d, const IDRecord* r) {
  if (!r || r->kind != ParameterId || r->index == 0) return nullptr;
  const Parameter& params = d.formulas().params;
  const Tree* value = params.get_definition(r->index, 0, 0);
  if (!value || value->op != treeop::tableval) return nullptr;
  return params.table(value->index);
}

// name [ s ] or name [ s , t ] of a table with that many dimensions: a Table Entry node of
// the table's number with the index trees as children; a table of another dimension count
// is refused at the closing bracket, a modified one at the opening bracket.
void table_entry(PDEParserData& d, int base, int count, const Table& table, const Tree& value) {
  ParseValue& a = d.values[base];
  const ParseValue& close = d.values[base + 2 + count];
  if (table.dimensions != count) Parse_Error(close.location, index_count_text);
  if (table.modifier != 0) Parse_Error(d.values[base + 1].location, modified_table_text);
  TextLoc where = a.location;
  where.set_end(close.location);
  Tree* node = Tree::make(static_cast<int>(treeop::tablentry), where);
  node->index = value.index;
  node->refname = &a.record->name;
  node->left = PDEItemValues::take(d.values[base + 2]);
  if (count == 2) node->right = PDEItemValues::take(d.values[base + 3]);
  node->nleaf = static_cast<uint8_t>(count);
  a.tree = node;
  a.real = 0;
}

// When the name stands for a table: its entry, true.
bool indexed_table(PDEParserData& d, int base, int count) {
  const IDRecord* r = d.values[base].record;
  const Table* table = named_table(d, r);
  if (!table) return false;
  table_entry(d, base, count, *table, *d.formulas().params.get_definition(r->index, 0, 0));
  return true;
}

// name [ s ]
void array_index(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  const IDRecord* r = a.record;
  const ParseValue& close = d.values[base + 3];
  if (indexed_table(d, base, 1)) return;
  int op = 0;
  if (r && r->kind == ArrayNameId) op = treeop::arrayix;
  else if (r && r->kind == VariableArrayId) op = treeop::varrayix;
  else if (r && r->kind == GlobalArrayId) op = treeop::garrayix;
  if (op == 0) Parse_Error(d.values[base + 1].location, not_array_text);
  Tree* node = indexer(op, *r, a, close);
  if (op != treeop::arrayix) node->kdat = r->size;
  node->left = PDEItemValues::take(d.values[base + 2]);
  a.tree = node;
  a.real = 0;
}

// name [ s , t ]
void matrix_index(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  const IDRecord* r = a.record;
  if (indexed_table(d, base, 2)) return;
  if (!r || r->kind != MatrixNameId) Parse_Error(d.values[base + 1].location, not_matrix_text);
  Tree* node = indexer(treeop::matrixix, *r, a, d.values[base + 4]);
  node->left = PDEItemValues::take(d.values[base + 2]);
  node->right = PDEItemValues::take(d.values[base + 3]);
  a.tree = node;
  a.real = 0;
}

// name [ * , s ] and name [ s , * ]: a whole column or row has no value an expression can
// use, so the forms are refused rather than leaving the expression without a tree.
void whole_row(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base + 1].location, whole_row_text);
}

// SIZEOF ( name )
void size_of(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 2];
  const IDRecord* r = name.record;
  if (!r || (r->kind != ArrayNameId && r->kind != MatrixNameId))
    Parse_Error(name.location, illegal_argument_text);
  int count = 0;
  if (r->index != 0)
    if (const ParamDef* entry = d.formulas().params.entry(r->index))
      count = r->kind == ArrayNameId ? entry->elements.length : entry->matrix.length;
  ParseValue& a = d.values[base];
  a.tree = Tree::make(d.values[base + 3].location, static_cast<double>(count));
  a.real = count;
}

constexpr std::pair<int, Routine> table[] = {
    {425, &array_index},
    {426, &matrix_index},
    {427, &whole_row},
    {428, &whole_row},
    {433, &size_of},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEArrayIndexActions::routines() { return table; }

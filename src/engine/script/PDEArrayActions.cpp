// name = ARRAY(list), ARRAY[n](list), MATRIX((row), (row), ...), MATRIX[r, c](rows): the
// name becomes an ArrayName or MatrixName whose parameter entry holds the element trees
// (classified; with CONST evaluated to numbers when read).
#include "script/PDEArrayActions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "script/PDEItemValues.h"
#include "script/PDEParserData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

namespace {

using PDEParserActions::Routine;

constexpr const char not_here_text[] = "This construct is not allowed here";
constexpr const char already_defined_text[] = "Name has already been defined";
constexpr const char array_length_format[] = "Incompatible ARRAY Length (%d : %d)";
constexpr const char row_length_format[] = "Incompatible Row Length (%d : %d)";
constexpr const char column_length_format[] = "Incompatible Column Length (%d : %d)";
constexpr const char size_text[] = "An ARRAY or MATRIX size must lie between 1 and 100000";
// Declared sizes beyond this are refused (they would fill memory with empty slots).
constexpr double max_size = 100000;

[[noreturn]] void length_error(const TextLoc& where, const char* format, int a, int b) {
  char text[96];
  snprintf(text, sizeof text, format, a, b);
  Parse_Error(where, text);
}

// name = [CONST] ARRAY / FUNC ARRAY / [CONST] MATRIX: a new parameter entry whose global
// definition is the undefined node; keyword is the item of the first keyword.
void declare(PDEParserData& d, int base, int keyword, int kind, bool constant) {
  ParseValue& name = d.values[base];
  if (d.region != 0) Parse_Error(d.values[keyword].location, not_here_text);
  IDRecord* r = name.record;
  if (!r || r->kind != Nullid) Parse_Error(name.location, already_defined_text);
  d.declare(r);
  Formulas& f = d.formulas();
  const int number = f.params.add(r);
  r->kind = kind;
  r->index = static_cast<int32_t>(number);
  r->size = 0;
  Tree* undef = Tree::make(static_cast<int>(treeop::undef), name.location);
  Free_Tree(&r->tree);
  r->tree = Tree::copy_tree(undef);
  f.params.define(number, 0, 0, undef);
  ParamDef& entry = *f.params.entry(number);
  entry.constant_elements = constant;
  entry.individual = 1;
  d.array_length = d.row_length = 0;
  name.integer = number;
}

template <bool Constant>
void array_declaration(PDEParserData& d, int base, int) {
  declare(d, base, base + 2, ArrayNameId, Constant);
}

template <bool Constant>
void matrix_declaration(PDEParserData& d, int base, int) {
  declare(d, base, base + 2, MatrixNameId, Constant);
}

// A declared size: a constant between 1 and max_size.
int declared_size(PDEParserData& d, ParseValue& item) {
  const double n = std::trunc(d.constize(PDEItemValues::take(item), item.location, false));
  if (!(n >= 1 && n <= max_size)) Parse_Error(item.location, size_text);
  return static_cast<int>(n);
}

ParamDef& entry_of(PDEParserData& d, const ParseValue& declaration) {
  return *d.formulas().params.entry(declaration.integer);
}

// ARRAY[n]: n empty slots.
void array_size(PDEParserData& d, int base, int) {
  const int n = declared_size(d, d.values[base + 2]);
  ParamDef& entry = entry_of(d, d.values[base]);
  entry.elements.release(true);
  entry.elements.create(n);
  d.array_length = n;
}

// MATRIX[r, c]: r rows of c empty slots.
void matrix_size(PDEParserData& d, int base, int) {
  const int rows = declared_size(d, d.values[base + 2]);
  const int columns = declared_size(d, d.values[base + 3]);
  ParamDef& entry = entry_of(d, d.values[base]);
  entry.matrix.release(true);
  entry.matrix.create(rows);
  for (int i = 1; i <= rows; ++i) entry.matrix[i].create(columns);
  d.values[base].record->size = static_cast<int32_t>(rows);
  d.array_length = rows;
  d.row_length = columns;
}

// Classifies an element (a constant entry's element becomes its number); returns its class.
int classify_element(PDEParserData& d, Tree*& element, bool constant, const TextLoc& where) {
  if (constant) {
    Tree* tree = element;
    element = nullptr;  // constize frees the tree, also when it raises
    const double value = d.constize(tree, where, false);
    element = Tree::make(where, value);
  }
  return Classifier::classify_value(*d.modifier, element, 0);
}

// The symbol's tree carries the largest class of the elements.
void record_class(IDRecord* r, int largest) {
  if (r && r->tree) r->tree->valclass = static_cast<decltype(r->tree->valclass)>(largest);
}

// <arraydecl or arraysize> ( list )
void literal_array(PDEParserData& d, int base, int) {
  ParseValue& declaration = d.values[base];
  ParseValue& list = d.values[base + 2];
  const int given = list.trees.length;
  if (d.array_length > 0 && d.array_length != given)
    length_error(list.location, array_length_format, d.array_length, given);
  ParamDef& entry = entry_of(d, declaration);
  entry.elements.release(true);
  entry.elements.create(given);
  int largest = 0;
  for (int k = 1; k <= given; ++k) {
    Tree* element = list.trees[k];
    list.trees[k] = nullptr;
    entry.elements[k] = element;  // owned by the entry from here on, even if classifying fails
    largest = std::max(largest, classify_element(d, entry.elements[k], entry.constant_elements,
                                                 list.location));
  }
  list.trees.length = 0;
  declaration.record->size = static_cast<int32_t>(given);
  record_class(declaration.record, largest);
}

// ( list ): the first row of a grid.
void first_row(PDEParserData& d, int base, int) {
  ParseValue& grid = d.values[base];
  ParseValue& list = d.values[base + 1];
  grid.tree_rows.push();
  grid.tree_rows[grid.tree_rows.length].take(list.trees);
  grid.location.set_end(d.values[base + 2].location);
}

// grid , ( list )
void next_row(PDEParserData& d, int base, int) {
  ParseValue& grid = d.values[base];
  ParseValue& list = d.values[base + 3];
  grid.tree_rows.push();
  grid.tree_rows[grid.tree_rows.length].take(list.trees);
}

// <matrixdecl or matrixsize> ( grid )
void literal_matrix(PDEParserData& d, int base, int) {
  ParseValue& declaration = d.values[base];
  ParseValue& grid = d.values[base + 2];
  treeVECTOR2& rows = grid.tree_rows;
  int expected = d.row_length;
  for (int i = 1; i <= rows.length; ++i) {
    if (expected > 0 && rows[i].length != expected)
      length_error(grid.location, row_length_format, expected, rows[i].length);
    if (expected == 0) expected = rows[i].length;
  }
  if (d.array_length > 0 && d.array_length != rows.length)
    length_error(grid.location, column_length_format, d.array_length, rows.length);
  ParamDef& entry = entry_of(d, declaration);
  entry.matrix.release(true);
  entry.matrix.take(rows);
  int largest = 0;
  for (int i = 1; i <= entry.matrix.length; ++i)
    for (int j = 1; j <= entry.matrix[i].length; ++j)
      largest = std::max(largest, classify_element(d, entry.matrix[i][j],
                                                   entry.constant_elements, grid.location));
  declaration.record->size = static_cast<int32_t>(entry.matrix.length);
  record_class(declaration.record, largest);
}

// ---- Element definitions: name[i] = e and name[i, j] = e.

constexpr const char array_identifier_text[] = "Invalid ARRAY Identifier";
constexpr const char array_index_text[] = "Invalid ARRAY Index";
constexpr const char matrix_identifier_text[] = "Invalid MATRIX Identifier";
constexpr const char matrix_index_text[] = "Invalid MATRIX Index";

// The truncated constant value of an index item (its tree consumed).
double index_value(PDEParserData& d, ParseValue& item) {
  return std::trunc(d.constize(PDEItemValues::take(item), item.location, false));
}

// Stores an element tree in its slot (a tree defined before is freed) and raises the
// symbol's class to the element's.
void store_element(PDEParserData& d, IDRecord* r, ParamDef& entry, Tree*& slot, ParseValue& e) {
  Free_Tree(&slot);
  slot = PDEItemValues::take(e);
  const int c = classify_element(d, slot, entry.constant_elements, e.location);
  if (r->tree && c > r->tree->valclass) record_class(r, c);
  entry.individual = 1;
}

// name [ i ] = e
void array_element(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  IDRecord* r = name.record;
  if (!r || r->kind != ArrayNameId || r->index == 0)
    Parse_Error(name.location, array_identifier_text);
  ParamDef& entry = *d.formulas().params.entry(r->index);
  ParseValue& at = d.values[base + 2];
  const double i = index_value(d, at);
  if (!(i >= 1 && i <= entry.elements.length)) Parse_Error(at.location, array_index_text);
  store_element(d, r, entry, entry.elements[static_cast<int>(i)], d.values[base + 5]);
}

// name [ i , j ] = e
void matrix_element(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  IDRecord* r = name.record;
  if (!r || r->kind != MatrixNameId || r->index == 0)
    Parse_Error(name.location, matrix_identifier_text);
  ParamDef& entry = *d.formulas().params.entry(r->index);
  const double i = index_value(d, d.values[base + 2]);
  const double j = index_value(d, d.values[base + 3]);
  if (!(i >= 1 && i <= entry.matrix.length)) Parse_Error(name.location, matrix_index_text);
  treeVECTOR& row = entry.matrix[static_cast<int>(i)];
  if (!(j >= 1 && j <= row.length)) Parse_Error(name.location, matrix_index_text);
  store_element(d, r, entry, row[static_cast<int>(j)], d.values[base + 6]);
}

// ---- Arrays and matrices by formula: name = ARRAY FOR x(values) : e and
// name = MATRIX FOR x(values) VERSUS y(values) : e. The range names live in a scope of the
// formula; each element is a copy of e with the range arguments replaced by values.

constexpr const char matrix_elements_format[] = "A MATRIX may hold at most %d elements";
// More elements than this would fill memory with copies of one formula.
constexpr int max_matrix_elements = 1000000;

// <arraydecl or matrixdecl> FOR / VERSUS / VS: the scope of the range names.
void open_ranges(PDEParserData& d, int, int) {
  d.scopes->nest();
  d.argument_count = 0;
  for (IDRecord*& r : d.function_argument_values) r = nullptr;
}

void copy_values(DVector& to, const DVector& from) {
  to.length = 0;
  for (int k = 1; k <= from.length; ++k) to.push(from[k]);
}

// <arrayversus> <coord.range>: the range's values go with the declaration.
void array_range(PDEParserData& d, int base, int) {
  copy_values(d.values[base].reals, d.values[base + 1].reals);
}

// <matrixversus> <coord.range> <versusfor> <coord.range>: rows by the first range, columns
// by the second.
void matrix_ranges(PDEParserData& d, int base, int) {
  ParseValue& declaration = d.values[base];
  copy_values(declaration.reals, d.values[base + 1].reals);
  copy_values(declaration.reals2, d.values[base + 3].reals);
  if (static_cast<double>(declaration.reals.length) * declaration.reals2.length >
      max_matrix_elements) {
    char text[80];
    snprintf(text, sizeof text, matrix_elements_format, max_matrix_elements);
    Parse_Error(d.values[base + 3].location, text);
  }
}

// The formula with the range names as the tabulation function's arguments (consumed); the
// range scope closes with the definition, also when the formula is refused.
struct RangeFormula {
  // Closes the range scope however the definition ends (constructed first, so also when
  // the expansion below raises).
  struct ScopeClose {
    PDEParserData& d;
    ~ScopeClose() {
      d.close_scope();
      d.argument_count = 0;
      for (IDRecord*& r : d.function_argument_values) r = nullptr;
    }
  };
  PDEParserData& d;
  ScopeClose close;
  ParseValue& declaration;  // the declaration's item, with the range values
  const TextLoc where;      // the formula's location
  Tree* tree = nullptr;
  // The definition <array or matrix range> : e at value-stack item base.
  RangeFormula(PDEParserData& data, int base)
      : d(data), close{data}, declaration(data.values[base]), where(data.values[base + 2].location) {
    d.formulas();
    Modifier& m = *d.modifier;
    m.compartment = 0;
    tree = m.intercept_params(PDEItemValues::take(d.values[base + 2]),
                              d.function_argument_values + 1, d.argument_count);
  }
  ParamDef& entry() const { return entry_of(d, declaration); }
  ~RangeFormula() { Free_Tree(&tree); }
  RangeFormula(const RangeFormula&) = delete;
  RangeFormula& operator=(const RangeFormula&) = delete;

  // A copy with argument 1 = a and argument 2 = b (b unused for arrays).
  Tree* element(double a, double b, const TextLoc& where) const {
    Tree* value1 = Tree::make(where, a);
    Tree* value2 = Tree::make(where, b);
    Tree* copy = nullptr;
    try {
      copy = d.modifier->arg_substitute(Tree::copy_tree(tree), value1, value2);
    } catch (...) {
      Free_Tree(&value1);
      Free_Tree(&value2);
      throw;
    }
    Free_Tree(&value1);
    Free_Tree(&value2);
    return copy;
  }
};

// <arrayrange> : e
void array_formula(PDEParserData& d, int base, int) {
  RangeFormula formula(d, base);
  const TextLoc& where = formula.where;
  ParamDef& entry = formula.entry();
  const DVector& xs = formula.declaration.reals;
  entry.elements.release(true);
  entry.elements.create(xs.length);
  int largest = 0;
  bool all_constant = true;
  for (int i = 1; i <= xs.length; ++i) {
    Tree*& element = entry.elements[i];
    element = formula.element(xs[i], 0, where);
    double value;
    const bool constant = element && d.if_constant(element, value);
    if (constant) {
      Free_Tree(&element);
      element = Tree::make(where, value);
    }
    all_constant = all_constant && constant;
    largest = std::max(largest, Classifier::classify_value(*d.modifier, element, 0));
  }
  entry.constant_elements = all_constant;
  formula.declaration.record->size = static_cast<int32_t>(xs.length);
  record_class(formula.declaration.record, largest);
}

// <matrixrange> : e
void matrix_formula(PDEParserData& d, int base, int) {
  RangeFormula formula(d, base);
  const TextLoc& where = formula.where;
  ParamDef& entry = formula.entry();
  const DVector& xs = formula.declaration.reals;
  const DVector& ys = formula.declaration.reals2;
  entry.matrix.release(true);
  entry.matrix.create(xs.length);
  int largest = 0;
  for (int i = 1; i <= xs.length; ++i) {
    entry.matrix[i].create(ys.length);
    for (int j = 1; j <= ys.length; ++j) {
      Tree*& element = entry.matrix[i][j];
      element = formula.element(xs[i], ys[j], where);
      largest = std::max(largest, classify_element(d, element, entry.constant_elements, where));
    }
  }
  formula.declaration.record->size = static_cast<int32_t>(xs.length);
  record_class(formula.declaration.record, largest);
}

constexpr std::pair<int, Routine> table[] = {
    {73, &array_element},
    {75, &matrix_element},
    {105, &array_formula},
    {106, &open_ranges},
    {107, &array_range},
    {112, &matrix_formula},
    {113, &open_ranges},
    {114, &matrix_ranges},
    {100, &array_declaration<false>},
    {101, &array_declaration<true>},
    {102, &array_declaration<false>},
    {103, &array_size},
    {104, &literal_array},
    {108, &matrix_declaration<false>},
    {109, &matrix_declaration<true>},
    {110, &matrix_size},
    {111, &literal_matrix},
    {118, &first_row},
    {119, &next_row},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEArrayActions::routines() { return table; }

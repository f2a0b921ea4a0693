// Expression actions: each builds its node at the source location the rules name and leaves
// the tree, with the folded number beside it, in item base.
#include "script/PDEExpressionActions.h"

#include <cmath>
#include <string>

#include "base/BString.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

namespace {

using PDEParserActions::Routine;

constexpr const char bad_identifier_text[] = "Bad Identifier Class";
constexpr const char variable_required_text[] = "The name of a VARIABLE is required";
constexpr const char time_index_text[] = "Illegal time index";
constexpr const char power_selector_text[] = "Illegal power selector";
constexpr const char lambda_reserved_text[] = "LAMBDA is reserved for eigenvalue problems";
constexpr const char illegal_form_text[] = "Illegal Form";
constexpr const char relation_text[] = "Illegal relational operator";
constexpr const char else_required_text[] = "'ELSE' Clause Required.";
constexpr const char variable_name_text[] = "Variable Name Required";

// Terminals the relation and name rules read.
enum : int {
  t_string = 5, t_ltn = 22, t_equal = 23, t_gtr = 24, t_neq = 34, t_leq = 35, t_geq = 36,
};

Tree* node_at(int op, const ParseValue& item) { return Tree::make(op, item.location); }

// Takes the item's tree, leaving the item empty.
Tree* take(ParseValue& item) {
  Tree* tree = item.tree;
  item.tree = nullptr;
  return tree;
}

// ---- Value passing.

// The second item's value (tree, number, text, location) becomes the first's.
void pass_second(PDEParserData& d, int base, int) { d.values[base].move(d.values[base + 1]); }

// The inner item's value becomes the first's: ( e ) keeps e's tree; its range runs from the
// opening to the closing parenthesis, so its text is "( e )" as written.
void pass_inner(PDEParserData& d, int base, int) {
  const TextLoc open = d.values[base].location;
  d.values[base].move(d.values[base + 1]);
  d.values[base].location.set_start(open);
}

// Only the second item's text becomes the first's.
void pass_second_text(PDEParserData& d, int base, int) {
  d.values[base].text.assign(d.values[base + 1].text);
}

// ---- Arithmetic.

// A binary operator node at the operator's location: left operand, then right; the folded
// number of the left item follows the operator.
template <int Op>
void binary(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  ParseValue& b = d.values[base + 2];
  Tree* node = node_at(Op, d.values[base + 1]);
  node->left = take(a);
  node->right = take(b);
  a.tree = node;
  switch (Op) {
    case treeop::subop: a.real -= b.real; break;
    case treeop::mulop:
    case treeop::muladdop:
    case treeop::mulmulop: a.real *= b.real; break;
    case treeop::divop:
    case treeop::divdivop:
      if (b.real != 0) a.real /= b.real;
      break;
    default: break;  // sums and powers carry the left number
  }
}

// A sign before a term: the item's range starts at the sign.
void plus_sign(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  TextLoc where = a.location;
  a.move(d.values[base + 1]);
  a.location = where;
}

void negate(PDEParserData& d, int base, int count) {
  ParseValue& a = d.values[base];
  Tree* node = node_at(treeop::negateop, a);
  plus_sign(d, base, count);
  node->left = a.tree;
  a.tree = node;
  a.real = -a.real;
}

void integer_literal(PDEParserData& d, int base, int) {
  d.values[base].real = d.values[base].integer;
}

void literal_leaf(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  a.tree = Tree::make(a.location, a.real);
}

// ---- Constructors.

Tree* zero_at(const ParseValue& item) { return Tree::make(item.location, 0.0); }

// VECTOR ( s ), ( s , s ), ( s , s , s ): missing components are zeros.
template <int N>
void vector_of(PDEParserData& d, int base, int) {
  ParseValue& keyword = d.values[base];
  Tree* c[3];
  for (int k = 0; k < 3; ++k) c[k] = k < N ? take(d.values[base + 2 + k]) : zero_at(keyword);
  Tree* node = Tree::make(c[0], c[1], c[2]);
  node->where.set(keyword.location);
  keyword.tree = node;
  keyword.real = 0;
}

// TENSOR ( r , r [, r] ): the rows are items 2, 4 and 6. Points are written as Point Coord
// nodes and become Vector nodes with the same coordinates; vector expressions stay as they
// are. Two rows get a third row of zeros.
template <int Rows, bool Points>
void tensor_of(PDEParserData& d, int base, int) {
  ParseValue& keyword = d.values[base];
  Tree* node = node_at(treeop::tensor, keyword);
  for (int k = 0; k < 3; ++k) {
    Tree* row = nullptr;
    if (k < Rows) {
      row = take(d.values[base + 2 + 2 * k]);
      if (Points) {
        Tree::set_op(row, treeop::vector);
        row->valclass = Tree::Vector;
      }
    } else {
      row = Tree::make(zero_at(keyword), zero_at(keyword), zero_at(keyword));
      row->where.set(keyword.location);
    }
    node->child(k + 1) = row;
  }
  keyword.tree = node;
  keyword.real = 0;
}

void unit_normal(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* node = Tree::make(node_at(treeop::unormx, a), node_at(treeop::unormy, a),
                          node_at(treeop::unormz, a));
  node->where.set(a.location);
  a.tree = node;
}

void complex_of(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* node = node_at(treeop::complexval, a);
  node->left = take(d.values[base + 2]);
  node->right = take(d.values[base + 3]);
  a.tree = node;
  a.real = 0;
}

// CONST ( e ): the constant value as a Real Value leaf at the closing parenthesis.
void const_of(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  const ParseValue& close = d.values[base + 3];
  double value = d.constize(take(e), e.location, false);
  ParseValue& a = d.values[base];
  a.tree = Tree::make(close.location, value);
  a.real = value;
}

// JUMP ( s ): the argument's symbol must be a Variable.
void jump_of(PDEParserData& d, int base, int) {
  ParseValue& arg = d.values[base + 2];
  const Tree* t = arg.tree;
  if (!t || t->op != treeop::varble) Parse_Error(arg.location, variable_name_text);
  ParseValue& a = d.values[base];
  Tree* leaf = node_at(treeop::jump, a);
  leaf->index = t->index;
  leaf->refname = t->refname;
  leaf->rhsclass = Varex;
  Free_Tree(&arg.tree);
  a.tree = leaf;
}

// ---- Names.

// A leaf for a name's object: op, the record's number and the record's name as reference.
Tree* name_leaf(int op, const IDRecord& record, const ParseValue& item) {
  Tree* leaf = node_at(op, item);
  leaf->index = record.index;
  leaf->refname = &record.name;
  return leaf;
}

// The variable record of the component or part with variable number n.
const IDRecord* variable_record(PDEParserData& d, int n) {
  const BString& name = d.problem->variables[n].name;
  return static_cast<const IDRecord*>(d.scopes->find(name, name.hash()));
}

Tree* variable_leaf(PDEParserData& d, int n, const ParseValue& item) {
  Tree* leaf = node_at(treeop::varble, item);
  leaf->index = n;
  if (const IDRecord* r = variable_record(d, n)) leaf->refname = &r->name;
  return leaf;
}

void name_primary(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  IDRecord* r = a.record;
  if (!r) d.undefined_name(a);
  Tree* tree = nullptr;
  // A name read before the coordinates were built may have become a coordinate since.
  if (r->kind == Nullid)
    if (auto* c = static_cast<IDRecord*>(d.builtins.find(r->name, r->name.hash()))) a.record = r = c;
  switch (r->kind) {
    case Nullid:
      if (!d.default_names(a, r)) d.undefined_name(a);
      return;
    case LiteralId: tree = Tree::copy_tree(r->tree); tree->where.set(a.location); break;
    case CoordinateId:
      tree = name_leaf(treeop::coordop, *r, a);
      // The time name used as an ARRAY or MATRIX range stands for the range's values.
      if (r->index == TimeCoord && !d.is_range_argument(r)) d.set_timedep(a.location);
      break;
    case VariableId: tree = name_leaf(treeop::varble, *r, a); break;
    case GlobalId: tree = name_leaf(treeop::globalvar, *r, a); break;
    case ParameterId: tree = name_leaf(treeop::param, *r, a); break;
    case StagedParameterId: tree = name_leaf(treeop::stageparam, *r, a); break;
    case FunctionArgumentId:
      // The argument's record goes with the function's scope: the leaf names a kept copy.
      tree = name_leaf(treeop::fargop, *r, a);
      tree->refname = d.keep_text(r->name);
      break;
    case ArrayNameId: tree = name_leaf(treeop::arrayref, *r, a); break;
    case RepeatVariableId: {
      // The loop's value at this pass: every pass builds its own trees.
      const RepeatEntry& loop = d.formulas().repeats[r->index];
      tree = Tree::make(a.location, loop.current);
      tree->refname = loop.kept_name;
      break;
    }
    case SumVariableId:
      // The index's record goes with the SUM's scope: the leaf names a kept copy.
      tree = name_leaf(treeop::sumvar, *r, a);
      tree->refname = d.keep_text(r->name);
      break;
    case MatrixNameId: tree = name_leaf(treeop::matrixref, *r, a); break;
    case VariableArrayId:
    case GlobalArrayId:
      tree = name_leaf(r->kind == VariableArrayId ? treeop::varrayref : treeop::garrayref, *r, a);
      tree->kdat = r->size;
      break;
    case ComplexVariableId:
      tree = node_at(treeop::complexval, a);
      tree->left = variable_leaf(d, r->index, a);
      tree->right = variable_leaf(d, r->index + 1, a);
      break;
    case VectorVariableId: {
      const auto& components = d.vector_components(r);
      Tree* c[3] = {nullptr, nullptr, nullptr};
      for (int k = 0; k < 3; ++k)
        if (components[k] > 0) c[k] = variable_leaf(d, components[k], a);
      tree = Tree::make(c[0], c[1], c[2]);
      tree->where.set(a.location);
      break;
    }
    default: Parse_Error(a.location, bad_identifier_text);
  }
  a.tree = tree;
  a.real = 0;
}

// name # n and name % n: a Variable's old value or power component, n from 0 to 3.
template <int Op>
void indexed_variable(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  const ParseValue& n = d.values[base + 2];
  if (!a.record || a.record->kind != VariableId) Parse_Error(a.location, variable_required_text);
  if (n.real > 3 || n.real < 0)
    Parse_Error(n.location, Op == treeop::oldvarble ? time_index_text : power_selector_text);
  Tree* leaf = name_leaf(Op, *a.record, a);
  leaf->kdat = static_cast<int32_t>(n.real);
  a.tree = leaf;
  a.real = 0;
}

void lambda_name(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  if (!d.problem->eigenvalue_problem) Parse_Error(a.location, lambda_reserved_text);
  int op = a.text.compare_text("RLAMBDA") == 0   ? treeop::Rlambda
           : a.text.compare_text("ILAMBDA") == 0 ? treeop::Ilambda
                                                  : treeop::Lambda;
  a.tree = node_at(op, a);
}

int special_op(const BString& text) {
  static const struct {
    const char* name;
    int op;
  } names[] = {{"MODE", treeop::mode},        {"STAGE", treeop::stageval},
               {"DELTAT", treeop::deltat},    {"VOLJAC", treeop::voljac},
               {"CELL_SIZE", treeop::cellsize}, {"SCALE_SIZE", treeop::scalesize}};
  for (const auto& n : names)
    if (text.compare_text(n.name) == 0) return n.op;
  return treeop::mode;
}

void special_name(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  a.tree = node_at(special_op(a.text), a);
}

// DELTAT # n: the time step n steps back; # after another special name is not a form.
void special_indexed(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  const ParseValue& n = d.values[base + 2];
  int op = special_op(a.text);
  if (op != treeop::deltat) Parse_Error(d.values[base + 1].location, illegal_form_text);
  if (n.real > 3 || n.real < 0) Parse_Error(n.location, time_index_text);
  a.tree = node_at(op, a);
  a.tree->index = static_cast<int32_t>(n.real);
}

// ---- Relations, logic, IF.

void relation(PDEParserData& d, int base, int) {
  const ParseValue& r = d.values[base + 1];
  int op;
  switch (r.symbol) {
    case t_ltn: op = treeop::ltnop; break;
    case t_leq: op = treeop::leqop; break;
    case t_equal: op = treeop::equop; break;
    case t_neq: op = treeop::neqop; break;
    case t_geq: op = treeop::geqop; break;
    case t_gtr: op = treeop::gtrop; break;
    default: Parse_Error(r.location, relation_text);
  }
  ParseValue& a = d.values[base];
  Tree* node = node_at(op, r);
  node->left = take(a);
  node->right = take(d.values[base + 2]);
  a.tree = node;
}

template <int Op>
void logical(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* node = node_at(Op, d.values[base + 1]);
  node->left = take(a);
  node->right = take(d.values[base + 2]);
  a.tree = node;
}

void logical_not(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* node = node_at(treeop::lognot, a);
  node->left = take(d.values[base + 1]);
  a.tree = node;
}

// IF c: the If node holds the comparison as its third child.
void if_expr(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* node = node_at(treeop::ifthen, a);
  node->extra = take(d.values[base + 1]);
  a.tree = node;
}

void then_without_else(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base + 2].location, else_required_text);
}

void then_else(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  a.tree->left = take(d.values[base + 2]);
  a.tree->right = take(d.values[base + 4]);
}

// A String Ref leaf naming a copy of the item's text (kept with the problem).
Tree* string_leaf(PDEParserData& d, const ParseValue& item) {
  Tree* leaf = node_at(treeop::treestring, item);
  leaf->refname = d.keep_text(item.text);
  return leaf;
}

void then_else_strings(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  a.tree->left = string_leaf(d, d.values[base + 2]);
  a.tree->right = string_leaf(d, d.values[base + 4]);
}

// ---- Strings.

void concatenate(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  ParseValue& b = d.values[base + 2];
  a.text.append(b.text);
  b.text.release();
}

void current_directory(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  d.current_folder(a.text, a.location);
  a.symbol = t_string;
}

// A name whose definition is a string, or an IF choosing between strings: the chosen text,
// its condition evaluated with the parameters as defined so far.
void string_ident(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  const Tree* t = a.record ? a.record->tree : nullptr;
  const BString* chosen = t && t->op == treeop::treestring ? t->refname : nullptr;
  Evaluator* ev = d.problem ? d.problem->evaluator : nullptr;
  if (t && t->op == treeop::ifthen && ev && d.modifier) {
    Tree* e = d.modifier->copy_params(Tree::copy_tree(t));
    try {
      chosen = ev->stringeval(e);
    } catch (...) {
      Free_Tree(&e);
      throw;
    }
    Free_Tree(&e);
  }
  a.text.assign_text(chosen ? chosen->c_str() : "");
  a.symbol = t_string;
}

void dollar_plain(PDEParserData& d, int base, int) { d.values[base].integer = 0; }

void dollar_width(PDEParserData& d, int base, int) {
  ParseValue& s = d.values[base + 2];
  d.values[base].integer = static_cast<int32_t>(d.constize(take(s), s.location, false));
}

// $ primary: the constant written as an integer, or with the width as significant digits.
void dollar_text(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  ParseValue& p = d.values[base + 1];
  double value = d.constize(take(p), p.location, false);
  int width = a.integer;
  BString text;
  if (value == std::floor(value) && std::fabs(value) < 2147483647.0) {
    std::string digits = std::to_string(static_cast<long long>(value));
    text.assign_text(digits.c_str());
  } else {
    // The formatter's width counts the decimal point too.
    format_significant(text, (width > 0 ? width : 6) + 1, true, false, value);
  }
  text.trim();
  a.text.take(text);
  a.symbol = t_string;
  a.tree = nullptr;
}

constexpr std::pair<int, Routine> table[] = {
    {42, &pass_second_text},
    {45, &pass_second},
    {149, &pass_second},
    {398, &binary<treeop::addop>},
    {399, &binary<treeop::subop>},
    {402, &plus_sign},
    {403, &negate},
    {404, &binary<treeop::mulop>},
    {405, &binary<treeop::divop>},
    {406, &binary<treeop::muladdop>},
    {407, &binary<treeop::mulmulop>},
    {408, &binary<treeop::divdivop>},
    {409, &binary<treeop::powerop>},
    {410, &pass_inner},
    {411, &pass_inner},
    {412, &vector_of<1>},
    {413, &vector_of<2>},
    {414, &vector_of<3>},
    {415, &tensor_of<2, true>},
    {416, &tensor_of<3, true>},
    {417, &tensor_of<2, false>},
    {418, &tensor_of<3, false>},
    {419, &unit_normal},
    {420, &pass_second},
    {421, &name_primary},
    {422, &indexed_variable<treeop::oldvarble>},
    {423, &indexed_variable<treeop::varpower>},
    {424, &literal_leaf},
    {429, &lambda_name},
    {430, &special_name},
    {431, &special_indexed},
    {432, &jump_of},
    {434, &const_of},
    {457, &complex_of},
    {462, &concatenate},
    {463, &current_directory},
    {464, &string_ident},
    {465, &dollar_text},
    {466, &dollar_plain},
    {467, &dollar_width},
    {469, &integer_literal},
    {471, &then_without_else},
    {472, &then_else},
    {473, &then_else_strings},
    {474, &if_expr},
    {475, &logical<treeop::logand>},
    {476, &logical<treeop::logor>},
    {477, &relation},
    {478, &logical_not},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEExpressionActions::routines() { return table; }

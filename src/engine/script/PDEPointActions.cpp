// Point forms: a Point Coord node of three coordinate trees (absent ones Real Zero) with the
// number written, checked against the problem's dimension; a named point is a copy of its
// definition. Functions of points: XCOMP and its kin, VAL, EVAL, LOOKUP and DISTANCE.
#include "script/PDEPointActions.h"

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

namespace {

using PDEParserActions::Routine;

constexpr const char not_1d_text[] = "Geometry is not 1D";
constexpr const char only_1d_text[] = "Geometry is only 1D";

Tree* take(ParseValue& item) {
  Tree* tree = item.tree;
  item.tree = nullptr;
  return tree;
}

// ( x [, y [, z]] ): Count coordinates.
template <int Count>
void point_form(PDEParserData& d, int base, int) {
  ParseValue& open = d.values[base];
  d.build_coords();
  int dimension = d.problem->dimension;
  if (Count == 1 && dimension != 1) Parse_Error(open.location, not_1d_text);
  if (Count == 2 && dimension == 1) Parse_Error(open.location, only_1d_text);
  Tree* c[3] = {take(d.values[base + 1]), Count > 1 ? take(d.values[base + 2]) : nullptr,
                Count > 2 ? take(d.values[base + 3]) : nullptr};
  for (Tree*& t : c)
    if (!t) t = Tree::make(static_cast<int>(treeop::realzero), open.location);
  open.tree = PDEParserData::point_coord(c[0], c[1], c[2], open.location);
  open.dims = Count;
  open.real = 0;
  open.integer = 0;  // not a named point
}

// A movable point's copy: its top node becomes a movepoint node carrying the point's number
// and keeps its coordinate children (the operator's table arity is 0, so the count is put
// back: the children stay owned and are freed with the node).
void movable_point(Tree* point, int number) {
  const uint8_t children = point->nleaf;
  Tree::set_op(point, treeop::movepoint, number);
  point->nleaf = children;
}

// A named point: a copy of its definition (a movable point's top node carries its number).
template <int Offset>
void named_point(PDEParserData& d, int base, int) {
  ParseValue& result = d.values[base];
  const IDRecord* r = d.values[base + Offset].record;
  Parameter& params = d.formulas().params;
  Tree* point = Tree::copy_tree(params.get_definition(r->index, 0, 0));
  if (point && params.entry(r->index)->movable) movable_point(point, r->index);
  result.tree = point;
  result.dims = static_cast<uint8_t>(r->size);
  result.real = r->index;
  result.integer = r->index;  // the point's parameter number (AT lists keep it)
}

constexpr const char illegal_argument_text[] = "Illegal Argument";
constexpr const char unlabeled_text[] = "Unlabeled point name";
constexpr const char use_eval_text[] = "Use EVAL here";
constexpr const char lookup_table_text[] = "LOOKUP must reference a TABLE";
constexpr int val_symbol = 214, lookup_symbol = 139;

// The point's constant coordinates (the tree is freed).
DPoint3 constant_point(PDEParserData& d, Tree* point, const TextLoc& where) {
  double c[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    Tree* t = point ? Tree::copy_tree(point->child(k + 1)) : nullptr;
    if (t) c[k] = d.stageize(t, where);
  }
  Free_Tree(&point);
  return {c[0], c[1], c[2]};
}

// XCOMP (name), YCOMP (name), ZCOMP (name): a coordinate of a named point.
void point_component(PDEParserData& d, int base, int) {
  ParseValue& call = d.values[base];
  const ParseValue& name = d.values[base + 2];
  const BString& f = call.record ? call.record->name : BString();
  const int component = f.compare_nocase_text("XCOMP") == 0   ? 1
                        : f.compare_nocase_text("YCOMP") == 0 ? 2
                        : f.compare_nocase_text("ZCOMP") == 0 ? 3
                                                              : 0;
  if (component == 0) Parse_Error(call.location, illegal_argument_text);
  const IDRecord* r = name.record;
  if (!r || r->index == 0) Parse_Error(name.location, unlabeled_text);
  Tree* node = Tree::make(static_cast<int>(treeop::nodexyz), call.location);
  node->index = component;
  node->refname = &call.record->name;
  Parameter& params = d.formulas().params;
  Tree* point = Tree::copy_tree(params.get_definition(r->index, 0, 0));
  // A movable point's coordinates are read where it is when evaluated.
  if (point && params.entry(r->index)->movable) movable_point(point, r->index);
  node->left = point;
  node->kdat = r->index;
  node->nleaf = 1;
  call.tree = node;
}

// VAL, EVAL or LOOKUP (e, point); the point is the item at point_offset (a named point
// when named is set).
void value_at(PDEParserData& d, int base, bool named) {
  ParseValue& head = d.values[base];
  ParseValue& value = d.values[base + 2];
  ParseValue& where = d.values[base + 4];
  Tree* point = named ? (where.record ? Tree::copy_tree(d.formulas().params.get_definition(
                                            where.record->index, 0, 0))
                                      : nullptr)
                      : take(where);
  Tree* e = take(value);
  Modifier& m = *d.modifier;
  int kind = head.symbol;
  // A named point stands for its definition, evaluated when the expression is.
  if (named && kind == lookup_symbol) kind = 0;
  try {
    e = Simplifier::simplify(m, e);
    if (kind == val_symbol) {
      if (m.find_op(e, treeop::fargop)) Parse_Error(value.location, use_eval_text);
      const DPoint3 at = constant_point(d, point, where.location);
      point = nullptr;
      Tree* key = Tree::make(at, where.location);
      Tree* copy = Tree::copy_tree(e);
      const int item = d.fit_list().enter_pair(copy, key, treeop::valop);
      if (FitItem* entry = d.fit_list().item(item)) entry->location = value.location;
      Classifier::classify_rhs(m, e);
      const int valclass = Classifier::classify_value(m, e, 0);
      Tree* node = Tree::make(static_cast<int>(treeop::valop), head.location);
      node->index = item;
      node->valclass = static_cast<uint8_t>(valclass);
      node->rhsclass = e->rhsclass;
      Free_Tree(&e);
      head.tree = node;
      return;
    }
    if (kind == lookup_symbol) {
      Tree* table = m.copy_params(Tree::copy_tree(e));
      const bool is_table = table && table->op == treeop::tableval;
      if (!is_table) {
        Free_Tree(&table);
        Parse_Error(value.location, lookup_table_text);
      }
      const DPoint3 at = constant_point(d, point, where.location);
      point = nullptr;
      Evaluator* ev = d.problem->evaluator;
      if (ev) {
        const double number = ev->eval_table(table, &at);
        Free_Tree(&table);
        Free_Tree(&e);
        head.tree = Tree::make(head.location, number);
        return;
      }
      // Without an evaluator the table is read where the expression is evaluated.
      Free_Tree(&table);
      point = Tree::make(at, where.location);
    }
  } catch (...) {
    Free_Tree(&e);
    Free_Tree(&point);
    throw;
  }
  Tree* node = Tree::make(static_cast<int>(treeop::evalop), head.location);
  node->left = e;
  node->right = point;
  node->nleaf = 2;
  head.tree = node;
}

void value_at_bare(PDEParserData& d, int base, int) { value_at(d, base, false); }
void value_at_named(PDEParserData& d, int base, int) { value_at(d, base, true); }

// DISTANCE (p1, p2): the length of their difference, kept as written.
void distance(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  Tree* difference = Tree::make(static_cast<int>(treeop::subop), head.location);
  difference->left = take(d.values[base + 2]);
  difference->right = take(d.values[base + 4]);
  Tree* node = Tree::new_unop(difference, treeop::vecleng);
  node->where.set(head.location);
  node->bitflags |= DONTSIMPLIFY;
  head.tree = node;
}

constexpr std::pair<int, Routine> table[] = {
    {280, &point_form<2>}, {281, &point_form<3>}, {282, &point_form<1>},
    {283, &named_point<0>}, {284, &named_point<1>}, {438, &point_component},
    {452, &value_at_bare},  {453, &value_at_named}, {456, &distance},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEPointActions::routines() { return table; }

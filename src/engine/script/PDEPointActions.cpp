// Point forms: a Point Coord node of three coordinate trees (absent ones Real Zero) with the
// number written, checked against the problem's dimension; a named point is a copy of its
// definition.
#include "script/PDEPointActions.h"

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"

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
}

// A named point: a copy of its definition (a movable point's top node carries its number).
template <int Offset>
void named_point(PDEParserData& d, int base, int) {
  ParseValue& result = d.values[base];
  const IDRecord* r = d.values[base + Offset].record;
  Parameter& params = d.formulas().params;
  Tree* point = Tree::copy_tree(params.get_definition(r->index, 0, 0));
  if (point && params.entry(r->index)->movable) Tree::set_op(point, treeop::movepoint, r->index);
  result.tree = point;
  result.dims = static_cast<uint8_t>(r->size);
  result.real = r->index;
}

constexpr std::pair<int, Routine> table[] = {
    {280, &point_form<2>}, {281, &point_form<3>}, {282, &point_form<1>},
    {283, &named_point<0>}, {284, &named_point<1>},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEPointActions::routines() { return table; }

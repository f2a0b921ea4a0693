// A coordinate range names the formula's argument and gives its values: listed constants,
// the constant elements of a named array, or those of the array that has the range's name.
// The values are left in the item's real list.
#include "script/PDERangeActions.h"

#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

using PDEParserActions::Routine;

constexpr const char not_array_text[] = "Name is not an ARRAY";

// The elements of an array, each a constant, into values.
void array_values(PDEParserData& d, const ParseValue& array, DVector& values) {
  const IDRecord* r = array.record;
  if (!r || r->kind != ArrayNameId || r->index == 0) Parse_Error(array.location, not_array_text);
  const ParamDef& entry = *d.formulas().params.entry(r->index);
  values.length = 0;
  for (int k = 1; k <= entry.elements.length; ++k)
    values.push(d.constize(Tree::copy_tree(entry.elements[k]), array.location, false));
}

// name ( list )
void listed_range(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  ParseValue& list = d.values[base + 2];
  name.reals.length = 0;
  for (int k = 1; k <= list.trees.length; ++k) {
    Tree* t = list.trees[k];
    list.trees[k] = nullptr;
    name.reals.push(d.constize(t, list.location, false));
  }
  list.trees.length = 0;
  d.tabulation_arg(name);
}

// name ( array )
void mapped_range(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  array_values(d, d.values[base + 2], name.reals);
  d.tabulation_arg(name);
}

// name: the array of that name gives the values, and the name then stands for the argument.
void own_array_range(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  array_values(d, name, name.reals);
  d.tabulation_arg(name);
}

constexpr std::pair<int, Routine> table[] = {
    {125, &listed_range},
    {126, &mapped_range},
    {127, &own_array_range},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDERangeActions::routines() { return table; }

// Lists of expressions (EXPORT ONLY times, ARRAY elements): the item's tree list holds the
// trees in order; a run "a BY step TO end" adds constants after a, then end itself.
#include "script/PDEListActions.h"

#include <cmath>
#include <cstdio>

#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "script/PDEItemValues.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;
using PDEItemValues::take;

constexpr const char empty_list_text[] = "Empty List";
constexpr const char too_long_format[] = "A BY ... TO list may hold at most %d values";
// A run is refused beyond this many values (it would fill memory otherwise).
constexpr int max_run_values = 100000;

void list_first(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base];
  item.trees.push(take(item));
}

void list_next(PDEParserData& d, int base, int) {
  d.values[base].trees.push(take(d.values[base + 2]));
}

// list BY step TO end: d = trunc((end - a) / step + 0.99999) values starting at the last
// element a, then end.
void list_run(PDEParserData& d, int base, int) {
  ParseValue& list = d.values[base];
  ParseValue& step_item = d.values[base + 2];
  ParseValue& end_item = d.values[base + 4];
  const double a = d.constize(Tree::copy_tree(list.trees[list.trees.length]), list.location, false);
  const double step = d.constize(take(step_item), step_item.location, false);
  const double end = d.constize(take(end_item), end_item.location, false);
  const double count = std::trunc((end - a) / step + 0.99999);
  if (!(count > 0)) Parse_Error(end_item.location, empty_list_text);
  if (count > max_run_values) {
    char text[80];
    snprintf(text, sizeof text, too_long_format, max_run_values);
    Parse_Error(end_item.location, text);
  }
  for (int k = 1; k < static_cast<int>(count); ++k)
    list.trees.push(Tree::make(list.location, a + k * step));
  list.trees.push(Tree::make(end_item.location, end));
}

constexpr std::pair<int, Routine> table[] = {
    {115, &list_first},
    {116, &list_next},
    {117, &list_run},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEListActions::routines() { return table; }

// Item reads shared by the plot statement and plot qualifier actions.
#include "script/PDEItemValues.h"

#include "script/PDEParserData.h"
#include "script/ParseValue.h"

Tree* PDEItemValues::take(ParseValue& item) {
  Tree* tree = item.tree;
  item.tree = nullptr;
  return tree;
}

double PDEItemValues::value_of(PDEParserData& d, ParseValue& item) {
  // take empties the item before constize runs, so the item no longer points at the tree if
  // constize stops the parse with an error.
  return d.constize(take(item), item.location, false);
}

BString PDEItemValues::text_of(ParseValue& item) {
  BString text;
  item.text_of(text);
  return text;
}

BString PDEItemValues::text_between(PDEParserData& d, int first, int last) {
  // range is a local copy, so moving its end leaves the location of item first unchanged.
  TextLoc range = d.values[first].location;
  range.set_end(d.values[last].location);
  BString text;
  range.text(text);
  return text;
}

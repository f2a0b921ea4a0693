// What the plot actions read from value-stack items: the tree taken over, a constant value,
// the item's source text and the text of a run of items.
#pragma once

#include "base/BString.h"

class PDEParserData;
class ParseValue;
class Tree;

namespace PDEItemValues {
// The item's tree, which the caller now owns; the item holds none.
Tree* take(ParseValue& item);
// The constant value of the item's tree (taken and freed); a parse error at the item when the
// tree is not constant.
double value_of(PDEParserData& d, ParseValue& item);
// The source text of the item.
BString text_of(ParseValue& item);
// The source text from the start of value-stack item first to the end of item last.
BString text_between(PDEParserData& d, int first, int last);
}  // namespace PDEItemValues

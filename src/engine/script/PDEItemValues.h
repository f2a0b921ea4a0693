// What the plot actions read from value-stack items (the tree taken over, a constant value,
// the item's source text, the text of a run of items) and the message they share.
#pragma once

#include "base/BString.h"

class PDEParserData;
class ParseValue;
class Tree;

namespace PDEItemValues {
// FROM ... TO and an ON region or surface exclude each other, in either order.
constexpr const char from_and_on_text[] = "FROM and ON are mutually exclusive";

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

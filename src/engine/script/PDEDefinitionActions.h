// The semantic actions of the DEFINITIONS section: declarations, definitions by expression,
// ON/OFF and strings, chained definitions, user-defined functions and staged value lists.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

class ParseValue;
class PDEParserData;
class Tree;

namespace PDEDefinitionActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
// The expression definition of the name item's record (the SELECT section's ERRLIM forms
// use it too); the tree is taken over.
void define_expression(PDEParserData& d, ParseValue& name, Tree* value);
// The end of a staged list: the list item and the closing parenthesis.
void end_staged_list(PDEParserData& d, ParseValue& list, const ParseValue& close);
}  // namespace PDEDefinitionActions

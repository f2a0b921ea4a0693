// The semantic actions of REPEAT loops: the header opens a loop and its variable's scope,
// ENDREPEAT moves the lexer back to the start of the body or finishes the loop.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

class PDEParserData;

namespace PDERepeatActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
// "Unclosed REPEAT loop" at the innermost open loop's REPEAT, when a loop is still open.
void check_closed(PDEParserData& data);
}  // namespace PDERepeatActions

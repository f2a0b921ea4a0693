// The semantic actions of the main road of a script: titles, variables, definitions by
// expression, equations, arithmetic expressions and names, the start of BOUNDARIES and END.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEMainActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEMainActions

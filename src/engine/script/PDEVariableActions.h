// The semantic actions of the VARIABLES and GLOBAL VARIABLES sections: declarations, the
// ARRAY, COMPLEX, VECTOR and MOVE forms and the per-variable qualifiers.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEVariableActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEVariableActions

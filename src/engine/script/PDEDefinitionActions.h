// The semantic actions of the DEFINITIONS section: declarations, definitions by expression,
// ON/OFF and strings, chained definitions, user-defined functions and staged value lists.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEDefinitionActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEDefinitionActions

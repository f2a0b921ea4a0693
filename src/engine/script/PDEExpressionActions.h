// The semantic actions that build expression trees: arithmetic, signs and parentheses,
// constructors, names by kind, time-index and power-selector forms, eigenvalue and special
// names, relations, logic, IF-THEN-ELSE and string expressions.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEExpressionActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEExpressionActions

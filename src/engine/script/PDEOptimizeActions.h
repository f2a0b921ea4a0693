// The semantic actions of the optimisation paragraph: MINIMIZE or MAXIMIZE with its
// objective expression.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEOptimizeActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEOptimizeActions

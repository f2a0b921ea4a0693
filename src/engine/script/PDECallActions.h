// The semantic actions of built-in and user-defined function calls: argument-count checks,
// the ordinary call node, vector gathering and the calls whose argument count changes the tree.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDECallActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDECallActions

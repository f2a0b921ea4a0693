// The semantic actions of literal ARRAY and MATRIX definitions: declarations, declared sizes
// and the element lists and rows that become the parameter entry's elements.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEArrayActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEArrayActions

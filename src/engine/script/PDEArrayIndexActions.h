// The semantic actions that read arrays and matrices in expressions: name[i], name[i, j]
// and SIZEOF(name).
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEArrayIndexActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEArrayIndexActions

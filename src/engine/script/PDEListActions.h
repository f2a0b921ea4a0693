// The semantic actions of expression lists: a list of expressions, one more after a comma,
// and a BY ... TO run of constants, kept in the item's tree list.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEListActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEListActions

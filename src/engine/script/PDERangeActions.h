// The semantic actions of coordinate ranges, name(values), name(array) and name, as the
// ARRAY and MATRIX formulas read them.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDERangeActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDERangeActions

// The semantic actions of SELECT and INITIAL SELECT, DEBUG, PRINT and RECONNECT.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDESelectActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDESelectActions

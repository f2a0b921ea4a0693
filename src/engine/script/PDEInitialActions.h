// The semantic actions of INITIAL VALUES and of the mesh-adaptation statements RESOLVE and
// FRONT.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEInitialActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEInitialActions

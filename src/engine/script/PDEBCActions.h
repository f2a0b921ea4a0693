// The semantic actions of boundary conditions: BC kinds, NOBC, FREEZE, USE BC and BC groups,
// point BCs, MESH_SPACING and MESH_DENSITY, MERGE in a path.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEBCActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEBCActions

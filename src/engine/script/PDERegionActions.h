// The semantic actions of regions: REGION heads, LAYER and SURFACE blocks, VOID, MERGE, INACTIVE,
// EXPLICIT, MATERIALS and USE MATERIAL.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDERegionActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDERegionActions

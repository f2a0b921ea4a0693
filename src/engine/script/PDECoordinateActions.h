// The semantic actions of COORDINATES and TIME: the coordinate system and its names, the
// time coordinate's name, the time range, halt, step limit and critical times.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDECoordinateActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDECoordinateActions

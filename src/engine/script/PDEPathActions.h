// The semantic actions of boundary paths: START, LINE, SPLINE, ARC and CURVE segments, LIST
// paths, FILLET and BEVEL, LABEL, NODE POINT, periodic clauses and constant points.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEPathActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEPathActions

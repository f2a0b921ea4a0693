// The semantic actions of what follows a plot statement (bare and valued qualifiers, ZOOM,
// FRAME, views, ON forms, export modifiers), the export statements, and the VIEWPOINT and
// VIEWANGLE items of SELECT.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEPlotQualifiers {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEPlotQualifiers

// The semantic actions of the EXTRUSION and ROTATION sections and of the lone SURFACE section:
// headers, surfaces, layers, and the PLANE, SPHERE and CYLINDER height forms.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEExtrusionActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEExtrusionActions

// The semantic actions of point forms: (x), (x, y), (x, y, z) and named points.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEPointActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEPointActions

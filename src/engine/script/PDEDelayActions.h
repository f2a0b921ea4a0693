// DELAY in a BATCH list or in SELECT: the seconds an automatic next stage waits.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEDelayActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEDelayActions

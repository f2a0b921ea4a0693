// ASK USER ( prompt [, default] ): a number asked of the person at the program while the
// script is read.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEAskActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEAskActions

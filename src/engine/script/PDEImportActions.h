// The semantic actions of BOUNDARIES IMPORT OBJ 'file' and BOUNDARIES IMPORT FILE 'file'.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEImportActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEImportActions

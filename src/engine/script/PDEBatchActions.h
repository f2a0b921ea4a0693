// The semantic actions of a BATCH script: the list of scripts a batch job runs one after
// another, each found beside the batch script or as written.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEBatchActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEBatchActions

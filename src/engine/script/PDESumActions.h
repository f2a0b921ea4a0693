// The semantic actions of SUM(name, from, to, expression): one Sum node whose body reads the
// summation index; the evaluator runs the index over the integer range.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDESumActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDESumActions

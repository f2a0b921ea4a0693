// The semantic actions of the MONITORS, PLOTS and HISTORIES sections: plot times, plot and
// history statements, their REPORT clauses and the ends of the statements.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDEPlotActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();
}  // namespace PDEPlotActions

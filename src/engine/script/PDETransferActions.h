// The transfer input statements of DEFINITIONS and INITIAL VALUES: TRANSFER, TRANSFERMESH,
// TRANSFERMESHTIME and RESTART read a transfer file into a record of the problem's list and
// bind the names that follow to its data fields.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDETransferActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();

inline constexpr const char* missing_file_format = "Missing Transfer File: %s\n";
inline constexpr const char* open_failed_text = "Error Opening Transfer File";
inline constexpr const char* conflicting_text = "Conflicting Mesh Transfers";
inline constexpr const char* no_data_text = "No Data For This Name";
inline constexpr const char* abort_format = "Abort Transfer: %s\n";
}  // namespace PDETransferActions

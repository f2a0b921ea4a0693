// TABLE, TABLEDEF and TABULATE statements: tables read from table files or computed over a
// grid of coordinate values, each optionally SMOOTHed, BLOCKed or SPLINEd, and the names that
// stand for them.
#pragma once

#include <span>
#include <utility>

#include "script/PDEParserActions.h"

namespace PDETableActions {
// The routines by action code.
std::span<const std::pair<int, PDEParserActions::Routine>> routines();

inline constexpr const char* missing_table_format = "Missing TABLE File %s";
inline constexpr const char* bad_dependency_text = "Bad dependency selector";
inline constexpr const char* ascending_text = "Table Coordinates must be ascending";
inline constexpr const char* two_values_text = "TABULATE needs two or more values per axis";
// Tabulated values are computed while the script is read, before any solution exists.
inline constexpr const char* solution_text = "A TABULATE expression cannot depend on the solution";
inline constexpr const char* dimensionality_text = "Data dimensionality does not match declaration.";
inline constexpr const char* entries_text = "Wrong number of entries.";
inline constexpr const char* file_name_text = "File Name Expected";
}  // namespace PDETableActions

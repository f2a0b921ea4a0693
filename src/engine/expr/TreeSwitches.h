// Process-wide switches of the tree printers, set while a script is parsed (the debug
// names "TREES" and "TREEADRESSES", the selector "COORD_SUFFIX") and read by any thread.
#pragma once

#include <atomic>

namespace TreeSwitches {
// pretty_print writes Coordinate leaves with their code.
inline std::atomic<bool> trees{false};
// The sideways drawing writes each node's address before its label.
inline std::atomic<bool> tree_addresses{false};
// dlabel always appends the code to a coordinate name.
inline std::atomic<bool> coord_suffix{false};
}  // namespace TreeSwitches

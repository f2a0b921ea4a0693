// Shared values of the refinement of the computational mesh: the error share that every split
// hands to each half, and the texts of the driver. The driver and the hooks are members of
// CompMesh (mesh/CompMesh.h) whose bodies live in this folder.
#pragma once

// Set to 0.25 by every refine; each split multiplies the error of the split cell by it for
// both halves, so a cell capped at 16.16 times the split limit needs at most three splits.
extern double split_error_factor;

namespace refine_texts {
constexpr const char* merge_ms = "Timing: Merge ms=%d\n";
constexpr const char* split_ms = "Timing: Split ms=%d\n";
constexpr const char* refine_ms = "Timing: Refine ms=%d\n";
// Features not built yet, stopped with through NotBuilt::stop.
}  // namespace refine_texts

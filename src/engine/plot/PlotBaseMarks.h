// Small helpers of the plot-mesh builders' mark sets and selection lists, shared by the
// builders of 2D plot meshes and of straight paths.
#pragma once

#include "vector/BitVector.h"
#include "vector/NVector.h"

namespace plotbase {

// Length n, cleared; the storage is touched only when the length differs.
inline void fit_clear(BitVector& set, int n) {
  if (set.length != n) set.resize(n, n);
  set.clear();
}

// Whether the selection list holds the value.
inline bool holds(const NVector& list, int value) {
  for (int i = 1; i <= list.length; ++i)
    if (list[i] == value) return true;
  return false;
}

}  // namespace plotbase

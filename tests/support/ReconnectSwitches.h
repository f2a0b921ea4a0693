// Test helper for the reconnection's tests: every operation (swap, split, insert, purge,
// recenter) switched on in every region the mesh's cells name, all triggers at 1, a bulge
// scale of 0.1 and three passes. The caller then makes the cell data for its dimension.
#pragma once

#include <algorithm>

#include "mesh/CompMesh.h"
#include "problem/PDEData.h"

inline void switch_on_reconnection(PDEData& pde, CompMesh& mesh) {
  pde.reconnect = mesh.reconnect = 1;
  pde.any_swap = pde.any_split = pde.any_insert = pde.any_purge = pde.any_recenter = 1;
  int regions = 1;
  for (int c = 1; c <= mesh.ncells; ++c) regions = std::max(regions, static_cast<int>(mesh.cellreg[c]));
  for (LVector* v : {&pde.swaplegs, &pde.splitlegs, &pde.insertnodes, &pde.purgenodes, &pde.recenternodes}) {
    v->resize(regions, regions);
    for (int r = 1; r <= regions; ++r) (*v)[r] = 1;
  }
  pde.anyreconnect.resize(regions, regions);
  for (int r = 1; r <= regions; ++r) pde.anyreconnect[r] = 1;
  SelectorSettings& s = pde.settings;
  s.SWAPTRIGGER = s.SPLITTRIGGER = s.INSERTTRIGGER = s.PURGETRIGGER = 1.0;
  s.BULGESCALE = 0.1;
  s.RECONNECT_PASSES = 3;
}

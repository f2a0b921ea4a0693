// The pairing of the boundary nodes of a region's bottom and top sheet meshes when the layer
// between them has no thickness there: each bottom node takes the nearest top node not yet
// taken, when they lie within the merge distance, or within 5 % of both nodes' spacings (the
// top node is then moved onto the bottom one).
#pragma once

#include <vector>

#include "geometry/DPoint.h"

struct PinchoutPairing {
  std::vector<int> top_of;  // per bottom node: its top node (0-based), -1 without a partner
  std::vector<bool> snap;   // per bottom node: the top node moves onto it
  int unpaired = 0;         // bottom nodes without a partner
  int first_unpaired = -1;  // the first of them (-1 none)
};

PinchoutPairing pair_pinchout_nodes(const std::vector<DPoint3>& bottom, const std::vector<double>& bottom_scale,
                                    const std::vector<DPoint3>& top, const std::vector<double>& top_scale,
                                    double gridlock);

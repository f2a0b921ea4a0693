// Test helper: shape measures of a triangle mesh, for the smoothing tests and the meshing
// benchmark: the smallest angle of any live cell and the spread of the cell areas.
#pragma once

#include <algorithm>
#include <cmath>

#include "mesh/CoreMesh.h"

namespace mesh_quality {

// The smallest angle of any live triangle, in degrees (180 for an empty mesh).
inline double min_angle(const CoreMesh& m) {
  double least = 180;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int j = 1; j <= 3; ++j) {
      const DPoint3 &a = m.pos[m.nodix(c, j)], &b = m.pos[m.nodix(c, j % 3 + 1)], &d = m.pos[m.nodix(c, (j + 1) % 3 + 1)];
      const DPoint3 x = b - a, y = d - a;
      least = std::min(least, std::acos(DPoint::dot(x, y) / (DPoint::length(x) * DPoint::length(y))) * 180 / M_PI);
    }
  }
  return least;
}

// sqrt(largest / smallest live cell area), 0 when a cell has no positive area.
inline double size_ratio(const CoreMesh& m) {
  double lo = 1e300, hi = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &d = m.pos[m.nodix(c, 3)];
    const double area = 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    lo = std::min(lo, area), hi = std::max(hi, area);
  }
  return lo > 0 ? std::sqrt(hi / lo) : 0;
}

}  // namespace mesh_quality

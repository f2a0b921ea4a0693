// Test helper: shape measures of a mesh, for the smoothing tests and the meshing benchmarks:
// the smallest angle of any live triangle and the spread of the cell areas; the smallest
// dihedral angle of the live tetrahedra and their share of slivers.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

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

// The smallest dihedral angle (degrees) of tetrahedron c: pi less the angle between the
// outward normals of the two faces at each leg.
inline double smallest_dihedral(const CoreMesh& m, int c) {
  DPoint3 p[4];
  for (int k = 0; k < 4; ++k) p[k] = m.pos[m.nodix(c, k + 1)];
  DPoint3 n[4];
  for (int k = 0; k < 4; ++k) {
    const DPoint3 &a = p[(k + 1) % 4], &b = p[(k + 2) % 4], &d = p[(k + 3) % 4];
    DPoint3 w = DPoint::cross(b - a, d - a);
    // Outward: away from the opposite vertex.
    const double sign = DPoint::dot(w, p[k] - a) > 0 ? -1 : 1;
    n[k] = (sign / DPoint::length(w)) * w;
  }
  double least = 180;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      least = std::min(least, 180 - std::acos(std::clamp(DPoint::dot(n[i], n[j]), -1.0, 1.0)) * 180 / M_PI);
  return least;
}

// The smallest dihedral angle (degrees) of the live tetrahedra and the share of them with
// one below 10 degrees (slivers); {180, 0} for an empty mesh.
inline std::pair<double, double> dihedral_shape(const CoreMesh& m) {
  int slivers = 0, live = 0;
  double least = 180;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const double d = smallest_dihedral(m, c);
    least = std::min(least, d);
    slivers += d < 10;
    ++live;
  }
  return {least, live > 0 ? static_cast<double>(slivers) / live : 0};
}

}  // namespace mesh_quality

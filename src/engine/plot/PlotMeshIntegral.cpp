// The integral of a nodal field over a plot mesh, measured in the source geometry (`refpos`),
// so that a flattened surface or a cut plane integrates over its true lengths and areas.
#include <cmath>

#include "geometry/DPoint.h"
#include "plot/PlotMesh.h"

namespace {

// Area of the triangle a, b, c in space: half the length of (b - a) x (c - a).
double area3(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}
}  // namespace

double PlotMesh::integrate_product(const DVector& f, const DVector& w) const {
  const bool weighted = w.length > 0;
  double total = 0;
  if (dim == 1) {
    // Two-point Gauss rule on each segment.
    static constexpr double g1 = 0.7886751345948, g2 = 0.2113248654052;
    static constexpr double shapes[2][2] = {{g1, g2}, {g2, g1}};
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c)) continue;
      const int a = nodix(c, 1), b = nodix(c, 2);
      double sum = 0;
      for (const auto& s : shapes) {
        double h = s[0] * f[a] + s[1] * f[b];
        if (weighted) h *= s[0] * w[a] + s[1] * w[b];
        sum += h;
      }
      total += 0.5 * sum * DPoint::distance(refpos[a], refpos[b]);
    }
  } else if (dim == 2) {
    // The three-point rule at (2/3, 1/6, 1/6) and its rotations, weights area/3.
    static constexpr double big = 2.0 / 3.0, small = 1.0 / 6.0;
    static constexpr double shapes[3][3] = {{big, small, small}, {small, big, small},
                                            {small, small, big}};
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c)) continue;
      const int v[3] = {nodix(c, 1), nodix(c, 2), nodix(c, 3)};
      double sum = 0;
      for (const auto& s : shapes) {
        double h = s[0] * f[v[0]] + s[1] * f[v[1]] + s[2] * f[v[2]];
        if (weighted) h *= s[0] * w[v[0]] + s[1] * w[v[1]] + s[2] * w[v[2]];
        sum += h;
      }
      total += sum / 3.0 * area3(refpos[v[0]], refpos[v[1]], refpos[v[2]]);
    }
  }
  return total;
}

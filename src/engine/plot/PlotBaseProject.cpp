// The linear map between the problem's space and the plane of a cut-plane plot, and the
// widening of the plot window by projected points. The matrices are set by the cut-plane
// builder; 2D problems use the plane itself.
#include <algorithm>

#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"

namespace {
constexpr double single_big = static_cast<double>(1.0e37f);
}

DPoint2 PlotBase::project(const DPoint3& p) const {
  if (refmesh && refmesh->dim == 3) {
    const double* m = pmatrix;
    return DPoint2{m[1] * p.x + m[2] * p.y + m[3] * p.z, m[4] * p.x + m[5] * p.y + m[6] * p.z};
  }
  return DPoint2{p.x, p.y};
}

DPoint3 PlotBase::unproject(const DPoint2& q) const {
  if (refmesh && refmesh->dim == 3) {
    const double* b = bmatrix;
    const double x = b[1] * q.x + b[2] * q.y, y = b[3] * q.x + b[4] * q.y, z = b[5] * q.x + b[6] * q.y;
    // The foot of the perpendicular from (x, y, z) on the cut plane.
    const double d = pcoef[1] * x + pcoef[2] * y + pcoef[3] * z + pcoef[4];
    return DPoint3{x - pcoef[1] * d, y - pcoef[2] * d, z - pcoef[3] * d};
  }
  return DPoint3{q.x, q.y, 0};
}

void PlotBase::project_corner(double x, double y, double z) {
  const double* m = pmatrix;
  const double u = m[1] * x + m[2] * y + m[3] * z, v = m[4] * x + m[5] * y + m[6] * z;
  zoombox.xmin = std::min(zoombox.xmin, u);
  zoombox.xmax = std::max(zoombox.xmax, u);
  zoombox.ymin = std::min(zoombox.ymin, v);
  zoombox.ymax = std::max(zoombox.ymax, v);
}

void PlotBase::project_box(const DRect3& b) {
  zoombox.xmin = zoombox.ymin = single_big;
  zoombox.xmax = zoombox.ymax = -single_big;
  for (const double x : {b.xmin, b.xmax})
    for (const double y : {b.ymin, b.ymax})
      for (const double z : {b.zmin, b.zmax}) project_corner(x, y, z);
}

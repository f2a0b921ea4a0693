// Test helper: a bounding record of the 3D views from its two corners.
#pragma once

#include "geometry/Bounds.h"

inline Bounds box_of(double x0, double y0, double z0, double x1, double y1, double z1) {
  Bounds b;
  b.xmin = x0;
  b.ymin = y0;
  b.zmin = z0;
  b.xmax = x1;
  b.ymax = y1;
  b.zmax = z1;
  b.update();
  return b;
}

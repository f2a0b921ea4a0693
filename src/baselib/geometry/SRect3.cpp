// Float box growth and print.
#include "geometry/SRect3.h"

#include "geometry/FloatBoxSteps.h"

void SRect3::include(const SRect3& r) {
  float_box::widen(xmin, xmax, r.xmin, r.xmax);
  float_box::widen(ymin, ymax, r.ymin, r.ymax);
  float_box::widen(zmin, zmax, r.zmin, r.zmax);
}

void SRect3::include(const SPoint3& p) {
  // The point acts as a box whose minimum and maximum coincide on each axis.
  float_box::widen(xmin, xmax, p.x, p.x);
  float_box::widen(ymin, ymax, p.y, p.y);
  float_box::widen(zmin, zmax, p.z, p.z);
}

void SRect3::include(const SPoint& p) {
  // With no z in the point, zmin and zmax stay as they were, so z must be set or widened
  // separately.
  float_box::widen(xmin, xmax, p.x, p.x);
  float_box::widen(ymin, ymax, p.y, p.y);
}

void SRect3::print(FILE* file, const char* title) const {
  // Minimum corner first, each corner in x, y, z order.
  float_box::print(file, title, {xmin, ymin, zmin}, {xmax, ymax, zmax});
}

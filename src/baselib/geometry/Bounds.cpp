// Bounding record: widening, derived ranges and centre, print.
#include "geometry/Bounds.h"

void Bounds::reset() { *this = Bounds(); }

void Bounds::update() {
  range = {xmax - xmin, ymax - ymin, zmax - zmin};
  largest = range.y > range.x ? range.y : range.x;
  if (range.z > largest) largest = range.z;
  // A flat axis gets a small range relative to the others so that scalings stay finite.
  if (range.x == 0) range.x = 0.001 * largest;
  if (range.y == 0) range.y = 0.001 * largest;
  if (range.z == 0) range.z = 0.001 * largest;
  centre = {(xmax + xmin) * 0.5, (ymax + ymin) * 0.5, (zmax + zmin) * 0.5};
}

namespace {
// Widens [lo, hi] by v; both tests are made so that an empty axis takes v as both ends.
inline bool widen(double& lo, double& hi, double v) {
  bool moved = false;
  if (v < lo) {
    lo = v;
    moved = true;
  }
  if (v > hi) {
    hi = v;
    moved = true;
  }
  return moved;
}
}  // namespace

void Bounds::include(double x, double y) {
  bool moved = widen(xmin, xmax, x);
  moved |= widen(ymin, ymax, y);
  if (moved) update();
}

void Bounds::include_rect(const DRect2& r) {
  include(r.xmin, r.ymin);
  include(r.xmax, r.ymax);
}

void Bounds::include3(double x, double y, double z) {
  bool moved = widen(xmin, xmax, x);
  moved |= widen(ymin, ymax, y);
  moved |= widen(zmin, zmax, z);
  if (moved) update();
}

void Bounds::include_box(const Bounds& other) {
  bool moved = false;
  if (other.xmin <= other.xmax) {
    moved |= widen(xmin, xmax, other.xmin);
    moved |= widen(xmin, xmax, other.xmax);
  }
  if (other.ymin <= other.ymax) {
    moved |= widen(ymin, ymax, other.ymin);
    moved |= widen(ymin, ymax, other.ymax);
  }
  if (other.zmin <= other.zmax) {
    moved |= widen(zmin, zmax, other.zmin);
    moved |= widen(zmin, zmax, other.zmax);
  }
  if (moved) update();
}

void Bounds::print(FILE* file, const char* name) const {
  fprintf(file, " %s BOUNDS\n", name ? name : "");
  box().print(file, "BOX", "\n");
  range.print(file, "RANGE", "\n", 12, 3);
  fprintf(file, "MAX=%g\n", largest);
  centre.print(file, "REF", "\n", 12, 3);
}

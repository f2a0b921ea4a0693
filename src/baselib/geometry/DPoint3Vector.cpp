// Space point vector: tolerance search, index sort by a coordinate, interpolation, print.
#include "geometry/DPoint3Vector.h"

#include <cmath>

namespace {
// The coordinates in axis order.
constexpr double DPoint3::* const axes[] = {&DPoint3::x, &DPoint3::y, &DPoint3::z};
}  // namespace

void DPoint3VectorTraits::print_value(FILE* file, const DPoint3& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::members(file, s, p, axes, digits, ")");
}

int DPoint3Vector::push_unique(const DPoint3& p, double tol) {
  // Each axis is compared alone, so the tolerance region is a cube, not a sphere: offsets of 0.9
  // tol on all three axes still match.
  for (int i = 1; i <= length; ++i)
    if (std::fabs(data[i].x - p.x) < tol && std::fabs(data[i].y - p.y) < tol &&
        std::fabs(data[i].z - p.z) < tol)
      return i;
  return push(p);
}

void DPoint3Vector::sort_index(LVector& idx, int axis) const {
  sort_index_on(idx, axis, axes, "DPoint3Vector::sort_index");
}

// All three coordinates are blended with the same fraction: for t = (0, 2), points (0,0,0) and
// (4,2,6) and x = 0.5, the result is (1,0.5,1.5).
DPoint3 DPoint3Vector::interpolate(const DVector& t, int& hint, double x) const {
  return interpolate_on(t, hint, x, axes);
}

void DPoint3Vector::print(FILE* file, const char* title, int digits) const {
  // The line end belongs to this row form; print_value closes with the bracket alone.
  print_rows(file, title, [digits](FILE* f, BString& s, const DPoint3& p) {
    record_print::members(f, s, p, axes, digits, ")\n");
  });
}

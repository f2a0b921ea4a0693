// Float point vector: inclusive tolerance search, index sort by a coordinate, print.
#include "geometry/SPointVector.h"

#include <cmath>

void SPointVectorTraits::print_value(FILE* file, const SPoint& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::number(file, s, p.x, digits, ",");
  record_print::number(file, s, p.y, digits, ")");
}

namespace {
// The float difference, widened, within the widened tolerance.
inline bool within(float a, float b, float tol) {
  // Storing the difference as a float rounds it to single precision before the test. Two equal
  // infinities give NaN here, so they do not match.
  const float d = a - b;
  // A negative tol matches nothing, which makes push_unique push every point.
  return std::fabs(static_cast<double>(d)) <= static_cast<double>(tol);
}
}  // namespace

int SPointVector::push_unique(const SPoint& p, float tol) {
  // The first element within tol is returned, not the nearest: with tol 0.5 and equal y, a point
  // at x = 0.4 matches an element at x = 0 even if a later one holds 0.4 exactly.
  for (int i = 1; i <= length; ++i)
    if (within(data[i].x, p.x, tol) && within(data[i].y, p.y, tol)) return i;
  return push(p);
}

void SPointVector::sort_index(LVector& idx, int axis) const {
  // Rejects a bad axis before the else branch can treat it as y.
  check_axis(axis, 2, "SPointVector::sort_index");
  if (axis == 1)
    sort_index_by(idx, [](const SPoint& p) { return p.x; });
  else
    sort_index_by(idx, [](const SPoint& p) { return p.y; });
}

void SPointVector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  BString s;
  for (int i = 1; i <= length; ++i) {
    record_print::row(file, i);
    record_print::number(file, s, data[i].x, digits, ",");
    record_print::number(file, s, data[i].y, digits, ")\n");
  }
}

// Float four-component point vector: inclusive tolerance search, index sort, print.
#include "SPoint4Vector.h"

#include <cmath>

// Prints four-component float points, sorts an index over them by one coordinate, and appends a
// point only when no stored one lies within a tolerance. Sorting leaves the points in place and
// writes their order to the index vector.
void SPoint4VectorTraits::print_value(FILE* file, const SPoint4& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::number(file, s, p.x, digits, ",");
  record_print::number(file, s, p.y, digits, ",");
  record_print::number(file, s, p.z, digits, ",");
  record_print::number(file, s, p.w, digits, ")");
}

namespace {
// The float difference, widened, within the widened tolerance.
inline bool within(float a, float b, float tol) {
  // The difference is rounded to float before widening. A NaN difference or a negative tolerance
  // never matches.
  const float d = a - b;
  return std::fabs(static_cast<double>(d)) <= static_cast<double>(tol);
}
}  // namespace

// Scans from the front and returns the first match, else the result of push. Each coordinate is
// tested separately: with tol 0.5, (1.5, 0.5, 0, 0) matches a stored (1, 0, 0, 0).
int SPoint4Vector::push_unique(const SPoint4& p, float tol) {
  for (int i = 1; i <= length; ++i) {
    const SPoint4& e = data[i];
    if (within(e.x, p.x, tol) && within(e.y, p.y, tol) && within(e.z, p.z, tol) &&
        within(e.w, p.w, tol))
      return i;
  }
  return push(p);
}

void SPoint4Vector::sort_index(LVector& idx, int axis) const {
  // Rejects axes outside 1 to 4, which the default case would sort by w.
  check_axis(axis, 4, "SPoint4Vector::sort_index");
  switch (axis) {
    case 1: sort_index_by(idx, [](const SPoint4& p) { return p.x; }); break;
    case 2: sort_index_by(idx, [](const SPoint4& p) { return p.y; }); break;
    case 3: sort_index_by(idx, [](const SPoint4& p) { return p.z; }); break;
    default: sort_index_by(idx, [](const SPoint4& p) { return p.w; }); break;
  }
}

void SPoint4Vector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  BString s;
  for (int i = 1; i <= length; ++i) {
    record_print::row(file, i);
    record_print::number(file, s, data[i].x, digits, ",");
    record_print::number(file, s, data[i].y, digits, ",");
    record_print::number(file, s, data[i].z, digits, ",");
    record_print::number(file, s, data[i].w, digits, ")\n");
  }
}

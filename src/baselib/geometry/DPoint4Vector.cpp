// Four-coordinate point vector: index sort by a coordinate, interpolation, print.
#include "geometry/DPoint4Vector.h"

namespace {
// The coordinates in axis order.
constexpr double DPoint4::* const axes[] = {&DPoint4::x, &DPoint4::y, &DPoint4::z, &DPoint4::w};
}  // namespace

void DPoint4VectorTraits::print_value(FILE* file, const DPoint4& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::members(file, s, p, axes, digits, ")");
}

void DPoint4Vector::sort_index(LVector& idx, int axis) const {
  // The axes table has four entries, so axis 4 sorts by w.
  sort_index_on(idx, axis, axes, "DPoint4Vector::sort_index");
}

// w is blended like the other coordinates and nothing is divided by it: halfway between w = 1 and
// w = 3 the result has w = 2.
DPoint4 DPoint4Vector::interpolate(const DVector& t, int& hint, double x) const {
  return interpolate_on(t, hint, x, axes);
}

void DPoint4Vector::print(FILE* file, const char* title, int digits) const {
  print_rows(file, title, [digits](FILE* f, BString& s, const DPoint4& p) {
    // The closing text ends the row, which print_value does not do.
    record_print::members(f, s, p, axes, digits, ")\n");
  });
}

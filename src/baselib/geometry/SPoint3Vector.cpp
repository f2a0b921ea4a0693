// Float space point vector: index sort by a coordinate, print.
#include "geometry/SPoint3Vector.h"

namespace {
// The coordinates in axis order.
constexpr float SPoint3::* const axes[] = {&SPoint3::x, &SPoint3::y, &SPoint3::z};
}  // namespace

void SPoint3VectorTraits::print_value(FILE* file, const SPoint3& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::members(file, s, p, axes, digits, ")");
}

void SPoint3Vector::sort_index(LVector& idx, int axis) const {
  sort_index_on(idx, axis, axes, "SPoint3Vector::sort_index");
}

void SPoint3Vector::print(FILE* file, const char* title, int digits) const {
  print_rows(file, title, [digits](FILE* f, BString& s, const SPoint3& p) {
    record_print::members(f, s, p, axes, digits, ")\n");
  });
}

// Float four-component point vector: inclusive tolerance search, index sort, print.
#include "geometry/SPoint4Vector.h"

#include <cmath>

namespace {
// The coordinates in axis order.
constexpr float SPoint4::* const axes[] = {&SPoint4::x, &SPoint4::y, &SPoint4::z, &SPoint4::w};
}  // namespace

void SPoint4VectorTraits::print_value(FILE* file, const SPoint4& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::members(file, s, p, axes, digits, ")");
}

namespace {
// The float difference, widened, within the widened tolerance.
inline bool within(float a, float b, float tol) {
  const float d = a - b;
  return std::fabs(static_cast<double>(d)) <= static_cast<double>(tol);
}
}  // namespace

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
  sort_index_on(idx, axis, axes, "SPoint4Vector::sort_index");
}

void SPoint4Vector::print(FILE* file, const char* title, int digits) const {
  print_rows(file, title, [digits](FILE* f, BString& s, const SPoint4& p) {
    record_print::members(f, s, p, axes, digits, ")\n");
  });
}

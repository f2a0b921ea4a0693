// Rectangle vector print.
#include "geometry/DRect2Vector.h"

namespace {
// The order of the entries is the order of the printed numbers, so x must stay before y in both
// tables.
constexpr double DRect2::* const lower[] = {&DRect2::xmin, &DRect2::ymin};
constexpr double DRect2::* const upper[] = {&DRect2::xmax, &DRect2::ymax};

// "lower, upper" then end.
void print_box(FILE* file, BString& s, const DRect2& r, int digits, const char* end) {
  // The comma and blank part the two corners, while the caller's end text decides whether the line
  // ends too.
  record_print::members(file, s, r, lower, digits, ", ");
  record_print::members(file, s, r, upper, digits, end);
}
}  // namespace

void DRect2VectorTraits::print_value(FILE* file, const DRect2& r, int digits) {
  BString s;
  fputs(" (", file);
  print_box(file, s, r, digits, ")");
}

void DRect2Vector::print(FILE* file, const char* title, int digits) const {
  print_rows(file, title, [digits](FILE* f, BString& s, const DRect2& r) {
    print_box(f, s, r, digits, ")\n");
  });
}

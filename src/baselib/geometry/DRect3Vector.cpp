// Box vector print.
#include "geometry/DRect3Vector.h"

namespace {
// Both tables list x, y, z in print order, and a reordered entry would change the printed columns
// without any error.
constexpr double DRect3::* const lower[] = {&DRect3::xmin, &DRect3::ymin, &DRect3::zmin};
constexpr double DRect3::* const upper[] = {&DRect3::xmax, &DRect3::ymax, &DRect3::zmax};

// "lower, upper" then end.
void print_box(FILE* file, BString& s, const DRect3& r, int digits, const char* end) {
  record_print::members(file, s, r, lower, digits, ", ");
  // The end text comes from the caller: a bare bracket for a single value, a bracket and line end
  // for a row.
  record_print::members(file, s, r, upper, digits, end);
}
}  // namespace

void DRect3VectorTraits::print_value(FILE* file, const DRect3& r, int digits) {
  BString s;
  fputs(" (", file);
  print_box(file, s, r, digits, ")");
}

void DRect3Vector::print(FILE* file, const char* title, int digits) const {
  print_rows(file, title, [digits](FILE* f, BString& s, const DRect3& r) {
    print_box(f, s, r, digits, ")\n");
  });
}

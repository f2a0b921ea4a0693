// Box vector print.
#include "DRect3Vector.h"

namespace {
// Writes boxes as text, the three minima first and then the three maxima, with a space after the
// comma between the two corners. The caller passes the closing text: a bare bracket for a single
// value, a bracket and line break for a numbered row.
void print_box(FILE* file, BString& s, const DRect3& r, int digits, const char* end) {
  record_print::number(file, s, r.xmin, digits, ",");
  record_print::number(file, s, r.ymin, digits, ",");
  record_print::number(file, s, r.zmin, digits, ", ");
  record_print::number(file, s, r.xmax, digits, ",");
  record_print::number(file, s, r.ymax, digits, ",");
  record_print::number(file, s, r.zmax, digits, end);
}
}  // namespace

void DRect3VectorTraits::print_value(FILE* file, const DRect3& r, int digits) {
  BString s;
  fputs(" (", file);
  print_box(file, s, r, digits, ")");
}

void DRect3Vector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  BString s;
  for (int i = 1; i <= length; ++i) {
    record_print::row(file, i);
    print_box(file, s, data[i], digits, ")\n");
  }
}

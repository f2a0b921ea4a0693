// Rectangle vector print.
#include "DRect2Vector.h"

namespace {
// Writes rectangles as text, the minimum corner before the maximum one. print_value and print
// share print_box and differ in the closing text they pass, so a numbered row ends its line and a
// single value does not.
void print_box(FILE* file, BString& s, const DRect2& r, int digits, const char* end) {
  record_print::number(file, s, r.xmin, digits, ",");
  record_print::number(file, s, r.ymin, digits, ", ");
  record_print::number(file, s, r.xmax, digits, ",");
  record_print::number(file, s, r.ymax, digits, end);
}
}  // namespace

void DRect2VectorTraits::print_value(FILE* file, const DRect2& r, int digits) {
  BString s;
  fputs(" (", file);
  print_box(file, s, r, digits, ")");
}

void DRect2Vector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  BString s;
  for (int i = 1; i <= length; ++i) {
    record_print::row(file, i);
    print_box(file, s, data[i], digits, ")\n");
  }
}

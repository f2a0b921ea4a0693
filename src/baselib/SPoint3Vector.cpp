// Float space point vector: index sort by a coordinate, print.
#include "SPoint3Vector.h"

// Prints float points and orders them by one coordinate without moving them. Sorting picks a key
// function for the axis and fills an index vector: x values 5, 2, 9 give 2, 1, 3.
void SPoint3VectorTraits::print_value(FILE* file, const SPoint3& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::number(file, s, p.x, digits, ",");
  record_print::number(file, s, p.y, digits, ",");
  record_print::number(file, s, p.z, digits, ")");
}

void SPoint3Vector::sort_index(LVector& idx, int axis) const {
  // Must precede the switch, whose default would otherwise treat an axis such as 0 or 4 as z.
  check_axis(axis, 3, "SPoint3Vector::sort_index");
  switch (axis) {
    case 1: sort_index_by(idx, [](const SPoint3& p) { return p.x; }); break;
    case 2: sort_index_by(idx, [](const SPoint3& p) { return p.y; }); break;
    default: sort_index_by(idx, [](const SPoint3& p) { return p.z; }); break;
  }
}

void SPoint3Vector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  BString s;
  for (int i = 1; i <= length; ++i) {
    record_print::row(file, i);
    record_print::number(file, s, data[i].x, digits, ",");
    record_print::number(file, s, data[i].y, digits, ",");
    record_print::number(file, s, data[i].z, digits, ")\n");
  }
}

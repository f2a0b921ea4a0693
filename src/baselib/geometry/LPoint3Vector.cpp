// Integer triple vector: exact search, index sort by a coordinate, print.
#include "geometry/LPoint3Vector.h"

void LPoint3VectorTraits::print_value(FILE* file, const LPoint3& p, int width) {
  // Each `*` takes its own int argument, so the width is passed again before every coordinate. It
  // is a minimum: with width 3, (1,20,3000) prints as " (  1, 20,3000)".
  fprintf(file, " (%*d,%*d,%*d)", width, p.x, width, p.y, width, p.z);
}

int LPoint3Vector::push_unique(const LPoint3& p) {
  // A linear scan from element 1, so the lowest matching index wins and each call costs up to
  // length comparisons.
  for (int i = 1; i <= length; ++i)
    if (data[i] == p) return i;
  return push(p);
}

void LPoint3Vector::sort_index(LVector& idx, int axis) const {
  // Must precede the switch, whose default case would otherwise sort by z for any bad axis.
  check_axis(axis, 3, "LPoint3Vector::sort_index");
  switch (axis) {
    case 1: sort_index_by(idx, [](const LPoint3& p) { return p.x; }); break;
    case 2: sort_index_by(idx, [](const LPoint3& p) { return p.y; }); break;
    default: sort_index_by(idx, [](const LPoint3& p) { return p.z; }); break;
  }
}

void LPoint3Vector::print(FILE* file, const char* title, int width) const {
  record_print::title(file, title);
  for (int i = 1; i <= length; ++i)
    fprintf(file, "%5u (%*d,%*d,%*d)\n", static_cast<unsigned>(i), width, data[i].x, width,
            data[i].y, width, data[i].z);
}

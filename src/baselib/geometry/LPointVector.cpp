// Integer point vector: index sort by a coordinate, print.
#include "geometry/LPointVector.h"

void LPointVectorTraits::print_value(FILE* file, const LPoint& p, int width) {
  fprintf(file, " (%*d,%*d)", width, p.x, width, p.y);
}

void LPointVector::sort_index(LVector& idx, int axis) const {
  // Checked before the branch below, where every axis other than 1 would sort by y.
  check_axis(axis, 2, "LPointVector::sort_index");
  if (axis == 1)
    sort_index_by(idx, [](const LPoint& p) { return p.x; });
  else
    sort_index_by(idx, [](const LPoint& p) { return p.y; });
}

void LPointVector::print(FILE* file, const char* title, int width) const {
  record_print::title(file, title);
  // Rows are numbered from 1, the same index that data uses. An empty vector prints its title and
  // no rows.
  for (int i = 1; i <= length; ++i)
    fprintf(file, "%5u (%*d,%*d)\n", static_cast<unsigned>(i), width, data[i].x, width, data[i].y);
}

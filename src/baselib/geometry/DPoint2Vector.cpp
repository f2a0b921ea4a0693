// Plane point vector: tolerance search, index sort by a coordinate, prints.
#include "geometry/DPoint2Vector.h"

#include <cmath>

// Searches, orders and prints plane points stored at indices 1 to length. The search compares
// stored points in turn and appends when none matches, while the sort hands one coordinate to the
// inherited index sort. Both print methods write their own title line and then share one row
// writer.
void DPoint2VectorTraits::print_value(FILE* file, const DPoint2& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::number(file, s, p.x, digits, ",");
  record_print::number(file, s, p.y, digits, ")");
}

int DPoint2Vector::push_unique(const DPoint2& p, double tol) {
  // The lowest matching index wins, not the closest point: with equal y, tol 0.1 and stored x 1.0
  // and 1.08, a search for 1.07 returns 1.
  for (int i = 1; i <= length; ++i)
    if (std::fabs(data[i].x - p.x) < tol && std::fabs(data[i].y - p.y) < tol) return i;
  return push(p);
}

void DPoint2Vector::sort_index(LVector& idx, int axis) const {
  check_axis(axis, 2, "DPoint2Vector::sort_index");
  // The check above leaves just 1 and 2, so the else branch means y.
  if (axis == 1)
    sort_index_by(idx, [](const DPoint2& p) { return p.x; });
  else
    sort_index_by(idx, [](const DPoint2& p) { return p.y; });
}

namespace {
void write_rows(FILE* file, const DPoint2Vector& v, int digits) {
  BString s;
  for (int i = 1; i <= v.length; ++i) {
    record_print::row(file, i);
    record_print::number(file, s, v[i].x, digits, ",");
    record_print::number(file, s, v[i].y, digits, ")\n");
  }
}
}  // namespace

void DPoint2Vector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  write_rows(file, *this, digits);
}

void DPoint2Vector::print_counted(FILE* file, const char* title, int digits) const {
  fprintf(file, "        %s [%d]\n", vector_header::text_or_empty(title), length);
  write_rows(file, *this, digits);
}

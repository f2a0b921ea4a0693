// Four-coordinate point vector: index sort by a coordinate, interpolation, print.
#include "DPoint4Vector.h"

// Prints, sorts and interpolates points of four coordinates, with elements numbered from 1.
// sort_index delivers an order in idx and leaves the points where they are; interpolate blends w
// like the other coordinates and never divides by it.
void DPoint4VectorTraits::print_value(FILE* file, const DPoint4& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::number(file, s, p.x, digits, ",");
  record_print::number(file, s, p.y, digits, ",");
  record_print::number(file, s, p.z, digits, ",");
  record_print::number(file, s, p.w, digits, ")");
}

void DPoint4Vector::sort_index(LVector& idx, int axis) const {
  check_axis(axis, 4, "DPoint4Vector::sort_index");
  switch (axis) {
    case 1: sort_index_by(idx, [](const DPoint4& p) { return p.x; }); break;
    case 2: sort_index_by(idx, [](const DPoint4& p) { return p.y; }); break;
    case 3: sort_index_by(idx, [](const DPoint4& p) { return p.z; }); break;
    default: sort_index_by(idx, [](const DPoint4& p) { return p.w; }); break;
  }
}

DPoint4 DPoint4Vector::interpolate(const DVector& t, int& hint, double x) const {
  const int n = length;
  // Outside the table the end points are returned unchanged, so nothing is extrapolated.
  if (x < t[1]) return data[1];
  if (x > t[n]) return data[n];
  const int b = t.locate(x, &hint);
  // s is the fraction of the interval covered: x = 2.5 between 2 and 4 gives s = 0.25, and the
  // result is 0.75 p + 0.25 q.
  const double s = (x - t[b]) / (t[b + 1] - t[b]);
  const DPoint4& p = data[b];
  const DPoint4& q = data[b + 1];
  return {q.x * s + p.x * (1 - s), q.y * s + p.y * (1 - s), q.z * s + p.z * (1 - s),
          q.w * s + p.w * (1 - s)};
}

void DPoint4Vector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  BString s;
  for (int i = 1; i <= length; ++i) {
    record_print::row(file, i);
    record_print::number(file, s, data[i].x, digits, "");
    fputc(',', file);
    record_print::number(file, s, data[i].y, digits, ",");
    record_print::number(file, s, data[i].z, digits, ",");
    record_print::number(file, s, data[i].w, digits, ")\n");
  }
}

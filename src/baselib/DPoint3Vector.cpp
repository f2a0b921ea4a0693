// Space point vector: tolerance search, index sort by a coordinate, interpolation, print.
#include "DPoint3Vector.h"

#include <cmath>

// Prints points, finds them by tolerance, orders them through an index and interpolates along
// them, using elements 1 to length. The sort leaves the points in place and puts their order into
// idx, while interpolate pairs point i with abscissa t[i].
void DPoint3VectorTraits::print_value(FILE* file, const DPoint3& p, int digits) {
  BString s;
  fputs(" (", file);
  record_print::number(file, s, p.x, digits, ",");
  record_print::number(file, s, p.y, digits, ",");
  record_print::number(file, s, p.z, digits, ")");
}

// Returns the index of the first point closer than tol on every axis, else appends p. The
// comparison is strict, so with tol = 0 even an equal point is appended.
int DPoint3Vector::push_unique(const DPoint3& p, double tol) {
  for (int i = 1; i <= length; ++i)
    if (std::fabs(data[i].x - p.x) < tol && std::fabs(data[i].y - p.y) < tol &&
        std::fabs(data[i].z - p.z) < tol)
      return i;
  return push(p);
}

void DPoint3Vector::sort_index(LVector& idx, int axis) const {
  check_axis(axis, 3, "DPoint3Vector::sort_index");
  switch (axis) {
    case 1: sort_index_by(idx, [](const DPoint3& p) { return p.x; }); break;
    case 2: sort_index_by(idx, [](const DPoint3& p) { return p.y; }); break;
    default: sort_index_by(idx, [](const DPoint3& p) { return p.z; }); break;
  }
}

DPoint3 DPoint3Vector::interpolate(const DVector& t, int& hint, double x) const {
  // t is read up to this vector's length, so it needs at least that many ascending values.
  const int n = length;
  if (x < t[1]) return data[1];
  if (x > t[n]) return data[n];
  const int b = t.locate(x, &hint);
  const double s = (x - t[b]) / (t[b + 1] - t[b]);
  const DPoint3& p = data[b];
  const DPoint3& q = data[b + 1];
  return {q.x * s + p.x * (1 - s), q.y * s + p.y * (1 - s), q.z * s + p.z * (1 - s)};
}

void DPoint3Vector::print(FILE* file, const char* title, int digits) const {
  record_print::title(file, title);
  BString s;
  for (int i = 1; i <= length; ++i) {
    record_print::row(file, i);
    record_print::number(file, s, data[i].x, digits, "");
    fputc(',', file);
    record_print::number(file, s, data[i].y, digits, ",");
    record_print::number(file, s, data[i].z, digits, ")\n");
  }
}

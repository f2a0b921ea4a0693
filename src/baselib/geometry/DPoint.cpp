// Triangle operations on point records and the single-point prints.
#include "geometry/DPoint.h"

#include "base/BString.h"

namespace DPoint {

double area2(const DPoint2& a, const DPoint2& b, const DPoint2& c) {
  // For (0,0), (4,0), (0,3) this gives 6; swapping two corners gives -6.
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
}

double area_xy(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  // z is ignored, so a triangle standing upright over the xy plane has area 0 here.
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
}

double area3(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  return 0.5 * length(cross(b - a, c - a));
}

void normal(DPoint3& n, const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  n = cross(b - a, c - a);
}

double area_along(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& dir) {
  // For a unit dir this is twice the area seen along dir, negative when the corners run clockwise
  // about it.
  return dot(cross(b - a, c - a), dir);
}

void weights(DPoint3& w, const DPoint3& p, const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  // Each weight is the normal of the triangle formed by p and the opposite edge, measured along n.
  // Height above the plane drops out: for (0,0,0), (4,0,0), (0,4,0) and p = (1,1,5), s = 256 and
  // the weights are 0.5, 0.25, 0.25. A negative weight puts p outside that edge.
  DPoint3 n, na, nb, nc;
  normal(n, a, b, c);
  normal(na, b, c, p);
  normal(nb, c, a, p);
  normal(nc, a, b, p);
  const double s = dot(n, n);
  w = {dot(na, n) / s, dot(nb, n) / s, dot(nc, n) / s};
}

double direction_cosine(const DPoint3& dir, const DPoint3& a, const DPoint3& b) {
  const DPoint3 e = b - a;
  // dir is not normalised, so the result is a cosine only for a unit dir; a = b gives 0 / 0.
  return dot(e, dir) / length(e);
}

double negated_dot(const DPoint3& a, const DPoint3& b) { return -dot(a, b); }

}  // namespace DPoint

namespace {
// One coordinate's text: digits significant, no trim, narrow exponent.
inline const char* real_text(BString& s, double v, int digits) {
  // The returned text belongs to s, which is why the prints format and write one coordinate per
  // fprintf call.
  format_significant(s, digits, false, false, v);
  return s.c_str();
}
// Passing null to %s is undefined, so names and tails go through here.
inline const char* text_or_empty(const char* t) { return t ? t : ""; }
}  // namespace

void DPoint2::print(FILE* file, const char* name, const char* tail, int digits) const {
  BString s;
  fprintf(file, "%s(", text_or_empty(name));
  fprintf(file, "%s,", real_text(s, x, digits));
  fprintf(file, "%s) ", real_text(s, y, digits));
  fprintf(file, "%s", text_or_empty(tail));
}

void DPoint3::print(FILE* file, const char* name, const char* tail, int digits, int count) const {
  BString s;
  fprintf(file, "%s(", text_or_empty(name));
  fprintf(file, "%s", real_text(s, x, digits));
  if (count > 1) {
    fprintf(file, ",%s", real_text(s, y, digits));
    if (count != 2) fprintf(file, ",%s", real_text(s, z, digits));
  }
  fprintf(file, ")%s", text_or_empty(tail));
}

void DPoint4::print(FILE* file, const char* name, const char* tail, int digits) const {
  BString s;
  fprintf(file, "%s(", text_or_empty(name));
  fprintf(file, "%s", real_text(s, x, digits));
  fprintf(file, ",%s", real_text(s, y, digits));
  fprintf(file, ",%s", real_text(s, z, digits));
  fprintf(file, ",%s) ", real_text(s, w, digits));
  fprintf(file, "%s", text_or_empty(tail));
}

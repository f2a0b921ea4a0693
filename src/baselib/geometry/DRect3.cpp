// Box growth and print in double precision.
#include "geometry/DRect3.h"

#include "base/BString.h"

// Grows a box by boxes, space points or plane points and prints its two corners. Each bound moves
// only outward, so a box cleared first ends up fitting exactly what was included.
void DRect3::include(const DRect3& r) {
  if (r.xmin < xmin) xmin = r.xmin;
  if (r.ymin < ymin) ymin = r.ymin;
  if (r.zmin < zmin) zmin = r.zmin;
  if (r.xmax > xmax) xmax = r.xmax;
  if (r.ymax > ymax) ymax = r.ymax;
  if (r.zmax > zmax) zmax = r.zmax;
}

void DRect3::include(const DPoint3& p) {
  if (p.x < xmin) xmin = p.x;
  if (p.y < ymin) ymin = p.y;
  if (p.z < zmin) zmin = p.z;
  if (p.x > xmax) xmax = p.x;
  if (p.y > ymax) ymax = p.y;
  if (p.z > zmax) zmax = p.z;
}

// z is left alone: a cleared box that receives just plane points keeps zmin above zmax, and
// contains stays false for any space point.
void DRect3::include(const DPoint2& p) {
  if (p.x < xmin) xmin = p.x;
  if (p.y < ymin) ymin = p.y;
  if (p.x > xmax) xmax = p.x;
  if (p.y > ymax) ymax = p.y;
}

void DRect3::print(FILE* file, const char* title, const char* tail) const {
  const double v[6] = {xmin, ymin, zmin, xmax, ymax, zmax};
  // Entry i follows number i of v, so both arrays must keep the same order; entry 2 closes the
  // lower corner and opens the upper one.
  static const char* const after[6] = {",", ",", ") (", ",", ",", ")"};
  BString s;
  fprintf(file, "%s (", title ? title : "");
  for (int i = 0; i < 6; ++i) {
    s.set_real(v[i]);
    fprintf(file, "%s%s", s.c_str(), after[i]);
  }
  fprintf(file, "%s", tail ? tail : "");
}

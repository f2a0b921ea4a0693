// Float box growth and print.
#include "SRect3.h"

#include "BString.h"

namespace {
// On equal values v is returned, and a NaN on either side also selects v.
inline float keep_lower(float own, float v) { return own < v ? own : v; }
inline float keep_upper(float own, float v) { return own > v ? own : v; }
}  // namespace

void SRect3::include(const SRect3& r) {
  xmin = keep_lower(xmin, r.xmin);
  ymin = keep_lower(ymin, r.ymin);
  zmin = keep_lower(zmin, r.zmin);
  xmax = keep_upper(xmax, r.xmax);
  ymax = keep_upper(ymax, r.ymax);
  zmax = keep_upper(zmax, r.zmax);
}

void SRect3::include(const SPoint3& p) {
  xmin = keep_lower(xmin, p.x);
  ymin = keep_lower(ymin, p.y);
  zmin = keep_lower(zmin, p.z);
  xmax = keep_upper(xmax, p.x);
  ymax = keep_upper(ymax, p.y);
  zmax = keep_upper(zmax, p.z);
}

// A flat point has no z, so zmin and zmax keep their values; a box grown only by such points keeps
// the z range it started with.
void SRect3::include(const SPoint& p) {
  xmin = keep_lower(xmin, p.x);
  ymin = keep_lower(ymin, p.y);
  xmax = keep_upper(xmax, p.x);
  ymax = keep_upper(ymax, p.y);
}

void SRect3::print(FILE* file, const char* title) const {
  const float v[6] = {xmin, ymin, zmin, xmax, ymax, zmax};
  // Each text follows the value of the same index in v, so the two arrays must change together.
  // The third text closes the minimum corner and opens the maximum one, giving "title (1,2,3)
  // (4,5,6)".
  static const char* const after[6] = {",", ",", ") (", ",", ",", ")\n"};
  BString s;
  fprintf(file, "%s (", title ? title : "");
  for (int i = 0; i < 6; ++i) {
    s.set_real(v[i]);
    fprintf(file, "%s%s", s.c_str(), after[i]);
  }
}

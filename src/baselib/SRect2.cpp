// Float rectangle growth, print and segment clip.
#include "SRect2.h"

#include "BString.h"
#include "SegmentClip.h"

namespace {
// A NaN makes the comparison false, so v is returned: a NaN bound is replaced by the next value,
// while a NaN passed as v becomes the bound.
inline float keep_lower(float own, float v) { return own < v ? own : v; }
inline float keep_upper(float own, float v) { return own > v ? own : v; }
}  // namespace

// Each bound moves outward or stays, so the bounds must hold a meaningful start: a box of all
// zeros that includes the point (5,7) spans 0..5 by 0..7, not the point alone.
void SRect2::include(const SRect2& r) {
  xmin = keep_lower(xmin, r.xmin);
  ymin = keep_lower(ymin, r.ymin);
  xmax = keep_upper(xmax, r.xmax);
  ymax = keep_upper(ymax, r.ymax);
}

void SRect2::include(const SPoint& p) {
  xmin = keep_lower(xmin, p.x);
  ymin = keep_lower(ymin, p.y);
  xmax = keep_upper(xmax, p.x);
  ymax = keep_upper(ymax, p.y);
}

void SRect2::print(FILE* file, const char* title) const {
  BString s;
  fprintf(file, "%s (", title ? title : "");
  // The one string is reused for all four numbers, so each must be printed before the next
  // set_real replaces it.
  s.set_real(xmin);
  fprintf(file, "%s,", s.c_str());
  s.set_real(ymin);
  fprintf(file, "%s) (", s.c_str());
  s.set_real(xmax);
  fprintf(file, "%s,", s.c_str());
  s.set_real(ymax);
  fprintf(file, "%s)\n", s.c_str());
}

int SRect2::clip(SPoint& out1, SPoint& out2, const SPoint& in1, const SPoint& in2) const {
  return segment_clip::clip(xmin, ymin, xmax, ymax, out1, out2, in1, in2,
                            [](float s0, float s1, float X, float r0, float r1) {
                              // Difference times offset, over the denominator, plus the
                              // start, each step stored as a float.
                              const float delta = s1 - s0;
                              const float offset = X - r0;
                              // The interpolation needs r1 different from r0. With s0 = 0, s1 =
                              // 10, r0 = 0, r1 = 4 and X = 1 it gives 10 * 1 / 4 + 0 = 2.5.
                              const float den = r1 - r0;
                              const float product = delta * offset;
                              const float quotient = product / den;
                              return quotient + s0;
                            });
}

// Float rectangle growth, print and segment clip.
#include "geometry/SRect2.h"

#include "geometry/FloatBoxSteps.h"
#include "geometry/SegmentClip.h"

void SRect2::include(const SRect2& r) {
  float_box::widen(xmin, xmax, r.xmin, r.xmax);
  float_box::widen(ymin, ymax, r.ymin, r.ymax);
}

void SRect2::include(const SPoint& p) {
  // A point is passed as a box of no extent, its coordinate serving as both the new minimum and
  // the new maximum.
  float_box::widen(xmin, xmax, p.x, p.x);
  float_box::widen(ymin, ymax, p.y, p.y);
}

void SRect2::print(FILE* file, const char* title) const {
  float_box::print(file, title, {xmin, ymin}, {xmax, ymax});
}

int SRect2::clip(SPoint& out1, SPoint& out2, const SPoint& in1, const SPoint& in2) const {
  // The clip passes the bound as X, the coordinate that crosses it as r0 and r1, and the other
  // coordinate as s0 and s1. With y going 0 to 10 while x goes 0 to 4, the bound x = 1 gives 10 *
  // 1 / 4 + 0 = 2.5.
  return segment_clip::clip(xmin, ymin, xmax, ymax, out1, out2, in1, in2,
                            [](float s0, float s1, float X, float r0, float r1) {
                              // Difference times offset, over the denominator, plus the
                              // start, each step stored as a float.
                              const float delta = s1 - s0;
                              const float offset = X - r0;
                              const float den = r1 - r0;
                              // Multiplying before dividing fixes how the result rounds; another
                              // order can change its last digits.
                              const float product = delta * offset;
                              const float quotient = product / den;
                              return quotient + s0;
                            });
}

// Integer rectangle growth, print and segment clip.
#include "geometry/LRect2.h"

#include "geometry/SegmentClip.h"

void LRect2::include(const LRect2& r) {
  if (r.xmin < xmin) xmin = r.xmin;
  if (r.ymin < ymin) ymin = r.ymin;
  if (r.xmax > xmax) xmax = r.xmax;
  if (r.ymax > ymax) ymax = r.ymax;
}

void LRect2::include(const LPoint& p) {
  if (p.x < xmin) xmin = p.x;
  if (p.y < ymin) ymin = p.y;
  if (p.x > xmax) xmax = p.x;
  if (p.y > ymax) ymax = p.y;
}

void LRect2::print(FILE* file, const char* title) const {
  fprintf(file, "%s (%d,%d)(%d,%d)\n", title ? title : "", xmin, ymin, xmax, ymax);
}

int LRect2::clip(LPoint& out1, LPoint& out2, const LPoint& in1, const LPoint& in2) const {
  return segment_clip::clip(xmin, ymin, xmax, ymax, out1, out2, in1, in2,
                            [](int32_t s0, int32_t s1, int32_t X, int32_t r0, int32_t r1) {
                              // Differences of 32-bit coordinates need 33 bits and their
                              // product 66, so the product is formed in 128 bits. The
                              // quotient lies between 0 and s1 - s0, so the sum is a
                              // 32-bit value again.
                              const __int128 num = static_cast<__int128>(static_cast<int64_t>(s1) - s0) *
                                                   (static_cast<int64_t>(X) - r0);
                              const int64_t den = static_cast<int64_t>(r1) - r0;
                              return static_cast<int32_t>(s0 + static_cast<int64_t>(num / den));
                            });
}

// Rectangle growth, print and segment clip in double precision.
#include "geometry/DRect2.h"

#include "base/BString.h"
#include "geometry/SegmentClip.h"

// Grows a rectangle to cover other shapes, prints it and clips segments against it. Growth moves a
// bound only when the new value lies strictly outside it, so a box that is to fit just its
// contents starts from clear, not from the default zeros.
void DRect2::include(const DRect2& r) {
  if (r.xmin < xmin) xmin = r.xmin;
  if (r.ymin < ymin) ymin = r.ymin;
  if (r.xmax > xmax) xmax = r.xmax;
  if (r.ymax > ymax) ymax = r.ymax;
}

void DRect2::include(const DPoint2& p) {
  // Minimum and maximum are tested independently, because the first point put into a cleared box
  // must set both.
  if (p.x < xmin) xmin = p.x;
  if (p.y < ymin) ymin = p.y;
  if (p.x > xmax) xmax = p.x;
  if (p.y > ymax) ymax = p.y;
}

void DRect2::print(FILE* file, const char* title, const char* tail) const {
  BString s;
  fprintf(file, "%s (", title ? title : "");
  s.set_real(xmin);
  fprintf(file, "%s,", s.c_str());
  s.set_real(ymin);
  fprintf(file, "%s) (", s.c_str());
  s.set_real(xmax);
  fprintf(file, "%s,", s.c_str());
  s.set_real(ymax);
  fprintf(file, "%s)%s", s.c_str(), tail ? tail : "");
}

int DRect2::clip(DPoint2& out1, DPoint2& out2, const DPoint2& in1, const DPoint2& in2) const {
  return segment_clip::clip(xmin, ymin, xmax, ymax, out1, out2, in1, in2,
                            [](double s0, double s1, double X, double r0, double r1) {
                              // Value at X on the line through (r0, s0) and (r1, s1), which needs
                              // r0 and r1 to differ: s from 0 to 10 over r from 0 to 4 gives 5 at
                              // X = 2.
                              return s0 + (s1 - s0) * (X - r0) / (r1 - r0);
                            });
}

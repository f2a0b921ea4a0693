// Axis-aligned rectangle of doubles: membership, growth by points and rectangles, printing
// and the clipping of a plane segment; also the empty-box constant BIG.
#pragma once

#include <cstdio>

#include "geometry/DPoint.h"

// The empty-box constant: a cleared box has every minimum +BIG and every maximum -BIG.
constexpr double BIG = 1e300;

struct DRect2 {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;

  // Inclusive bounds, x tested first; a coordinate that is not a number gives false.
  bool contains(double x, double y) const {
    return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
  }
  bool contains(const DPoint2& p) const { return contains(p.x, p.y); }
  // Tests the x and y of a space point.
  bool contains(const DPoint3& p) const { return contains(p.x, p.y); }

  // Makes the box empty: minima BIG, maxima -BIG.
  void clear() {
    xmin = ymin = BIG;
    xmax = ymax = -BIG;
  }
  void include(const DRect2& r);
  void include(const DPoint2& p);

  // Writes "title (xmin,ymin) (xmax,ymax)" and the tail, numbers at the default width.
  void print(FILE* file, const char* title, const char* tail) const;

  // Clips the segment in1 -> in2 into out1, out2 (which may be the inputs themselves):
  // 0 inside, 1 first end moved, 2 second end moved, 3 both, 4 the segment misses.
  int clip(DPoint2& out1, DPoint2& out2, const DPoint2& in1, const DPoint2& in2) const;
};

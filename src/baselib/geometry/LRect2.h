// Integer rectangle in device units: membership, growth, print and the segment clip that
// the EPS and SVG page exports use on device-coordinate lines.
#pragma once

#include <cstdint>
#include <cstdio>

#include "geometry/LPoint.h"

struct LRect2 {
  int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;

  // Inclusive bounds, x tested first.
  bool contains(int32_t x, int32_t y) const {
    return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
  }
  bool contains(const LPoint& p) const { return contains(p.x, p.y); }
  void include(const LRect2& r);
  void include(const LPoint& p);
  // Writes "title (xmin,ymin)(xmax,ymax)" and a line end.
  void print(FILE* file, const char* title) const;
  // The segment clip of the double rectangle on integers (codes 0-4), each interpolated
  // coordinate truncated toward zero. The arithmetic is wide enough for any 32-bit
  // coordinates, so far-off device points clip correctly. Outputs may be the inputs.
  int clip(LPoint& out1, LPoint& out2, const LPoint& in1, const LPoint& in2) const;
};

// Axis-aligned rectangle of floats: membership, growth, print and the segment clip used
// when the drawing library writes a page as EPS or SVG. No empty-box constant: whoever
// builds a box by include sets its first bounds.
#pragma once

#include <cstdio>

#include "geometry/SPoint.h"

struct SRect2 {
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;

  // Inclusive bounds, x tested first; a coordinate that is not a number gives false.
  bool contains(float x, float y) const {
    return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
  }
  bool contains(const SPoint& p) const { return contains(p.x, p.y); }
  // Each minimum keeps its value only when it is smaller than the new one, each maximum
  // only when it is larger.
  void include(const SRect2& r);
  void include(const SPoint& p);
  // Writes "title (xmin,ymin) (xmax,ymax)" and a line end, numbers at the default width.
  void print(FILE* file, const char* title) const;
  // The segment clip (codes 0-4) with every step in single precision. Outputs may be the inputs.
  int clip(SPoint& out1, SPoint& out2, const SPoint& in1, const SPoint& in2) const;
};

// Axis-aligned box of doubles: membership, growth by points and boxes, printing.
#pragma once

#include <cstdio>

#include "geometry/DRect2.h"

struct DRect3 {
  double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;

  // Inclusive bounds tested x, y, z; a coordinate that is not a number gives false.
  bool contains(double x, double y, double z) const {
    return xmin <= x && x <= xmax && ymin <= y && y <= ymax && zmin <= z && z <= zmax;
  }
  bool contains(const DPoint3& p) const { return contains(p.x, p.y, p.z); }

  // Makes the box empty: minima BIG, maxima -BIG.
  void clear() {
    xmin = ymin = zmin = BIG;
    xmax = ymax = zmax = -BIG;
  }
  void include(const DRect3& r);
  void include(const DPoint3& p);
  // Widens the x and y bounds only.
  void include(const DPoint2& p);
  // Copies the rectangle into the x and y bounds; z stays.
  void set_xy(const DRect2& r) {
    xmin = r.xmin;
    ymin = r.ymin;
    xmax = r.xmax;
    ymax = r.ymax;
  }

  // Writes "title (xmin,ymin,zmin) (xmax,ymax,zmax)" and the tail, numbers at the default width.
  void print(FILE* file, const char* title, const char* tail) const;
};

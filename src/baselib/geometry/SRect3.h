// Axis-aligned box of floats: membership, growth and print.
#pragma once

#include <cstdio>

#include "geometry/SPoint.h"

struct SRect3 {
  float xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;

  // Inclusive bounds tested x, y, z; a coordinate that is not a number gives false.
  bool contains(float x, float y, float z) const {
    return xmin <= x && x <= xmax && ymin <= y && y <= ymax && zmin <= z && z <= zmax;
  }
  bool contains(const SPoint3& p) const { return contains(p.x, p.y, p.z); }
  // Growth as SRect2's: a bound keeps its value only when it is beyond the new one.
  void include(const SRect3& r);
  void include(const SPoint3& p);
  // Widens the x and y bounds only.
  void include(const SPoint& p);
  // Writes "title (xmin,ymin,zmin) (xmax,ymax,zmax)" and a line end.
  void print(FILE* file, const char* title) const;
};

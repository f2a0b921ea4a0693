// Bounding record kept by drawings, plots, domains and the 3D views: two corners plus the
// ranges, centre and largest range, refreshed whenever a widening moves a corner.
#pragma once

#include <cstdio>

#include "geometry/DRect3.h"

// Thirteen doubles; the first six are laid out as a DRect3. Callers may write the corners
// directly and then call update.
struct Bounds {
  double xmin = BIG, ymin = BIG, zmin = BIG;
  double xmax = -BIG, ymax = -BIG, zmax = -BIG;
  DPoint3 range;   // max - min per axis; an exactly zero range becomes 0.001 * largest
  DPoint3 centre;  // (max + min) / 2 per axis
  double largest = 0;  // the largest of the three raw ranges

  // Makes the record empty: lower corner +BIG, upper corner -BIG, derived fields 0.
  void reset();
  void copy(const Bounds& other) { *this = other; }
  // Recomputes range, largest and centre from the corners.
  void update();
  // Widens the x and y extents by the point; updates only when a corner moved.
  void include(double x, double y);
  void include_rect(const DRect2& r);
  // Widens all three extents; updates only when a corner moved.
  void include3(double x, double y, double z);
  void include_point(const DPoint3& p) { include3(p.x, p.y, p.z); }
  // Widens by the other record's box, axis by axis: an axis on which the other is empty
  // (min above max) adds nothing, so an empty record changes nothing.
  void include_box(const Bounds& other);
  // The corners as a box.
  DRect3 box() const { return {xmin, ymin, zmin, xmax, ymax, zmax}; }
  // Writes the name line, the box, RANGE, MAX and REF lines.
  void print(FILE* file, const char* name) const;
};

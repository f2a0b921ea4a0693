// Merging of coinciding points through a box grid: a point within the tolerance of one added
// earlier is that point; the search looks at the point's box and its neighbours only, so
// that merging n points costs about n lookups instead of n^2 comparisons.
#pragma once

#include "geometry/DPoint.h"
#include "geometry/DRect3.h"
#include "mesh/BoxGrid.h"

class DPoint3Vector;

class NodeMerge {
public:
  // The grid covers box (points outside it fall into its border boxes); two points closer
  // than tolerance (strictly) are the same point.
  NodeMerge(const DRect3& box, double tolerance);
  // The first added number whose point in pos lies within the tolerance of p, else 0.
  int find(const DPoint3& p, const DPoint3Vector& pos);
  // Lists number (its point p) for later searches.
  void add(int number, const DPoint3& p) { grid_.add(number, p); }

private:
  BoxGrid grid_;
  double tolerance_;
};

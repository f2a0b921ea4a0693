// A growable 1-based array of owned evaluation points, as evaluators and meshes keep them
// (quadrature locations, plot points); existing points stay in place when it grows.
#pragma once

#include <memory>
#include <vector>

#include "eval/BasisPoint.h"

class BasisPointArray {
public:
  int count = 0;
  int capacity = 0;

  // Grows to the larger of n and capacity (new points constructed, old ones kept), then
  // sets the count to n.
  void resize(int n, int capacity);
  // Destroys every point and frees the array.
  void release();
  BasisPoint& operator[](int i) { return *points_[i]; }
  const BasisPoint& operator[](int i) const { return *points_[i]; }

private:
  std::vector<std::unique_ptr<BasisPoint>> points_{1};
};

// LPointVector: 1-based vector of integer (x, y) points, the device-coordinate polylines of
// display lists, page exports and plot windows.
#pragma once

#include "geometry/LPoint.h"
#include "vector/LVector.h"
#include "vector/RecordVector.h"

struct LPointVectorTraits : VectorTraitsBase<LPoint> {
  VECTOR_FAMILY_TEXTS(LPointVector, "LPOINTVECTORREF")
  // " (%*d,%*d)".
  static void print_value(FILE* file, const LPoint& p, int width);
};

class LPointVector : public RecordVector<LPointVectorTraits> {
public:
  using RecordVector::RecordVector;
  // Element indices in ascending order of x (axis 1) or y (axis 2); any other axis raises
  // the index error.
  void sort_index(LVector& idx, int axis) const;
  // Title line, then "%5u (%*d,%*d)" rows.
  void print(FILE* file, const char* title, int width) const;
};

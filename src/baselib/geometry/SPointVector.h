// SPointVector: 1-based vector of float (x, y) points, for vertex lists where memory
// matters more than precision (display lists store and replay them as 32-bit words).
#pragma once

#include "vector/LVector.h"
#include "vector/RecordVector.h"
#include "geometry/SPoint.h"

struct SPointVectorTraits : VectorTraitsBase<SPoint> {
  VECTOR_FAMILY_TEXTS(SPointVector, "SPOINTVECTORREF")
  // " (x,y)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const SPoint& p, int digits);
};

class SPointVector : public RecordVector<SPointVectorTraits> {
public:
  using RecordVector::RecordVector;
  // Index of the first element whose every coordinate is within tol of p's, bounds
  // inclusive (each difference formed in float, compared in double): a tolerance of 0
  // matches an exact duplicate, a NaN coordinate never matches. Otherwise p is pushed and
  // the new length returned.
  int push_unique(const SPoint& p, float tol);
  // Element indices in ascending order of x (axis 1) or y (axis 2); any other axis raises
  // the index error.
  void sort_index(LVector& idx, int axis) const;
  // Title line, then "%5u (x,y)" rows.
  void print(FILE* file, const char* title, int digits) const;
};

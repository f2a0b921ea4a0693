// SPoint3Vector: 1-based vector of float (x, y, z) points.
#pragma once

#include "vector/LVector.h"
#include "vector/RecordVector.h"
#include "geometry/SPoint.h"

struct SPoint3VectorTraits : VectorTraitsBase<SPoint3> {
  VECTOR_FAMILY_TEXTS(SPoint3Vector, "SPOINT3VECTORREF")
  // " (x,y,z)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const SPoint3& p, int digits);
};

class SPoint3Vector : public RecordVector<SPoint3VectorTraits> {
public:
  using RecordVector::RecordVector;
  // Element indices in ascending order of x, y or z (axis 1, 2, 3); any other axis raises
  // the index error.
  void sort_index(LVector& idx, int axis) const;
  // Title line, then "%5u (x,y,z)" rows.
  void print(FILE* file, const char* title, int digits) const;
};

// SPoint4Vector: 1-based vector of float (x, y, z, w) points; the 3-D plot views build their
// vertex lists in it, with a palette index held as a float in w.
#pragma once

#include "vector/LVector.h"
#include "vector/RecordVector.h"
#include "geometry/SPoint.h"

struct SPoint4VectorTraits : VectorTraitsBase<SPoint4> {
  VECTOR_FAMILY_TEXTS(SPoint4Vector, "SPOINT4VECTORREF")
  // " (x,y,z,w)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const SPoint4& p, int digits);
};

class SPoint4Vector : public RecordVector<SPoint4VectorTraits> {
public:
  using RecordVector::RecordVector;
  // As SPointVector::push_unique, comparing all four components, w included.
  int push_unique(const SPoint4& p, float tol);
  // Element indices in ascending order of x, y, z or w (axis 1 to 4); any other axis raises
  // the index error.
  void sort_index(LVector& idx, int axis) const;
  // Title line, then "%5u (x,y,z,w)" rows.
  void print(FILE* file, const char* title, int digits) const;
};

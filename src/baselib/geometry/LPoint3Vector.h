// LPoint3Vector: 1-based vector of integer (x, y, z) triples, such as the vertex-index
// triples of faces read from surface files and of the 3-D plot views' triangles.
#pragma once

#include "geometry/LPoint.h"
#include "vector/LVector.h"
#include "vector/RecordVector.h"

struct LPoint3VectorTraits : VectorTraitsBase<LPoint3> {
  VECTOR_FAMILY_TEXTS(LPoint3Vector, "LPOINT3VECTORREF")
  // " (%*d,%*d,%*d)".
  static void print_value(FILE* file, const LPoint3& p, int width);
};

class LPoint3Vector : public RecordVector<LPoint3VectorTraits> {
public:
  using RecordVector::RecordVector;
  // Index of the first element equal to p in x, y and z; otherwise p is pushed and the
  // new length returned.
  int push_unique(const LPoint3& p);
  // Element indices in ascending order of x, y or z (axis 1, 2, 3); any other axis raises
  // the index error.
  void sort_index(LVector& idx, int axis) const;
  // Title line, then "%5u (%*d,%*d,%*d)" rows.
  void print(FILE* file, const char* title, int width) const;
};

// DPoint2Vector: 1-based vector of plane points, carrying boundary polylines, plot outlines
// and projected drawings through the mesh, domain, plot and drawing code.
#pragma once

#include "geometry/DPoint.h"
#include "vector/LVector.h"
#include "vector/RecordVector.h"

struct DPoint2VectorTraits : VectorTraitsBase<DPoint2> {
  VECTOR_FAMILY_TEXTS(DPoint2Vector, "DPOINT2VECTORREF")
  // Views print the same way as owning vectors.
  static constexpr const char* header_format = "%s DPoint2Vector(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s DPoint2Vector(%d,%d,%p)%s";
  // " (x,y)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const DPoint2& p, int digits);
};

class DPoint2Vector : public RecordVector<DPoint2VectorTraits> {
public:
  using RecordVector::RecordVector;

  // Index of the first element whose every coordinate differs from p's by strictly less
  // than tol; otherwise p is pushed and the new length returned (tol 0 always appends).
  int push_unique(const DPoint2& p, double tol);
  // Fills idx with the element indices in ascending order of x (axis 1) or y (axis 2);
  // any other axis raises the index error.
  void sort_index(LVector& idx, int axis) const;
  // Title line, then "%5u (x,y)" rows.
  void print(FILE* file, const char* title, int digits) const;
  // "        title [length]" line, then the rows of print.
  void print_counted(FILE* file, const char* title, int digits) const;
};

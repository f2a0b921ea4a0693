// DPoint4Vector: 1-based vector of points with a fourth coordinate w, the control points
// (with weights) of the rational curves and surfaces.
#pragma once

#include "geometry/DPoint.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "vector/RecordVector.h"

struct DPoint4VectorTraits : VectorTraitsBase<DPoint4> {
  VECTOR_FAMILY_TEXTS(DPoint4Vector, "DPOINT4VECTORREF")
  static constexpr const char* header_format = "%s DPoint4Vector(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s DPoint4Vector(%d,%d,%p)%s";
  // " (x,y,z,w)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const DPoint4& p, int digits);
};

class DPoint4Vector : public RecordVector<DPoint4VectorTraits> {
public:
  using RecordVector::RecordVector;

  // Fills idx with the element indices in ascending order of x, y, z or w (axis 1 to 4);
  // any other axis raises the index error.
  void sort_index(LVector& idx, int axis) const;
  // As DPoint3Vector::interpolate, on all four coordinates.
  DPoint4 interpolate(const DVector& t, int& hint, double x) const;
  // Title line, then "%5u (x,y,z,w)" rows.
  void print(FILE* file, const char* title, int digits) const;
};

// DPoint3Vector: 1-based vector of space points, the node coordinates and 3-D outlines of
// the mesh, plot and transfer-file code; the view transform projects it to a DPoint2Vector.
#pragma once

#include "geometry/DPoint.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "vector/RecordVector.h"

struct DPoint3VectorTraits : VectorTraitsBase<DPoint3> {
  VECTOR_FAMILY_TEXTS(DPoint3Vector, "DPOINT3VECTORREF")
  static constexpr const char* header_format = "%s DPoint3Vector(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s DPoint3Vector(%d,%d,%p)%s";
  // " (x,y,z)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const DPoint3& p, int digits);
};

class DPoint3Vector : public RecordVector<DPoint3VectorTraits> {
public:
  using RecordVector::RecordVector;

  // Index of the first element whose every coordinate differs from p's by strictly less
  // than tol; otherwise p is pushed and the new length returned (tol 0 always appends).
  int push_unique(const DPoint3& p, double tol);
  // Fills idx with the element indices in ascending order of x, y or z (axis 1, 2, 3);
  // any other axis raises the index error.
  void sort_index(LVector& idx, int axis) const;
  // The point at parameter x along the polyline whose ascending parameters are t (one per
  // point): the first or last point outside t's range, else the linear blend of the two
  // points of the interval DVector::locate finds (hint read and written as there).
  DPoint3 interpolate(const DVector& t, int& hint, double x) const;
  // Title line, then "%5u (x,y,z)" rows.
  void print(FILE* file, const char* title, int digits) const;
};

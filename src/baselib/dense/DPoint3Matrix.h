// Two-index table of DPoint3 records: derivative tables and weighted sums of the spline
// surface code.
#pragma once

#include "geometry/DPoint.h"
#include "dense/PointMatrix.h"

class DPoint3Matrix;

struct DPoint3MatrixTraits {
  using Element = DPoint3;
  using Family = DPoint3Matrix;
  MATRIX_FAMILY_TEXTS(DPoint3Matrix)
  static void print_element(FILE* file, const DPoint3& p, int, BString&) { p.print(file, "", "\n", 12, 3); }
};

class DPoint3Matrix : public PointMatrix<DPoint3MatrixTraits> {
public:
  DPoint3Matrix() = default;
  DPoint3Matrix(int rows, int columns, int capacity = 0) : PointMatrix(rows, columns, capacity) {}
};

extern template class MatrixHeader<DPoint3MatrixTraits>;
extern template class PointMatrix<DPoint3MatrixTraits>;

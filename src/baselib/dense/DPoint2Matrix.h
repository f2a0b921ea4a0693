// Two-index table of DPoint2 records: derivative tables and weighted sums of the spline
// surface code.
#pragma once

#include "geometry/DPoint.h"
#include "dense/PointMatrix.h"

class DPoint2Matrix;

struct DPoint2MatrixTraits {
  using Element = DPoint2;
  using Family = DPoint2Matrix;
  MATRIX_FAMILY_TEXTS(DPoint2Matrix)
  static void print_element(FILE* file, const DPoint2& p, int, BString&) { p.print(file, "", "\n", 12); }
};

class DPoint2Matrix : public PointMatrix<DPoint2MatrixTraits> {
public:
  DPoint2Matrix() = default;
  DPoint2Matrix(int rows, int columns, int capacity = 0) : PointMatrix(rows, columns, capacity) {}
};

extern template class MatrixHeader<DPoint2MatrixTraits>;
extern template class PointMatrix<DPoint2MatrixTraits>;

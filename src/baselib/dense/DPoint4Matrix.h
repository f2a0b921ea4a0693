// Two-index table of DPoint4 records: derivative tables and weighted sums of the spline
// surface code.
#pragma once

#include "geometry/DPoint.h"
#include "dense/PointMatrix.h"

class DPoint4Matrix;

struct DPoint4MatrixTraits {
  using Element = DPoint4;
  using Family = DPoint4Matrix;
  MATRIX_FAMILY_TEXTS(DPoint4Matrix)
  static void print_element(FILE* file, const DPoint4& p, int, BString&) { p.print(file, "", "\n", 12); }
};

class DPoint4Matrix : public PointMatrix<DPoint4MatrixTraits> {
public:
  DPoint4Matrix() = default;
  DPoint4Matrix(int rows, int columns, int capacity = 0) : PointMatrix(rows, columns, capacity) {}
};

extern template class MatrixHeader<DPoint4MatrixTraits>;
extern template class PointMatrix<DPoint4MatrixTraits>;

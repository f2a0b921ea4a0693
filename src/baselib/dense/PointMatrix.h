// The operation names of the point matrix families (DPoint2Matrix, DPoint3Matrix,
// DPoint4Matrix) on the shared matrix header: row and column loads from point vectors, row
// fills, and the prints in which every element is a point record ending its own line.
#pragma once

#include "dense/MatrixHeader.h"

// The traits of a point family add nothing to those of MatrixHeader; their print_element
// writes the record by its own print with an empty name, 12 significant digits and the tail
// "\n" (the digits argument is not used).
template <class Traits>
class PointMatrix : public MatrixHeader<Traits> {
  using Base = MatrixHeader<Traits>;

public:
  using Element = typename Traits::Element;
  using Family = typename Traits::Family;

  PointMatrix() = default;
  PointMatrix(int rows, int columns, int capacity = 0) : Base(rows, columns, capacity) {}

  // (i, j) = v[offset + i] for the rows v holds past the offset, the zero point after them.
  template <class Vector>
  Family& SetColumn(const Vector& v, int j, int offset) {
    this->PutColumn(v, j, offset);
    return this->self();
  }
  // (i, j) = v[offset + j] for the columns v holds past the offset, the zero point after them.
  template <class Vector>
  Family& SetRow(const Vector& v, int i, int offset) {
    this->PutRow(v, i, offset);
    return this->self();
  }
  // (i, 1..J) = p.
  Family& FillRow(int i, const Element& p) {
    Base::SetRow(i, p);
    return this->self();
  }
  // Square only: every element off, the diagonal diag ("MATRIX DIMENSION ERROR" otherwise).
  Family& SetDiagonal(const Element& off, const Element& diag) {
    Base::SetDiagonal(off, diag);
    return this->self();
  }
  // Title line, then each row's J elements followed by a line end.
  void PrintAll(FILE* file, const char* title) const { this->PrintRows(file, title, 12); }
};

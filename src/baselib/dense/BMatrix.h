// Dense unsigned 8-bit matrix: flag tables (fills keep the low 8 bits of the value).
#pragma once

#include <cstdint>

#include "dense/IntegerMatrixTraits.h"
#include "dense/MatrixHeader.h"

class BMatrix;

struct BMatrixTraits : IntegerMatrixTraits<uint8_t, BMatrix> {
  MATRIX_FAMILY_TEXTS(BMatrix)
};

class BMatrix : public MatrixHeader<BMatrixTraits> {
public:
  BMatrix() = default;
  BMatrix(int rows, int columns, int capacity = 0) : MatrixHeader(rows, columns, capacity) {}

  // The fills take an integer and store its low 8 bits.
  void Fill(int value) { MatrixHeader::Fill(static_cast<uint8_t>(value)); }
  void SetRow(int k, int value) { MatrixHeader::SetRow(k, static_cast<uint8_t>(value)); }
  void SetDiagonal(int off, int diag) {
    MatrixHeader::SetDiagonal(static_cast<uint8_t>(off), static_cast<uint8_t>(diag));
  }
};

extern template class MatrixHeader<BMatrixTraits>;

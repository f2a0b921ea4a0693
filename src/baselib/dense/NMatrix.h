// Dense unsigned 16-bit matrix: index tables (fills keep the low 16 bits of the value).
#pragma once

#include <cstdint>

#include "dense/IntegerMatrixTraits.h"
#include "dense/MatrixHeader.h"

class NMatrix;

struct NMatrixTraits : IntegerMatrixTraits<uint16_t, NMatrix> {
  MATRIX_FAMILY_TEXTS(NMatrix)
};

class NMatrix : public MatrixHeader<NMatrixTraits> {
public:
  NMatrix() = default;
  NMatrix(int rows, int columns, int capacity = 0) : MatrixHeader(rows, columns, capacity) {}

  // The fills take an integer and store its low 16 bits.
  void Fill(int value) { MatrixHeader::Fill(static_cast<uint16_t>(value)); }
  void SetRow(int k, int value) { MatrixHeader::SetRow(k, static_cast<uint16_t>(value)); }
  void SetDiagonal(int off, int diag) {
    MatrixHeader::SetDiagonal(static_cast<uint16_t>(off), static_cast<uint16_t>(diag));
  }
};

extern template class MatrixHeader<NMatrixTraits>;

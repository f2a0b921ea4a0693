// Dense unsigned 8-bit matrix: flag tables (fills keep the low 8 bits of the value).
#pragma once

#include <cstdint>

#include "IntegerMatrixTraits.h"
#include "MatrixHeader.h"

class BMatrix;

struct BMatrixTraits : IntegerMatrixTraits<uint8_t, BMatrix> {
  MATRIX_FAMILY_TEXTS(BMatrix)
};

class BMatrix : public MatrixHeader<BMatrixTraits> {
public:
  BMatrix() = default;
  BMatrix(int rows, int columns, int capacity = 0) : MatrixHeader(rows, columns, capacity) {}
};

extern template class MatrixHeader<BMatrixTraits>;

// Dense signed 32-bit matrix: index and map tables, with a hexadecimal print beside the
// decimal ones.
#pragma once

#include <cstdint>

#include "dense/IntegerMatrixTraits.h"
#include "dense/MatrixHeader.h"

class LMatrix;

struct LMatrixTraits : IntegerMatrixTraits<int32_t, LMatrix> {
  MATRIX_FAMILY_TEXTS(LMatrix)
};

class LMatrix : public MatrixHeader<LMatrixTraits> {
public:
  LMatrix() = default;
  LMatrix(int rows, int columns, int capacity = 0) : MatrixHeader(rows, columns, capacity) {}

  // Print with elements " %*x".
  void PrintHex(FILE* file, const char* title, int width, int per_group) const {
    print_grouped(file, title, width, per_group, &LMatrixTraits::print_hex);
  }
};

extern template class MatrixHeader<LMatrixTraits>;

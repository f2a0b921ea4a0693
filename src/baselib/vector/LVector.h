// LVector: the 1-based vector of signed 32-bit integers, the engine's list of node, cell,
// side and equation numbers and the index permutations of every family's index sort.
#pragma once

#include <cstdint>

#include "vector/IntegerVector.h"

struct LVectorTraits : VectorTraitsBase<int32_t> {
  VECTOR_FAMILY_TEXTS(LVector, "LVECTORREF")
  // "%*d" with the caller's width.
  static void print_value(FILE* file, const int32_t& x, int width) {
    fprintf(file, "%*d", width, x);
  }
};

// The contract, the list operations of ScalarVector and the wrap-around arithmetic of
// IntegerVector: two's complement, division truncating toward zero (the most negative value
// divided by -1 stays itself), a zero divisor raising "Divide by Zero in LVector::<op>".
class LVector : public IntegerVector<LVectorTraits> {
public:
  using IntegerVector::IntegerVector;
};

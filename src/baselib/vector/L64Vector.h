// L64Vector: the 1-based vector of signed 64-bit integers, for values too wide for an LVector
// (the file positions of the plot records a viewer has found, for one).
#pragma once

#include <cstdint>

#include "vector/IntegerVector.h"

struct L64VectorTraits : VectorTraitsBase<int64_t> {
  VECTOR_FAMILY_TEXTS(L64Vector, "L64VECTORREF")
  // "%*lld" with the caller's width.
  static void print_value(FILE* file, const int64_t& x, int width) {
    fprintf(file, "%*lld", width, static_cast<long long>(x));
  }
  // find_magnitude compares the low 32 bits read as a signed 32-bit integer, so values
  // within that range compare by their true magnitudes.
  static int64_t magnitude(int64_t x) {
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(x));
    return low < 0 ? -static_cast<int64_t>(low) : low;
  }
};

// The 64-bit twin of LVector: the same list, search, sort, arithmetic and print operations
// (ScalarVector, IntegerVector, VectorHeader) with 64-bit values; arithmetic wraps around in
// 64 bits. Its index permutations are L64Vectors: sort_index takes an L64Vector index (and
// L64Vector tie vectors). print_hex_labelled writes the whole 64-bit two's-complement pattern
// ("%*llxh").
class L64Vector : public IntegerVector<L64VectorTraits> {
public:
  using IntegerVector::IntegerVector;
};

// UVector: the 1-based vector of unsigned 32-bit integers (the script parser's keyword table).
#pragma once

#include <cstdint>

#include "vector/IntegerVector.h"

// Arithmetic modulo 2^32, division, searches and sorts unsigned. Prints show the 32 bits
// read as a signed number ("%*d"), so values from 2147483648 up appear negative; the
// hexadecimal print shows the unsigned value. find_magnitude compares the magnitudes of the
// bit patterns read as signed numbers.
struct UVectorTraits : VectorTraitsBase<uint32_t> {
  VECTOR_FAMILY_TEXTS(UVector, "UVECTORREF")
  static void print_value(FILE* file, const uint32_t& x, int width) {
    fprintf(file, "%*d", width, static_cast<int32_t>(x));
  }
  static int64_t magnitude(uint32_t x) {
    const int64_t s = static_cast<int32_t>(x);
    return s < 0 ? -s : s;
  }
};

class UVector : public IntegerVector<UVectorTraits> {
public:
  using IntegerVector::IntegerVector;
  // The family has no equality test.
  int equal(const UVector&) const = delete;
};

// NVector: the 1-based vector of unsigned 16-bit integers: variable, equation, region,
// boundary and surface numbers, flags and small counts.
#pragma once

#include <cstdint>

#include "vector/IntegerVector.h"

// Scalars come as int and are stored and compared as their low 16 bits; elements read out
// are 0..65535. Arithmetic is modulo 65536, division unsigned; the searches and sorts
// compare unsigned.
struct NVectorTraits : VectorTraitsBase<uint16_t> {
  VECTOR_FAMILY_TEXTS(NVector, "NVECTORREF")
  using Value = int;
  static uint16_t to_element(int v) { return static_cast<uint16_t>(v); }
  // "%*d" with the caller's width.
  static void print_value(FILE* file, const uint16_t& x, int width) {
    fprintf(file, "%*d", width, x);
  }
};

class NVector : public IntegerVector<NVectorTraits> {
public:
  using IntegerVector::IntegerVector;

  // 1 when the lengths are equal and every element of v occurs somewhere in this vector,
  // else 0. One-sided, ignoring order and multiplicity: [1, 2, 3] holds every element of
  // [1, 1, 1], so that test gives 1 while the reverse gives 0. same_members is the
  // symmetric comparison.
  int equal(const NVector& v) const;
  // True when a and b hold the same values the same number of times, in any order: the
  // comparison of two region or layer selections.
  static bool same_members(const NVector& a, const NVector& b);
};

// BVector: the 1-based vector of unsigned bytes: per-node and per-cell flags and marks,
// small codes and character data.
#pragma once

#include <cstdint>
#include <cstring>

#include "vector/IntegerVector.h"

// Scalars come as int and are kept as their low 8 bits; arithmetic is modulo 256, division,
// sorts and searches unsigned.
struct BVectorTraits : VectorTraitsBase<uint8_t> {
  VECTOR_FAMILY_TEXTS(BVector, "BVECTORREF")
  using Value = int;
  static uint8_t to_element(int v) { return static_cast<uint8_t>(v); }
  // "%*d" with the caller's width (no separating blank: the width gives the spacing).
  static void print_value(FILE* file, const uint8_t& x, int width) {
    fprintf(file, "%*d", width, x);
  }
};

class BVector : public IntegerVector<BVectorTraits> {
public:
  using IntegerVector::IntegerVector;

  // first, first+step, ... and last itself (fill_range).
  int range(int first, int step, int last) { return fill_range(first, step, last); }
  // element i = c * v's element i (nothing when v is this vector); grows to v's length and
  // limit when the limit is too small.
  void scale(int c, const BVector& v);
  // element = element AND m; element = element AND NOT m.
  void mask_and(int m);
  void mask_clear(int m);
  // Resized to v's length and limit when the length differs or the limit is smaller, then
  // a copy of v.
  void copy_resized(const BVector& v);
  // A copy of another one-byte family (flags), resized to its length when the lengths differ.
  template <class OneByteVector>
  void copy_from(const OneByteVector& v) {
    static_assert(sizeof(*v.data) == 1, "one-byte families only");
    if (length != v.length) resize(v.length, -1);
    if (length > 0) memcpy(data + 1, v.data + 1, static_cast<size_t>(length));
  }
  // The title line "\n        %s\n", every element as one character, then a newline.
  void print_chars(FILE* file, const char* title) const;
};

// BoolVector: the 1-based vector of byte flags, with the contract, the list operations and
// the print set of the byte vectors.
#pragma once

#include <cstdint>

#include "vector/ScalarVector.h"

// Flags are bytes (0 or any other value, as stored); scalars come as int and keep their low
// 8 bits. Prints write "%*d" per flag.
struct BoolVectorTraits : VectorTraitsBase<uint8_t> {
  VECTOR_FAMILY_TEXTS(BoolVector, "BOOLVECTORREF")
  using Value = int;
  static uint8_t to_element(int v) { return static_cast<uint8_t>(v); }
  static void print_value(FILE* file, const uint8_t& x, int width) {
    fprintf(file, "%*d", width, x);
  }
};

class BoolVector : public ScalarVector<BoolVectorTraits> {
public:
  using ScalarVector::ScalarVector;

  // print_labelled with "%*xh" per flag.
  void print_hex(FILE* file, const char* label, int width, int k) const {
    print_hex_labelled(file, label, width, k);
  }
};

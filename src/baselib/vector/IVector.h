// IVector: the 1-based vector of signed 16-bit integers: coefficient flags of the
// computational mesh and short number lists of the domain, parser and plots.
#pragma once

#include <cstdint>

#include "vector/IntegerVector.h"

// Scalars come as int and are stored and compared as their low 16 bits read as a signed
// number; arithmetic wraps modulo 65536 (-32768 negated or divided by -1 stays -32768).
struct IVectorTraits : VectorTraitsBase<int16_t> {
  VECTOR_FAMILY_TEXTS(IVector, "IVECTORREF")
  using Value = int;
  static int16_t to_element(int v) { return static_cast<int16_t>(v); }
  static void print_value(FILE* file, const int16_t& x, int width) {
    fprintf(file, "%*d", width, x);
  }
  // Sign-extended to 32 bits: -1 shows as ffffffffh.
  static void print_hex(FILE* file, const int16_t& x, int width) {
    fprintf(file, "%*xh", width, static_cast<unsigned>(static_cast<int32_t>(x)));
  }
};

class IVector : public IntegerVector<IVectorTraits> {
public:
  using IntegerVector::IntegerVector;

  // The title line "\n        %s\n", then rows "%5u | " of k elements written as basis codes
  // (print_basis_code), each row ended by a newline; width is not used.
  void print_codes(FILE* file, const char* title, int width, int k) const;
};

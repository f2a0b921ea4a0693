// LBVector: pairs of a signed 32-bit key and a byte in two parallel 1-based arrays.
#pragma once

#include <cstdint>

#include "vector/PairVector.h"

// The short-header family: its storage operations are traced under their own names and
// count against the calling thread without binding an owner.
struct LBVectorTraits {
  using Key = int32_t;
  using Value = uint8_t;
  static constexpr const char* family = "LBVector";
  static constexpr const char* create_label = "LBVector::create";
  static constexpr const char* resize_label = "LBVector::resize";
  static constexpr const char* release_label = "LBVector::release";
  static constexpr const char* zero_store_error = "LBVector zero store!";
  static constexpr bool traced = true;
  static bool spare_clean(const int32_t& a, const uint8_t& b) { return a == 0 && b == 0; }
  // " (%*d %3d)".
  static void print_pair(FILE* file, const int32_t& a, const uint8_t& b, int width) {
    fprintf(file, " (%*d %3d)", width, a, b);
  }
};

class LBVector : public PairVector<LBVectorTraits> {
public:
  using PairVector::PairVector;

  // Keeps the keys ascending; a stored key changes nothing. Returns the key's position.
  int insert_sorted(int a, uint8_t b) {
    bool equal = false;
    return insert_by_key(a, b, equal);
  }
  // Removes the first equal pair, shifting the tail down.
  void remove(int a, uint8_t b) {
    remove_first([this, a, b](int i) { return keys[i] == a && values[i] == b; });
  }
};

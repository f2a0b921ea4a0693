// LLVector: pairs of signed 32-bit integers in two parallel 1-based arrays: (row, position)
// cross indices of the sparse matrix, (cycle, value) debug flags, mesh work lists.
#pragma once

#include <cstdint>

#include "vector/PairVector.h"

struct LLVectorTraits {
  using Key = int32_t;
  using Value = int32_t;
  static constexpr const char* family = "LLVector";
  static constexpr const char* create_label = "LLVector::create";
  static constexpr const char* resize_label = "LLVector::xresize";
  static constexpr const char* release_label = "LLVector::release";
  static constexpr const char* zero_store_error = "LLVector zero store!";
  static constexpr bool traced = false;
  static bool spare_clean(const int32_t& a, const int32_t& b) { return a == 0 && b == 0; }
  // " (%*d %*d)".
  static void print_pair(FILE* file, const int32_t& a, const int32_t& b, int width) {
    fprintf(file, " (%*d %*d)", width, a, width, b);
  }
};

class LLVector : public PairVector<LLVectorTraits> {
public:
  using PairVector::PairVector;

  void xresize(int length, int limit) { resize(length, limit); }
  // Keeps the firsts ascending; a stored first returns its position unchanged.
  int insert_sorted(int a, int b) {
    bool equal = false;
    return insert_by_key(a, b, equal);
  }
  // Removes the first equal pair, shifting the tail down.
  void remove(int a, int b) {
    remove_first([this, a, b](int i) { return keys[i] == a && values[i] == b; });
  }
};

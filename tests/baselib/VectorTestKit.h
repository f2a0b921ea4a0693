// Test helper for the vector families, beside VectorTestSupport.h (prints, raised errors,
// byte tallies, element lists): a vector made from a value list, and index sorts with
// optional ties.
#pragma once

#include <vector>

#include "VectorTestSupport.h"

namespace vector_test {

// A vector of family V holding values in order (pushed, so the limit follows push growth).
template <class V, class T>
V vector_of(const std::vector<T>& values) {
  V v;
  for (const T& x : values) v.push(x);
  return v;
}

// keys.sort_index into index, with tie1 when it holds elements and tie2 as well when both do.
template <class V, class Index>
void sort_index_with(const V& keys, Index& index, const V& tie1, const V& tie2) {
  if (tie2.length > 0)
    keys.sort_index(index, tie1, tie2);
  else if (tie1.length > 0)
    keys.sort_index(index, tie1);
  else
    keys.sort_index(index);
}

}  // namespace vector_test

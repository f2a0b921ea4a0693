// Test helper for the vector families, beside VectorTestSupport.h (prints, raised errors,
// byte tallies, element lists, vectors made from value lists): nested vectors made from lists,
// index sorts with optional ties, and the printing of complex values in test messages.
#pragma once

#include <ostream>
#include <vector>

#include "support/ComplexPrint.h"
#include "math/DComplex.h"
#include "support/VectorTestSupport.h"

namespace vector_test {

// A nested vector V2 whose element i holds rows[i-1] (grown, then pushed).
template <class V2, class T>
V2 nested_of(const std::vector<std::vector<T>>& rows) {
  V2 v;
  for (const auto& r : rows) {
    const int i = v.grow();
    for (const T& x : r) v[i].push(x);
  }
  return v;
}

// The elements of a nested vector as lists.
template <class V2>
auto rows_of(const V2& v) {
  std::vector<decltype(values(v[1]))> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(values(v[i]));
  return out;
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

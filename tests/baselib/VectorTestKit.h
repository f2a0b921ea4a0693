// Test helper for the vector families, beside VectorTestSupport.h (prints and raised errors):
// vectors from value lists and back, index sorts with optional ties, address texts and the
// calling thread's byte tally.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "ThreadTable.h"
#include "VectorTestSupport.h"

// The "%p" text of an address, as the header prints show it.
inline std::string pointer_text(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

// The calling thread's bytes-in-use tally.
inline int64_t bytes_now() { return find_thread_record(-1)->bytes_in_use; }

// A vector of family V holding values in order (pushed, so the limit follows push growth).
template <class V, class T>
V vector_of(const std::vector<T>& values) {
  V v;
  for (const T& x : values) v.push(x);
  return v;
}

// Elements 1..length of v.
template <class V>
auto elements_of(const V& v) {
  using Element = std::remove_cvref_t<decltype(v[1])>;
  return std::vector<Element>(v.begin(), v.end());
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

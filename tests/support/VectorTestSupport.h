// Test helpers of the vector family tests: the text a print writes, the message of the
// run-time error an operation raises (with the program log it wrote meanwhile), and in
// namespace vector_test the byte tally, element lists and table-driven operation cases.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"
#include "support/Raised.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"

namespace vector_test {

using ::captured;
using ::raised;

inline int64_t bytes_now() { return find_thread_record(-1)->bytes_in_use; }

inline std::string pointer_text(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

// Elements 1..length of a vector as a list.
template <class V>
auto values(const V& v) {
  using E = std::remove_cvref_t<decltype(v[1])>;
  return std::vector<E>(v.begin(), v.end());
}

// v becomes the given elements (pushed onto an emptied vector).
template <class V, class X>
void assign(V& v, const std::vector<X>& xs) {
  v.resize(0, 0);
  for (const X& x : xs) v.push(x);
}

// A vector of family V holding values in order (pushed onto a new vector, so the limit
// follows push growth as a program that builds a vector sees it).
template <class V, class T>
V vector_of(const std::vector<T>& values) {
  V v;
  for (const T& x : values) v.push(x);
  return v;
}

// One table row for a vector family V: start elements, an operation returning its result
// (0 when it has none), the expected result and the expected elements afterwards.
template <class V, class X = int64_t>
struct OpCase {
  const char* what;
  std::vector<X> start;
  std::function<int64_t(V&)> op;
  int64_t result;
  std::vector<X> end;
};

// Runs every row on a fresh vector; elements are compared as X.
template <class V, class X>
void run_cases(const std::vector<OpCase<V, X>>& cases) {
  for (const auto& c : cases) {
    V v;
    assign(v, c.start);
    EXPECT_EQ(c.op(v), c.result) << c.what;
    std::vector<X> got;
    for (int i = 1; i <= v.length; ++i) got.push_back(static_cast<X>(v[i]));
    EXPECT_EQ(got, c.end) << c.what;
  }
}

}  // namespace vector_test

// Test helper for the vector families: vectors from value lists and back, index sorts with
// optional ties, the message of a raised run-time error, the text a print writes, and the
// calling thread's byte tally.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "RTException.h"
#include "ThreadTable.h"

// The message of the RTException (category 1) that body raises, "" when none is raised; the
// program log written meanwhile goes to log_text when given.
inline std::string raised(const std::function<void()>& body, std::string* log_text = nullptr) {
  LogCapture log(true);
  std::string message;
  try {
    body();
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_exec);
    message = e.message() ? e.message() : "";
  }
  if (log_text) *log_text = log.text();
  return message;
}

// What write prints to a file.
inline std::string captured(const std::function<void(FILE*)>& write) {
  FILE* f = tmpfile();
  write(f);
  fflush(f);
  std::string out(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  if (!out.empty() && fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  fclose(f);
  return out;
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

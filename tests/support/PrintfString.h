// Test helper: a printf format and its values written into a std::string, for expected
// message texts and trace labels built from numbers and pointers.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string printf_string(const char* f, ...) __attribute__((format(printf, 1, 2)));
inline std::string printf_string(const char* f, ...) {
  char text[1024];
  va_list args;
  va_start(args, f);
  vsnprintf(text, sizeof text, f, args);
  va_end(args);
  return text;
}

// Growth and print steps shared by the float rectangle and box (SRect2, SRect3).
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/BString.h"

namespace float_box {

// lo keeps its value only when it is smaller than low, hi only when it is larger than high
// (so a bound that is not a number takes the new value, and a new value that is not a number
// replaces the bound).
inline void widen(float& lo, float& hi, float low, float high) {
  lo = lo < low ? lo : low;
  hi = hi > high ? hi : high;
}

// "title (lower...) (upper...)" and a line end, the numbers by set_real, "," between them.
template <size_t N>
void print(FILE* file, const char* title, const float (&lower)[N], const float (&upper)[N]) {
  BString s;
  fprintf(file, "%s (", title ? title : "");
  for (size_t k = 0; k < N; ++k) {
    s.set_real(lower[k]);
    fprintf(file, "%s%s", s.c_str(), k + 1 < N ? "," : ") (");
  }
  for (size_t k = 0; k < N; ++k) {
    s.set_real(upper[k]);
    fprintf(file, "%s%s", s.c_str(), k + 1 < N ? "," : ")\n");
  }
}

}  // namespace float_box

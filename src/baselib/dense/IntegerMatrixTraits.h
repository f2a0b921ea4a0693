// Element traits shared by the integer matrix families (BMatrix, NMatrix, LMatrix): elements
// print as " %*d" at the given width, and in hexadecimal as " %*x".
#pragma once

#include <cstdio>

#include "base/BString.h"

template <class T, class FamilyType>
struct IntegerMatrixTraits {
  using Element = T;
  using Family = FamilyType;
  static void print_element(FILE* file, const T& x, int width, BString&) {
    fprintf(file, " %*d", width, static_cast<int>(x));
  }
  static void print_hex(FILE* file, const T& x, int width, BString&) {
    fprintf(file, " %*x", width, static_cast<unsigned>(x));
  }
};

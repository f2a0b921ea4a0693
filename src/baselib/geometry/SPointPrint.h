// One-line prints of single-precision points for the diagnostic files: a label, the
// components in parentheses with a given number of significant digits, and a trailing text.
#pragma once

#include <cstdio>

#include "geometry/SPoint.h"

// "<label>(x,y) <trailing>"; each component widened to double and formatted with digits
// significant characters (untrimmed).
void print_point2(const SPoint& p, FILE* file, const char* label, const char* trailing, int digits);
// "<label>(x,y,z) <trailing>".
void print_point3(const SPoint3& p, FILE* file, const char* label, const char* trailing,
                  int digits);
// "<label>(x,y,z,w) <trailing>".
void print_point4(const SPoint4& p, FILE* file, const char* label, const char* trailing,
                  int digits);

// The regular grid of the text exports and its number layout: one axis of evenly spaced
// sample points, and a row writer of width-15 numbers, five to a line.
#pragma once

#include <cstdio>

#include "base/BString.h"

// count points from lo to hi. A count below 2 has no spacing, so it samples the middle of
// the window once.
struct ExportAxis {
  int count = 1;
  double lo = 0, step = 0;
  ExportAxis(int n, double a, double b) {
    if (n >= 2) {
      count = n;
      lo = a;
      step = (b - a) / (n - 1);
    } else {
      lo = (a + b) / 2;
    }
  }
  double at(int i) const { return lo + (i - 1) * step; }
};

// 12 significant digits right-aligned in 15 columns, a line end after every fifth number.
struct ExportRow {
  FILE* file;
  int written = 0;
  void put(double x) {
    fprint_real(file, 12, 15, x);
    if (++written % 5 == 0) std::fputc('\n', file);
  }
  // The line end after the last value of a row (unless the fifth value just wrote it).
  void end() {
    if (written % 5 != 0) std::fputc('\n', file);
    written = 0;
  }
};

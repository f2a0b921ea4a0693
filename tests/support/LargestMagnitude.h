// Test helper: the largest magnitude of a range of a vector's elements, for bounds on residual
// rows. A NaN element is the answer, so a row that is not a number fails every bound.
#pragma once

#include <cmath>

#include "vector/DVector.h"

// Elements from..to (to = 0: the whole length); 0 for an empty range.
inline double largest_magnitude(const DVector& v, int from = 1, int to = 0) {
  if (to == 0) to = v.length;
  double m = 0;
  for (int i = from; i <= to; ++i) {
    const double a = std::fabs(v[i]);
    if (std::isnan(a)) return a;
    if (a > m) m = a;
  }
  return m;
}

// Tolerance reset and fitting: the fuzz lands on a power of ten of its start in
// (1e-7 size, 1e-6 size], never below the FUZZDIST floor.
#include "domain/Tolerances.h"

#include <algorithm>

void Tolerances::reset() {
  fuzz = minfuzz = gridlock = mergedist = 0;
  jointx = jointy = jointz = 0;
  xmergedist = ymergedist = zmergedist = 0;
  afuzz = 0.001;
  shortseg = 1e300;
}

void Tolerances::fit_to_size() {
  const double size = bounds.largest;
  double f = fuzz;
  if (size > 0) {
    if (f == 0) f = 1e-6;
    while (1e-7 * size > f) f *= 10;
    while (size * 1e-6 < f) f /= 10;
  }
  fuzz = std::max(minfuzz, f);
  gridlock = mergedist > 0 ? mergedist : fuzz;
  jointx = xmergedist > 0 ? xmergedist : gridlock;
  jointy = ymergedist > 0 ? ymergedist : gridlock;
  jointz = zmergedist > 0 ? zmergedist : gridlock;
}

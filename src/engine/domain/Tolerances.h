// The domain's bounding box and the distances under which points count as equal: refitted
// whenever a new boundary point widens the box, read by joint matching and edge making.
#pragma once

#include "geometry/Bounds.h"

struct Tolerances {
  Bounds bounds;
  double jointx = 0, jointy = 0, jointz = 0;           // per-axis joint tolerances
  double xmergedist = 0, ymergedist = 0, zmergedist = 0;  // explicit joint tolerances (0 = unset)
  double shortseg = 1e300;  // shortest boundary edge made so far
  double fuzz = 0;          // distance under which coordinates are equal
  double minfuzz = 0;       // FUZZDIST floor (0 = unset)
  double afuzz = 0.001;     // angle tolerance, radians
  double gridlock = 0;      // merge distance in use
  double mergedist = 0;     // explicit merge distance (0 = unset)

  // Clears every distance and explicit value; afuzz 0.001, shortseg 1e300. The bounds are
  // left to their own reset.
  void reset();
  // Derives fuzz, gridlock and the joint tolerances from the bounds' largest range.
  void fit_to_size();
};

// The value range of one plotted expression: the bounds a RANGE clause fixes and the extremes
// met while a frame was gathered, with where they were met.
#pragma once

#include "geometry/DPoint.h"

struct ValueRange {
  double lo = 0;   // RANGE lower value, or 1e300 when none was given
  double min = 0;  // least value met in the frame
  double hi = 0;   // RANGE upper value, or -1e300 when none was given
  double max = 0;  // greatest value met in the frame
  DPoint2 min_at;  // plot coordinates of the least value
  DPoint2 max_at;  // plot coordinates of the greatest value
};

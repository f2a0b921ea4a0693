// The problem domain as its boundary records need it so far: the dimension, the
// feature-pass count that decides joint merging, the tolerance record, the periodic maps and
// the coordinate names of the prints. The domain record proper grows from this one.
#pragma once

#include <cstdint>
#include <deque>

#include "domain/Periodic.h"
#include "domain/Tolerances.h"

class Domain {
public:
  Domain() {
    tolerances.bounds.reset();
    tolerances.reset();
  }
  // Map m (1..map count) or null.
  const Periodic* map(int m) const {
    return m >= 1 && m <= static_cast<int>(maps.size()) ? &maps[m - 1] : nullptr;
  }
  int map_count() const { return static_cast<int>(maps.size()); }
  // The name of coordinate k (1..5; 4 and 5 are the revolved frame's radius and angle).
  const char* coordinate_name(int k) const {
    return k >= 1 && k <= 5 ? coordinate_names[k] : "?";
  }

  int32_t dimension = 0;
  int32_t featurepasses = 2;
  Tolerances tolerances;
  std::deque<Periodic> maps;  // map m at position m - 1
  const char* coordinate_names[6] = {"", "x", "y", "z", "r", "phi"};
};

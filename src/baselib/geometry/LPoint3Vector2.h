// LPoint3Vector2: a 1-based vector of LPoint3Vector integer triple lists, such as one
// list of face vertex-index triples per group.
#pragma once

#include "geometry/LPoint3Vector.h"
#include "geometry/PointNestedVector.h"

struct LPoint3Vector2Traits {
  NESTED_FAMILY_TEXTS(LPoint3Vector2)
  static constexpr const char* drop_label = "LPoint3Vector2::drop_last";
};

class LPoint3Vector2 : public PointNestedVector<LPoint3Vector, LPoint3Vector2Traits> {
public:
  using PointNestedVector::PointNestedVector;
};

// DPoint3Vector2: a 1-based vector of DPoint3Vector space point lists, such as one
// node or outline list per region or surface.
#pragma once

#include "geometry/DPoint3Vector.h"
#include "geometry/PointNestedVector.h"

struct DPoint3Vector2Traits {
  NESTED_FAMILY_TEXTS(DPoint3Vector2)
  static constexpr const char* drop_label = "DPoint3Vector2::drop_last";
};

class DPoint3Vector2 : public PointNestedVector<DPoint3Vector, DPoint3Vector2Traits> {
public:
  using PointNestedVector::PointNestedVector;
};

// DPoint2Vector2: a 1-based vector of DPoint2Vector plane point lists, such as one
// boundary polyline or outline per region or curve.
#pragma once

#include "geometry/DPoint2Vector.h"
#include "geometry/PointNestedVector.h"

struct DPoint2Vector2Traits {
  NESTED_FAMILY_TEXTS(DPoint2Vector2)
  static constexpr const char* drop_label = "DPoint2Vector2::drop_last";
};

class DPoint2Vector2 : public PointNestedVector<DPoint2Vector, DPoint2Vector2Traits> {
public:
  using PointNestedVector::PointNestedVector;
};

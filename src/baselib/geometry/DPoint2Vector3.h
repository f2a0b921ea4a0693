// DPoint2Vector3: a 1-based vector of DPoint2Vector2 tables of plane point lists, one
// table per layer or stage.
#pragma once

#include "geometry/DPoint2Vector2.h"
#include "geometry/PointNestedVector.h"

struct DPoint2Vector3Traits {
  NESTED_FAMILY_TEXTS(DPoint2Vector3)
  static constexpr const char* drop_label = "DPoint2Vector3::drop_last";
};

class DPoint2Vector3 : public PointNestedVector<DPoint2Vector2, DPoint2Vector3Traits> {
public:
  using PointNestedVector::PointNestedVector;
};

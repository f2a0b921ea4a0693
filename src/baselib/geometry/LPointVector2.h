// LPointVector2: a 1-based vector of LPointVector integer point lists, such as one
// device-coordinate polyline per drawn path.
#pragma once

#include "geometry/LPointVector.h"
#include "geometry/PointNestedVector.h"

struct LPointVector2Traits {
  NESTED_FAMILY_TEXTS(LPointVector2)
  static constexpr const char* drop_label = "LPointVector2::drop_last";
};

class LPointVector2 : public PointNestedVector<LPointVector, LPointVector2Traits> {
public:
  using PointNestedVector::PointNestedVector;
};

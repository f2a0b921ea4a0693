// BVector2: a 1-based vector of BVector flag arrays.
#pragma once

#include "vector/BVector.h"
#include "vector/NestedVector.h"

struct BVector2Traits {
  NESTED_FAMILY_TEXTS(BVector2)
};

class BVector2 : public NestedVector<BVector, BVector2Traits> {
public:
  using NestedVector::NestedVector;
};

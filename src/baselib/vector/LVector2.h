// LVector2: a 1-based vector of LVector lists: one node, cell or side list per region,
// boundary or equation.
#pragma once

#include "vector/LVector.h"
#include "vector/NestedVector.h"

struct LVector2Traits {
  NESTED_FAMILY_TEXTS(LVector2)
};

class LVector2 : public NestedVector<LVector, LVector2Traits> {
public:
  using NestedVector::NestedVector;
};

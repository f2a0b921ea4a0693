// LVector3: a 1-based vector of LVector2 tables (one table per layer).
#pragma once

#include "vector/LVector2.h"
#include "vector/NestedVector.h"

struct LVector3Traits {
  NESTED_FAMILY_TEXTS(LVector3)
};

class LVector3 : public NestedVector<LVector2, LVector3Traits> {
public:
  using NestedVector::NestedVector;
};

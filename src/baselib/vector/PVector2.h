// PVector2: a 1-based vector of PVector reference lists.
#pragma once

#include "vector/NestedVector.h"
#include "vector/PVector.h"

struct PVector2Traits {
  NESTED_FAMILY_TEXTS(PVector2)
};

class PVector2 : public NestedVector<PVector, PVector2Traits> {
public:
  using NestedVector::NestedVector;
};

// NVector2: a 1-based vector of NVector lists (per-region and per-plot number lists).
#pragma once

#include "vector/NVector.h"
#include "vector/NestedVector.h"

struct NVector2Traits {
  NESTED_FAMILY_TEXTS(NVector2)
};

class NVector2 : public NestedVector<NVector, NVector2Traits> {
public:
  using NestedVector::NestedVector;
};

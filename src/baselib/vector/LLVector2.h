// LLVector2: a 1-based vector of LLVector pair lists.
#pragma once

#include "vector/LLVector.h"
#include "vector/NestedVector.h"

struct LLVector2Traits {
  NESTED_FAMILY_TEXTS(LLVector2)
};

class LLVector2 : public NestedVector<LLVector, LLVector2Traits> {
public:
  using NestedVector::NestedVector;
};

// LDVector2: a 1-based vector of LDVector sparse rows (per-region (node, spacing)
// border lists, lists of sparse vectors).
#pragma once

#include "vector/LDVector.h"
#include "vector/NestedVector.h"

struct LDVector2Traits {
  NESTED_FAMILY_TEXTS(LDVector2)
};

class LDVector2 : public NestedVector<LDVector, LDVector2Traits> {
public:
  using NestedVector::NestedVector;
};

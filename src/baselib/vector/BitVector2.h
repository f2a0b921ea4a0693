// BitVector2: a 1-based vector of BitVector mark sets.
#pragma once

#include "vector/BitVector.h"
#include "vector/NestedVector.h"

struct BitVector2Traits {
  NESTED_FAMILY_TEXTS(BitVector2)
};

class BitVector2 : public NestedVector<BitVector, BitVector2Traits> {
public:
  using NestedVector::NestedVector;
};

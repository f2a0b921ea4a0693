// NVector3: a 1-based vector of NVector2 tables.
#pragma once

#include "vector/NVector2.h"
#include "vector/NestedVector.h"

struct NVector3Traits {
  NESTED_FAMILY_TEXTS(NVector3)
};

class NVector3 : public NestedVector<NVector2, NVector3Traits> {
public:
  using NestedVector::NestedVector;
};

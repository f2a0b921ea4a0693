// LVector4: a 1-based vector of LVector3 (the 3D front mesher's tables).
#pragma once

#include "vector/LVector3.h"
#include "vector/NestedVector.h"

struct LVector4Traits {
  NESTED_FAMILY_TEXTS(LVector4)
};

class LVector4 : public NestedVector<LVector3, LVector4Traits> {
public:
  using NestedVector::NestedVector;
};

// DVector4: a 1-based vector of DVector3 (a further level of ragged tables).
#pragma once

#include "vector/DVector3.h"
#include "vector/NestedVector.h"

struct DVector4Traits {
  NESTED_FAMILY_TEXTS(DVector4)
};

class DVector4 : public NestedVector<DVector3, DVector4Traits> {
public:
  using NestedVector::NestedVector;
};

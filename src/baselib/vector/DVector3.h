// DVector3: a 1-based vector of DVector2 tables (one table per layer or stage).
#pragma once

#include "vector/DVector2.h"
#include "vector/NestedVector.h"

struct DVector3Traits {
  NESTED_FAMILY_TEXTS(DVector3)
};

class DVector3 : public NestedVector<DVector2, DVector3Traits> {
public:
  using NestedVector::NestedVector;
};

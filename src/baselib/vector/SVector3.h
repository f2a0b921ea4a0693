// SVector3: a 1-based vector of SVector2 tables (a three-dimensional float table).
#pragma once

#include "vector/NestedVector.h"
#include "vector/SVector2.h"

struct SVector3Traits {
  NESTED_FAMILY_TEXTS(SVector3)
};

// The SVector2 operations one level up, serial only; clear empties each SVector2 and goes no
// deeper.
class SVector3 : public NestedVector<SVector2, SVector3Traits> {
public:
  using NestedVector::NestedVector;
};

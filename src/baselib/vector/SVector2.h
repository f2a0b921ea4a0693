// SVector2: a 1-based vector of SVectors (the rows of a two-dimensional float table), with the
// threaded arithmetic of SVector applied element by element.
#pragma once

#include "vector/NestedVector.h"
#include "vector/SVector.h"

struct SVector2Traits {
  NESTED_FAMILY_TEXTS(SVector2)
};

// The element-wise operations take an optional worker team as their last argument; each
// element is then spread over the whole team in turn. twosum (a, b, x) is b + x*a element by
// element, as in every nested family.
class SVector2 : public NestedVector<SVector, SVector2Traits> {
public:
  using NestedVector::NestedVector;
};

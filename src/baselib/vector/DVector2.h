// DVector2: a 1-based vector of DVector lists (one list of values per region, boundary or
// equation), with the threaded arithmetic of DVector applied element by element.
#pragma once

#include "vector/DVector.h"
#include "vector/NestedVector.h"

struct DVector2Traits {
  NESTED_FAMILY_TEXTS(DVector2)
};

// The element-wise operations take an optional worker team as their last argument; each
// element is then spread over the whole team in turn.
class DVector2 : public NestedVector<DVector, DVector2Traits> {
public:
  using NestedVector::NestedVector;

  // Square roots of every element in place ("Negative Square Root" as DVector::vsqrt).
  void vsqrt();
  // Resize(v.length, v.limit); element i = the square roots of v's element i.
  void vsqrt(const DVector2& v);
  // "%s(%d)\n" (title, length); then for r = 1..the largest element length, the r-th values
  // of all elements (0 where an element is shorter) printed as one DVector labelled
  // "%s[*][%d]" (title, r).
  void print_columns(FILE* file, const char* title, int digits, int k) const;
};

// DComplexVector2: a 1-based vector of DComplexVectors (the trial vectors and eigenvector sets
// of the complex eigenvalue solver), with the threaded arithmetic of DComplexVector applied
// element by element.
#pragma once

#include "vector/DComplexVector.h"
#include "vector/NestedVector.h"

struct DComplexVector2Traits {
  NESTED_FAMILY_TEXTS(DComplexVector2)
};

// Real scalars enter the element operations as x + 0i. The element-wise operations take an
// optional worker team as their last argument; each element is then spread over the whole
// team in turn. twosum (a, b, x) is b + x*a element by element, as in every nested family.
class DComplexVector2 : public NestedVector<DComplexVector, DComplexVector2Traits> {
public:
  using NestedVector::NestedVector;

  // Every element filled with x + 0i.
  void fill(double x);
  // The DComplexVector operation with x + 0i on every element 1..length.
  void addc(double x, ServiceThreadVector* workers = nullptr);
  void subc(double x, ServiceThreadVector* workers = nullptr);
  void mulc(double x, ServiceThreadVector* workers = nullptr);
  void divc(double x, ServiceThreadVector* workers = nullptr);
  // Element i = b_i + (x + 0i)*a_i; resized to (a.length, min(a.limit, b.limit)).
  void twosum(const DComplexVector2& a, const DComplexVector2& b, double x);
  // Element i = x*a_i + y*b_i.
  void twosum(const DComplexVector2& a, const DComplexVector2& b, double x, double y);
  // Resize(v.length, v.limit); a vector holding elements then raises "DComplexVector::vsqrt"
  // at its first element.
  void vsqrt(const DComplexVector2& v);
  // "%s(%d)\n" (title, length); then for j = 1..the largest element length, the real parts of
  // the j-th values of all elements (0 where an element is shorter) printed as one DVector
  // labelled "%s[*][%d]" (title, j). The imaginary parts are not shown.
  void print_columns(FILE* file, const char* title, int digits, int k) const;
};

// DComplexVector2: the real-scalar forms of the element operations, the refused square root
// and the column print of the real parts.
#include "vector/DComplexVector2.h"

#include "vector/DVector.h"

// Widens real scalars to complex ones and passes them to the nested-vector operations of the base
// class, which go through the elements. Only the fill and the column print loop over the elements
// here; the print turns the layout round, gathering the j-th value of every element into one row.
void DComplexVector2::fill(double x) {
  for (int i = 1; i <= length; ++i) elements[i].fill(x, 0);
}

void DComplexVector2::addc(double x, ServiceThreadVector* workers) {
  NestedVector::addc(DComplex{x, 0}, workers);
}

void DComplexVector2::subc(double x, ServiceThreadVector* workers) {
  NestedVector::subc(DComplex{x, 0}, workers);
}

void DComplexVector2::mulc(double x, ServiceThreadVector* workers) {
  NestedVector::mulc(DComplex{x, 0}, workers);
}

void DComplexVector2::divc(double x, ServiceThreadVector* workers) {
  NestedVector::divc(DComplex{x, 0}, workers);
}

void DComplexVector2::twosum(const DComplexVector2& a, const DComplexVector2& b, double x) {
  NestedVector::twosum(a, b, DComplex{x, 0});
}

void DComplexVector2::twosum(const DComplexVector2& a, const DComplexVector2& b, double x,
                             double y) {
  NestedVector::twosum(a, b, DComplex{x, 0}, DComplex{y, 0});
}

void DComplexVector2::vsqrt(const DComplexVector2& v) {
  // The shape is taken from v first, so an empty v returns quietly and elements[1] exists on both
  // sides otherwise.
  Resize(v.length, v.lim);
  if (length > 0) elements[1].vsqrt(v.elements[1]);
}

void DComplexVector2::print_columns(FILE* file, const char* title, int digits, int k) const {
  fprintf(file, "%s(%d)\n", vector_header::text_or_empty(title), length);
  int rows = 0;
  for (int i = 1; i <= length; ++i) rows = std::max(rows, elements[i].length);
  if (rows == 0) return;
  DVector column(length);
  for (int j = 1; j <= rows; ++j) {
    // The length test must come before the access. Elements of length 3 and 1 give three rows,
    // with 0 in the second place of rows 2 and 3.
    for (int i = 1; i <= length; ++i) column[i] = j <= elements[i].length ? elements[i][j].re : 0.0;
    char label[nested_vector::title_size];
    snprintf(label, sizeof label, "%s[*][%d]", vector_header::text_or_empty(title), j);
    column.print_labelled(file, label, digits, k);
  }
}

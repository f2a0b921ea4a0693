// DVector2 operations of its own: square roots and the column print.
#include "vector/DVector2.h"

void DVector2::vsqrt() {
  for (int i = 1; i <= length; ++i) elements[i].vsqrt();
}

void DVector2::vsqrt(const DVector2& v) {
  if (&v == this) {
    vsqrt();
    return;
  }
  Resize(v.length, v.lim);
  for (int i = 1; i <= length; ++i) elements[i].vsqrt(v.elements[i]);
}

void DVector2::print_columns(FILE* file, const char* title, int digits, int k) const {
  fprintf(file, "%s(%d)\n", vector_header::text_or_empty(title), length);
  int rows = 0;
  for (int j = 1; j <= length; ++j) rows = std::max(rows, elements[j].length);
  if (rows == 0) return;
  DVector column(length);
  for (int r = 1; r <= rows; ++r) {
    for (int j = 1; j <= length; ++j) column[j] = r <= elements[j].length ? elements[j][r] : 0.0;
    char label[nested_vector::title_size];
    snprintf(label, sizeof label, "%s[*][%d]", vector_header::text_or_empty(title), r);
    column.print_labelled(file, label, digits, k);
  }
}

// IVector's code listing.
#include "vector/IVector.h"

#include "vector/BasisCode.h"

void IVector::print_codes(FILE* file, const char* title, int, int k) const {
  fprintf(file, "\n        %s\n", vector_header::text_or_empty(title));
  k = std::max(k, 1);
  for (int i = 1; i <= length; i += k) {
    vector_header::print_row_index(file, i);
    for (int j = i, end = std::min(i + k - 1, length); j <= end; ++j)
      print_basis_code(file, data[j]);
    fputc('\n', file);
  }
}

// Dense complex double matrix: its element print and the shared code instantiated once.
#include "dense/DComplexMatrix.h"

template class MatrixHeader<DComplexMatrixTraits>;
template class FloatMatrix<DComplexMatrixTraits>;

void DComplexMatrixTraits::print_element(FILE* file, const Element& x, int, BString& scratch) {
  format_significant(scratch, 10, false, false, re(x));
  fprintf(file, "(%s,", scratch.c_str());
  format_significant(scratch, 10, false, false, im(x));
  fprintf(file, "%s)", scratch.c_str());
}

// Dense complex double matrix (DComplex: real part, then imaginary part, 16 bytes): the
// complex twin of DMatrix, in complex arithmetic with plain double sums; its rows, columns
// and matrix-vector products exchange elements with DComplexVector and DComplexVector2.
#pragma once

#include "math/DComplex.h"
#include "dense/FloatMatrix.h"

class DComplexMatrix;

struct DComplexMatrixTraits {
  using Element = DComplex;
  using Family = DComplexMatrix;
  using Accumulator = Element;
  MATRIX_FAMILY_TEXTS(DComplexMatrix)
  // The element's parts; the rest of the family reads and builds elements only through these.
  static double re(const Element& x) { return x.re; }
  static double im(const Element& x) { return x.im; }
  static Element make(double re, double im) { return Element{re, im}; }
  // "(%s,%s)": both parts by format_significant at 10 digits, untrimmed; digits is ignored.
  static void print_element(FILE* file, const Element& x, int digits, BString& scratch);
  static Element widen(const Element& x) { return x; }
  // DComplex arithmetic: (a + ib)(c + id) = (ac - bd) + i(ad + bc), the same four real
  // products whatever the operands hold, and the unscaled quotient
  // ((ce + fd) + i(cf - ed)) / (c² + d²) for (e + if) / (c + id).
  static Element multiply(const Element& x, const Element& y) { return x * y; }
  static Element product(const Element& x, const Element& y) { return x * y; }
  static Element narrow(const Element& s) { return s; }
  static Element divide(const Element& x, const Element& y) { return x / y; }
};

class DComplexMatrix : public FloatMatrix<DComplexMatrixTraits> {
public:
  using Complex = DComplexMatrixTraits::Element;

  DComplexMatrix() = default;
  DComplexMatrix(int rows, int columns, int capacity = 0)
      : FloatMatrix(rows, columns, capacity) {}

  using FloatMatrix::Fill;
  using FloatMatrix::PinRow;
  using FloatMatrix::PrintRows;
  using FloatMatrix::SetRow;
  // The fills by real and imaginary part.
  void Fill(double re, double im) { Fill(DComplexMatrixTraits::make(re, im)); }
  void SetRow(int k, double re, double im) { SetRow(k, DComplexMatrixTraits::make(re, im)); }
  void PinRow(int k, double re, double im) { PinRow(k, DComplexMatrixTraits::make(re, im)); }
  // Title line, then one line of elements per row (elements always at 10 digits).
  void PrintRows(FILE* file, const char* title) const { PrintRows(file, title, 10); }
};

extern template class MatrixHeader<DComplexMatrixTraits>;
extern template class FloatMatrix<DComplexMatrixTraits>;

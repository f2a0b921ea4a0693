// Dense complex double matrix (std::complex<double>: real part, then imaginary part, 16 bytes):
// the complex twin of DMatrix, in complex arithmetic with plain double sums.
#pragma once

#include <complex>

#include "FloatMatrix.h"

class DComplexMatrix;

struct DComplexMatrixTraits {
  using Element = std::complex<double>;
  using Family = DComplexMatrix;
  using Accumulator = Element;
  MATRIX_FAMILY_TEXTS(DComplexMatrix)
  // The element's parts; the rest of the family reads and builds elements only through these.
  static double re(const Element& x) { return x.real(); }
  static double im(const Element& x) { return x.imag(); }
  static Element make(double re, double im) { return Element(re, im); }
  // "(%s,%s)": both parts by format_significant at 10 digits, untrimmed; digits is ignored.
  static void print_element(FILE* file, const Element& x, int digits, BString& scratch);
  static Element widen(const Element& x) { return x; }
  // (a + ib)(c + id) = (ac - bd) + i(ad + bc), written out so that every product is the same
  // four real products whatever the operands hold.
  static Element multiply(const Element& x, const Element& y) {
    return make(re(x) * re(y) - im(x) * im(y), re(x) * im(y) + im(x) * re(y));
  }
  static Element product(const Element& x, const Element& y) { return multiply(x, y); }
  static Element narrow(const Element& s) { return s; }
  // (e + if) / (c + id) = ((ce + fd) + i(cf - ed)) / (c² + d²), unscaled.
  static Element divide(const Element& x, const Element& y) {
    const double c = re(y), d = im(y), e = re(x), f = im(x);
    const double q = c * c + d * d;
    return make((c * e + f * d) / q, (c * f - e * d) / q);
  }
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

// Dense complex double matrix (std::complex<double>: real part, then imaginary part, 16 bytes):
// the complex twin of DMatrix, in complex arithmetic with plain double sums.
#pragma once

#include <complex>

#include "FloatMatrix.h"

class DComplexMatrix;

struct DComplexMatrixTraits {
  using Element = std::complex<double>;
  using Family = DComplexMatrix;
  using Accumulator = std::complex<double>;
  MATRIX_FAMILY_TEXTS(DComplexMatrix)
  // "(%s,%s)": both parts by format_significant at 10 digits, untrimmed; digits is ignored.
  static void print_element(FILE* file, const Element& x, int digits, BString& scratch);
  static Element widen(const Element& x) { return x; }
  // (a + ib)(c + id) = (ac - bd) + i(ad + bc), written out so that every product is the same
  // four real products whatever the operands hold.
  static Element multiply(const Element& x, const Element& y) {
    return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
  }
  static Element product(const Element& x, const Element& y) { return multiply(x, y); }
  static Element narrow(const Element& s) { return s; }
  // (e + if) / (c + id) = ((ce + fd) + i(cf - ed)) / (c² + d²), unscaled.
  static Element divide(const Element& x, const Element& y) {
    const double c = y.real(), d = y.imag(), e = x.real(), f = x.imag();
    const double q = c * c + d * d;
    return {(c * e + f * d) / q, (c * f - e * d) / q};
  }
};

class DComplexMatrix : public FloatMatrix<DComplexMatrixTraits> {
public:
  using Complex = std::complex<double>;

  DComplexMatrix() = default;
  DComplexMatrix(int rows, int columns, int capacity = 0)
      : FloatMatrix(rows, columns, capacity) {}

  using FloatMatrix::Fill;
  using FloatMatrix::PinRow;
  using FloatMatrix::PrintRows;
  using FloatMatrix::SetRow;
  // The fills by real and imaginary part.
  void Fill(double re, double im) { Fill(Complex(re, im)); }
  void SetRow(int k, double re, double im) { SetRow(k, Complex(re, im)); }
  void PinRow(int k, double re, double im) { PinRow(k, Complex(re, im)); }
  // Title line, then one line of elements per row (elements always at 10 digits).
  void PrintRows(FILE* file, const char* title) const { PrintRows(file, title, 10); }
};

extern template class MatrixHeader<DComplexMatrixTraits>;
extern template class FloatMatrix<DComplexMatrixTraits>;

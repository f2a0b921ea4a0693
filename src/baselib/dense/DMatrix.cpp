// Dense double matrix: the operations that only the double family has, and its element print.
#include "dense/DMatrix.h"

// These definitions pair with the extern template declarations in the header, which stop including
// files from instantiating the members implicitly; removing them would leave those uses unresolved
// at link time.
template class MatrixHeader<DMatrixTraits>;
template class FloatMatrix<DMatrixTraits>;

namespace {
constexpr const char* submatrix_error = "Submatrix overrun";
}

void DMatrixTraits::print_element(FILE* file, const double& x, int digits, BString& scratch) {
  format_significant(scratch, digits, false, false, x);
  fprintf(file, " %s", scratch.c_str());
}

void DMatrix::Abs() {
  for (int i = 1; i <= I; ++i)
    for (int j = 1; j <= J; ++j) (*this)(i, j) = std::fabs((*this)(i, j));
}

void DMatrix::Symmetrize() {
  if (I != J) uncle(matrix_header::dimension_error);
  // Visiting only j > i handles each pair once, and the diagonal is its own mean.
  for (int i = 1; i <= I; ++i)
    for (int j = i + 1; j <= J; ++j) {
      const double mean = ((*this)(i, j) + (*this)(j, i)) * 0.5;
      (*this)(i, j) = mean;
      (*this)(j, i) = mean;
    }
}

DMatrix& DMatrix::ProductInto(const DMatrix& A, const DMatrix& B) {
  if (A.J != B.I || I != A.I || J != B.J) uncle(matrix_header::dimension_error);
  // Elements are stored while later sums still read A and B, so this matrix must not be an
  // operand.
  check_apart(A, B);
  for (int i = 1; i <= A.I; ++i)
    for (int j = 1; j <= B.J; ++j) {
      double s = 0;
      for (int k = 1; k <= A.J; ++k) s += A(i, k) * B(k, j);
      (*this)(i, j) = s;
    }
  return *this;
}

double DMatrix::RowNormSq(int a, int n) const {
  if (n <= 0) {
    // An empty row returns before check_row, so a is not validated in that case.
    if (J < 1) return 0.0;
    n = J;
  }
  check_row(a);
  check_span(0, n, J);
  double s = 0;
  const double* r = row(a);
  for (int k = 1; k <= n; ++k) s += r[k] * r[k];
  return s;
}

// The index reported is the first one below the range or the last one above it: first 2, n 3, size
// 4 refuses index 5.
void DMatrix::check_span(int first, int n, int size) const {
  if (first < 0) matrix_header::refuse_index(first + 1, size, DMatrixTraits::family, name);
  if (first + n > size) matrix_header::refuse_index(first + n, size, DMatrixTraits::family, name);
}

void DMatrix::check_fits(const DMatrix& B, int r0, int c0) const {
  if (r0 < 1 || c0 < 1 || r0 + B.I - 1 > I || c0 + B.J - 1 > J) uncle(submatrix_error);
}

void DMatrix::PutSubmatrix(const DMatrix& B, int r0, int c0) {
  check_fits(B, r0, c0);
  if (&B == this || B.I <= 0 || B.J <= 0) return;  // the matrix itself fits only at (1, 1)
  // Elements are 1-based within a row, hence + 1 on the source and + c0 on the target.
  for (int i = 1; i <= B.I; ++i) std::copy_n(B.row(i) + 1, B.J, row(r0 + i - 1) + c0);
}

// Adding the matrix to itself at (1, 1) is allowed and doubles each element.
void DMatrix::AddSubmatrix(const DMatrix& B, int r0, int c0) {
  check_fits(B, r0, c0);
  if (B.J <= 0) return;
  for (int i = 1; i <= B.I; ++i) {
    const double* b = B.row(i);
    double* a = row(r0 + i - 1) + c0 - 1;
    for (int j = 1; j <= B.J; ++j) a[j] += b[j];
  }
}

double DMatrix::row_max(int i, int& column) const {
  check_row(i);
  const double* r = row(i);
  double best = 0.0;
  column = i;
  // The strict comparison keeps the leftmost of equal maxima and passes over negatives and NaN.
  // For i = 2 and the row (9, -3, 4, 4), the result is 4 with column 3.
  for (int j = i; j <= J; ++j)
    if (r[j] > best) {
      best = r[j];
      column = j;
    }
  return best;
}

// Arithmetic shared by the floating-point matrix families (DMatrix, DComplexMatrix): scaling,
// sums that grow to the larger shape, products with aliasing checks, matrix-vector products.
#pragma once

#include <algorithm>

#include "dense/MatrixHeader.h"

// The traits of a floating-point family add to those of MatrixHeader:
//
//   using Accumulator = ...;                       type inner products are summed in
//   static Accumulator widen(const Element&);      an element as an accumulator value
//   static Accumulator product(const Element&, const Element&)
//                                                  a product formed in element precision
//   static Element narrow(const Accumulator&);     the one rounding when a sum is stored
//   static Element multiply(const Element&, const Element&)
//   static Element divide(const Element&, const Element&)
//
// DMatrix sums in long double (64-bit mantissa) and rounds once; DComplexMatrix sums in
// plain complex double.
template <class Traits>
class FloatMatrix : public MatrixHeader<Traits> {
  using Base = MatrixHeader<Traits>;

public:
  using Element = typename Traits::Element;
  using Family = typename Traits::Family;
  using Accumulator = typename Traits::Accumulator;
  using Base::data;
  using Base::I;
  using Base::J;
  using Base::Lim;
  using Base::elements;

  FloatMatrix() = default;
  FloatMatrix(int rows, int columns, int capacity = 0) : Base(rows, columns, capacity) {}

  // ---- In-place element operations.

  // Every allocated element (all Lim) times factor.
  void Scale(const Element& factor) {
    Element* e = elements();
    for (int32_t n = 0; n < Lim; ++n) e[n] = Traits::multiply(e[n], factor);
  }
  // Every allocated element negated.
  void Negate() {
    Element* e = elements();
    for (int32_t n = 0; n < Lim; ++n) e[n] = -e[n];
  }
  // Row i times v[i]; v must hold at least I elements.
  template <class Vector>
  void ScaleRows(const Vector& v) {
    if (v.length < I) uncle(matrix_header::dimension_error);
    for (int i = 1; i <= I; ++i)
      for (int j = 1; j <= J; ++j) (*this)(i, j) = Traits::multiply((*this)(i, j), v[i]);
  }
  // Column j times v[j]; v must hold at least J elements.
  template <class Vector>
  void ScaleColumns(const Vector& v) {
    if (v.length < J) uncle(matrix_header::dimension_error);
    for (int i = 1; i <= I; ++i)
      for (int j = 1; j <= J; ++j) (*this)(i, j) = Traits::multiply((*this)(i, j), v[j]);
  }

  // ---- Sums with a second matrix: in place for equal shapes, else through a work matrix of
  // the larger shape, which is then copied in (elements outside an operand count as 0).

  // this + w·B
  Family& Addw(const FloatMatrix& B, const Element& w) {
    return combine(B, false, [&w](const Element& a, const Element& b) {
      return a + Traits::multiply(w, b);
    });
  }
  Family& Add(const FloatMatrix& B) {
    return combine(B, false, [](const Element& a, const Element& b) { return a + b; });
  }
  Family& Sub(const FloatMatrix& B) {
    return combine(B, false, [](const Element& a, const Element& b) { return a - b; });
  }
  // Element-wise product; outside the overlap of the two shapes the result is 0.
  Family& Mul(const FloatMatrix& B) {
    return combine(B, true, [](const Element& a, const Element& b) {
      return Traits::multiply(a, b);
    });
  }
  // Element-wise quotient (IEEE rules, no zero guard); 0 outside the overlap.
  Family& Div(const FloatMatrix& B) {
    return combine(B, true, [](const Element& a, const Element& b) {
      return Traits::divide(a, b);
    });
  }

  // this = A + w·B. A is read over this matrix's shape before the call and must cover it;
  // this grows (contents kept) to the larger of its shape and B's.
  Family& SetAddw(const FloatMatrix& A, const FloatMatrix& B, const Element& w) {
    if (A.I < I || A.J < J) uncle(matrix_header::dimension_error);
    if (B.I == I && B.J == J) {
      for (int i = 1; i <= I; ++i)
        for (int j = 1; j <= J; ++j) (*this)(i, j) = A(i, j) + Traits::multiply(w, B(i, j));
      return this->self();
    }
    const int old_rows = I, old_columns = J;
    const int rows = std::max(I, B.I), columns = std::max(J, B.J);
    if (I < B.I || J < B.J) this->Resize(rows, columns, 0);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) {
        Element x = i <= old_rows && j <= old_columns ? A(i, j) : Element{};
        if (i <= B.I && j <= B.J) x = x + Traits::multiply(w, B(i, j));
        (*this)(i, j) = x;
      }
    return this->self();
  }
  Family& SetAdd(const FloatMatrix& A, const FloatMatrix& B) {
    return SetAddw(A, B, Element{1});
  }

  // ---- Products into this matrix (resized when its shape differs; contents not kept).

  // this = A B; A.J must equal B.I.
  Family& Product(const FloatMatrix& A, const FloatMatrix& B) {
    if (A.J != B.I) uncle(matrix_header::dimension_error);
    check_apart(A, B);
    shape_result(A.I, B.J);
    const int n = A.J;
    for (int i = 1; i <= A.I; ++i)
      for (int j = 1; j <= B.J; ++j) {
        Accumulator s{};
        for (int k = 1; k <= n; ++k) s += Traits::product(A(i, k), B(k, j));
        (*this)(i, j) = Traits::narrow(s);
      }
    return this->self();
  }
  // this(i, j) = A(i, j) B(i, j); A and B of one shape.
  Family& ElementProduct(const FloatMatrix& A, const FloatMatrix& B) {
    if (A.I != B.I || A.J != B.J) uncle(matrix_header::dimension_error);
    check_apart(A, B);
    shape_result(A.I, A.J);
    for (int i = 1; i <= A.I; ++i)
      for (int j = 1; j <= A.J; ++j) (*this)(i, j) = Traits::multiply(A(i, j), B(i, j));
    return this->self();
  }
  // this = Aᵀ B (no conjugation); A.I must equal B.I.
  Family& TransposeProduct(const FloatMatrix& A, const FloatMatrix& B) {
    if (A.I != B.I) uncle(matrix_header::dimension_error);
    check_apart(A, B);
    shape_result(A.J, B.J);
    const int n = A.I;
    for (int i = 1; i <= A.J; ++i)
      for (int j = 1; j <= B.J; ++j) {
        Accumulator s{};
        for (int k = 1; k <= n; ++k) s += Traits::product(A(k, i), B(k, j));
        (*this)(i, j) = Traits::narrow(s);
      }
    return this->self();
  }
  // this = A Bᵀ, summed in element precision; A and B of one shape.
  Family& ProductTranspose(const FloatMatrix& A, const FloatMatrix& B) {
    if (A.I != B.I || A.J != B.J) uncle(matrix_header::dimension_error);
    check_apart(A, B);
    shape_result(A.I, B.I);
    const int n = A.J;
    for (int i = 1; i <= A.I; ++i)
      for (int j = 1; j <= B.I; ++j) {
        Element s{};
        for (int k = 1; k <= n; ++k) s = s + Traits::multiply(A(i, k), B(j, k));
        (*this)(i, j) = s;
      }
    return this->self();
  }
  // this = Aᵀ A. This must not be A ("MATRIX OVERWRITE"): the result would overwrite its input.
  Family& Gram(const FloatMatrix& A) {
    if (&A == this) uncle(matrix_header::overwrite_error);
    shape_result(A.J, A.J);
    for (int i = 1; i <= A.J; ++i)
      for (int k = 1; k <= A.J; ++k) {
        Accumulator s{};
        for (int l = 1; l <= A.I; ++l) s += Traits::product(A(l, i), A(l, k));
        (*this)(i, k) = Traits::narrow(s);
      }
    return this->self();
  }

  // ---- Matrix-vector products with this matrix A (y is resized to its length, contents
  // kept; y must not be x).

  // y = A x; length(x) = J, y gets length I.
  template <class Vector>
  Vector& Mv(Vector& y, const Vector& x) const { return row_products(y, x, 0); }
  // y += A x, each y[i] combined with its sum before the one rounding.
  template <class Vector>
  Vector& MvAdd(Vector& y, const Vector& x) const { return row_products(y, x, 1); }
  // y -= A x
  template <class Vector>
  Vector& MvSub(Vector& y, const Vector& x) const { return row_products(y, x, -1); }
  // y = Aᵀ x; length(x) = I, y gets length J (for square A both are J).
  template <class Vector>
  Vector& Mtv(Vector& y, const Vector& x) const { return column_products(y, x, 0); }
  template <class Vector>
  Vector& MtvAdd(Vector& y, const Vector& x) const { return column_products(y, x, 1); }
  template <class Vector>
  Vector& MtvSub(Vector& y, const Vector& x) const { return column_products(y, x, -1); }

  // Y[i][k] = Σm A(i, m) X[m][k]: each of the J vectors of X (one common length K) is a
  // column of a J x K block, and Y receives the I x K block A X as I vectors of length K.
  // Needs count(X) = J; Y must not be X.
  template <class Vector2>
  Vector2& MvV2(Vector2& Y, const Vector2& X) const {
    const int K = block_columns(X, J);
    if (static_cast<const void*>(&Y) == static_cast<const void*>(&X))
      uncle(matrix_header::overwrite_error);
    shape_block(Y, X, I);
    for (int i = 1; i <= I; ++i)
      for (int k = 1; k <= K; ++k) {
        Accumulator s{};
        for (int m = 1; m <= J; ++m) s += Traits::product((*this)(i, m), X[m][k]);
        Y[i][k] = Traits::narrow(s);
      }
    return Y;
  }
  // Y[j][k] = Σm A(m, j) X[m][k]: the block Aᵀ X. Needs count(X) = I (for square A, J);
  // Y receives J vectors; Y must not be X.
  template <class Vector2>
  Vector2& MtvV2(Vector2& Y, const Vector2& X) const {
    const int K = block_columns(X, I);
    if (static_cast<const void*>(&Y) == static_cast<const void*>(&X))
      uncle(matrix_header::overwrite_error);
    shape_block(Y, X, J);
    for (int j = 1; j <= J; ++j)
      for (int k = 1; k <= K; ++k) {
        Accumulator s{};
        for (int m = 1; m <= I; ++m) s += Traits::product((*this)(m, j), X[m][k]);
        Y[j][k] = Traits::narrow(s);
      }
    return Y;
  }

  // ---- Square-matrix helpers.

  // Row k and column k set to 0, then (k, k) = value; k must lie on the diagonal.
  void PinRow(int k, const Element& value) {
    if (k < 1 || k > std::min(I, J)) matrix_header::refuse_index(k, std::min(I, J), Traits::family, this->name);
    std::fill_n(this->row(k) + 1, J, Element{});
    for (int i = 1; i <= I; ++i) (*this)(i, k) = Element{};
    (*this)(k, k) = value;
  }
  // In-place transpose of a square matrix (no conjugation).
  void Transpose() {
    if (I != J) uncle(matrix_header::dimension_error);
    for (int i = 1; i <= I; ++i)
      for (int j = i + 1; j <= J; ++j) std::swap((*this)(i, j), (*this)(j, i));
  }
  // This takes Bᵀ: shape B.J x B.I and (i, j) = B(j, i).
  Family& TransposeFrom(const FloatMatrix& B) {
    if (&B == this) {
      if (I == J) {
        Transpose();
        return this->self();
      }
      Family work;
      work.Copy(B);
      return TransposeFrom(work);
    }
    shape_result(B.J, B.I);
    for (int i = 1; i <= B.J; ++i)
      for (int j = 1; j <= B.I; ++j) (*this)(i, j) = B(j, i);
    return this->self();
  }

protected:
  // The result of a product must be neither operand.
  void check_apart(const FloatMatrix& A, const FloatMatrix& B) const {
    if (&A == this || &B == this) uncle(matrix_header::overwrite_error);
  }
  void shape_result(int rows, int columns) {
    if (I != rows || J != columns) this->Resize(rows, columns, 0);
  }

  template <class Op>
  Family& combine(const FloatMatrix& B, bool overlap_only, Op op) {
    if (B.I == I && B.J == J) {
      const size_t n = static_cast<size_t>(I) * J;
      Element* a = elements();
      const Element* b = B.elements();
      for (size_t k = 0; k < n; ++k) a[k] = op(a[k], b[k]);
      return this->self();
    }
    const int rows = std::max(I, B.I), columns = std::max(J, B.J);
    Family work;
    work.Create(rows, columns, 0);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) {
        const bool in_this = i <= I && j <= J, in_b = i <= B.I && j <= B.J;
        if (overlap_only) {
          if (in_this && in_b) work(i, j) = op((*this)(i, j), B(i, j));
        } else {
          const Element a = in_this ? (*this)(i, j) : Element{};
          work(i, j) = in_b ? op(a, B(i, j)) : a;
        }
      }
    return this->Copy(work);
  }

  template <class Vector>
  Vector& row_products(Vector& y, const Vector& x, int mode) const {
    if (x.length != J) uncle(matrix_header::dimension_error);
    if (static_cast<const void*>(&y) == static_cast<const void*>(&x))
      uncle(matrix_header::overwrite_error);
    if (y.length != I) y.resize(I, I);
    for (int i = 1; i <= I; ++i) {
      Accumulator s{};
      for (int j = 1; j <= J; ++j) s += Traits::product((*this)(i, j), x[j]);
      store(y[i], s, mode);
    }
    return y;
  }
  template <class Vector>
  Vector& column_products(Vector& y, const Vector& x, int mode) const {
    if (x.length != I) uncle(matrix_header::dimension_error);
    if (static_cast<const void*>(&y) == static_cast<const void*>(&x))
      uncle(matrix_header::overwrite_error);
    if (y.length != J) y.resize(J, J);
    for (int j = 1; j <= J; ++j) {
      Accumulator s{};
      for (int i = 1; i <= I; ++i) s += Traits::product((*this)(i, j), x[i]);
      store(y[j], s, mode);
    }
    return y;
  }
  // The common length of X's vectors; count(X) must be count and every vector that long.
  template <class Vector2>
  static int block_columns(const Vector2& X, int count) {
    if (X.length != count) uncle(matrix_header::dimension_error);
    const int K = count > 0 ? X[1].length : 0;
    for (int m = 2; m <= count; ++m)
      if (X[m].length != K) uncle(matrix_header::dimension_error);
    return K;
  }
  // Y takes X's shape (count and each vector's length and limit), then keeps rows vectors.
  template <class Vector2>
  static void shape_block(Vector2& Y, const Vector2& X, int rows) {
    const int K = X.length > 0 ? X[1].length : 0;
    Y.resize_like(X);
    if (Y.length != rows) Y.Resize(rows, -1);
    for (int i = 1; i <= rows; ++i)
      if (Y[i].length != K) Y[i].resize(K, -1);
  }
  // y = s, y + s or y - s, rounded once.
  static void store(Element& y, const Accumulator& s, int mode) {
    if (mode == 0)
      y = Traits::narrow(s);
    else if (mode > 0)
      y = Traits::narrow(Traits::widen(y) + s);
    else
      y = Traits::narrow(Traits::widen(y) - s);
  }
};

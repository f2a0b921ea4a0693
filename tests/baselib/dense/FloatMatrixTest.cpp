// Arithmetic of the floating-point matrix families, run over DMatrix and DComplexMatrix:
// shape-growing sums, products against naive triple loops, aliasing and shape refusals.
#include "dense/FloatMatrix.h"

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/ComplexPrint.h"
#include "dense/DComplexMatrix.h"
#include "vector/DComplexVector.h"
#include "vector/DComplexVector2.h"
#include "dense/DMatrix.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "support/LogCapture.h"
#include "support/Raised.h"

namespace {

// Lets one test body serve both element types: make builds an element from two integers, and the
// aliases name the vector types that go with the matrix.
template <class M>
struct Values;
// Vector: the vector family the matrix-vector products take.
template <>
struct Values<DMatrix> {
  using Vector = DVector;
  using Vector2 = DVector2;
  // The second integer is dropped, so expectations written for complex elements also hold for real
  // ones.
  static double make(int a, int) { return a; }
};
template <>
struct Values<DComplexMatrix> {
  using Vector = DComplexVector;
  using Vector2 = DComplexVector2;
  static DComplex make(int a, int b) { return {double(a), double(b)}; }
};

// Small integers, so that every sum and product below is exact in any order.
template <class M>
M random_matrix(int rows, int columns, unsigned seed) {
  // The generator is seeded afresh on each call, so the same shape and seed give the same matrix
  // again. ProductsMatchNaiveLoops relies on this when it builds one operand twice.
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(-9, 9);
  M m(rows, columns, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = Values<M>::make(d(gen), d(gen));
  return m;
}

// Element (i, j) is 10 i + j, with imaginary part i - j in the complex family: (3, 1) is 31 + 2i.
// Swapping the indices changes the value unless i equals j, so a missed transpose shows.
template <class M>
M numbered(int rows, int columns) {
  M m(rows, columns, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = Values<M>::make(10 * i + j, i - j);
  return m;
}

template <class M>
using Element = typename M::Element;

// The reference: (i, j) = Σk a(i, k) b(k, j), where a and b are element readers.
template <class M>
void expect_product(const M& result, int rows, int columns, int inner,
                    const std::function<Element<M>(int, int)>& a,
                    const std::function<Element<M>(int, int)>& b) {
  // A failed ASSERT leaves this helper but not the test that called it. It keeps the loops below
  // from reading elements outside a result of the wrong shape.
  ASSERT_EQ(result.I, rows);
  ASSERT_EQ(result.J, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) {
      // Value initialization gives zero for double and for DComplex alike.
      Element<M> s{};
      for (int k = 1; k <= inner; ++k) s += a(i, k) * b(k, j);
      EXPECT_EQ(result(i, j), s) << i << "," << j;
    }
}

template <class M>
class FloatFamily : public ::testing::Test {};
using Families = ::testing::Types<DMatrix, DComplexMatrix>;
TYPED_TEST_SUITE(FloatFamily, Families);

}  // namespace

TYPED_TEST(FloatFamily, AddToEmptyIsACopy) {
  TypeParam m;
  TypeParam b = numbered<TypeParam>(2, 3);
  m.Add(b);
  ASSERT_EQ(m.I, 2);
  ASSERT_EQ(m.J, 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), b(i, j));
}

TYPED_TEST(FloatFamily, SumsGrowToTheLargerShape) {
  using E = Element<TypeParam>;
  // The imaginary part is not zero, so in the complex family Addw has to do a full complex
  // multiplication.
  const E w = Values<TypeParam>::make(3, -1);
  // Pairs each in-place operation with its rule for one element. An operand that does not reach
  // (i, j) is passed as zero with its flag false; Mul uses the flags to demand zero wherever one
  // operand is missing.
  struct Op {
    const char* what;
    std::function<void(TypeParam&, const TypeParam&)> apply;
    std::function<E(bool, E, bool, E)> expected;  // (in this, a, in b, b)
  } ops[] = {
      {"Add", [](TypeParam& m, const TypeParam& b) { m.Add(b); },
       [](bool, E a, bool, E b) { return a + b; }},
      {"Sub", [](TypeParam& m, const TypeParam& b) { m.Sub(b); },
       [](bool, E a, bool, E b) { return a - b; }},
      {"Addw", [&](TypeParam& m, const TypeParam& b) { m.Addw(b, w); },
       [&](bool, E a, bool, E b) { return a + w * b; }},
      {"Mul", [](TypeParam& m, const TypeParam& b) { m.Mul(b); },
       [](bool ia, E a, bool ib, E b) { return ia && ib ? a * b : E{}; }},
  };
  // The shape pairs are crossed, smaller with larger, equal, and column with row. For 2 x 3 with 3
  // x 2 the result is 3 x 3, and (3, 3) lies in neither operand, so it must come out zero.
  for (const Op& op : ops)
    for (auto [ar, ac, br, bc] : {std::array{2, 3, 3, 2}, {2, 2, 3, 3}, {3, 3, 3, 3}, {3, 1, 1, 3}}) {
      // Built anew for each pair because the operation overwrites it.
      TypeParam m = numbered<TypeParam>(ar, ac);
      const TypeParam b = random_matrix<TypeParam>(br, bc, 7);
      op.apply(m, b);
      const int rows = std::max(ar, br), columns = std::max(ac, bc);
      ASSERT_EQ(m.I, rows) << op.what;
      ASSERT_EQ(m.J, columns) << op.what;
      for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
          const bool in_a = i <= ar && j <= ac, in_b = i <= br && j <= bc;
          // The old value is computed again from the formula of numbered, as m already holds the
          // result here.
          const E a = in_a ? Values<TypeParam>::make(10 * i + j, i - j) : E{};
          const E bv = in_b ? b(i, j) : E{};
          EXPECT_EQ(m(i, j), op.expected(in_a, a, in_b, bv)) << op.what << " " << i << "," << j;
        }
    }
}

TYPED_TEST(FloatFamily, EqualShapesRunInPlace) {
  TypeParam m = numbered<TypeParam>(3, 3);
  const auto* block = m.data;
  const TypeParam b = random_matrix<TypeParam>(3, 3, 3);
  // The calls chain because Add returns the matrix. Adding and subtracting small integers is
  // exact, so the old values must come back bit for bit in the same block.
  m.Add(b).Sub(b);
  EXPECT_EQ(m.data, block);
  const TypeParam n = numbered<TypeParam>(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), n(i, j));
}

TYPED_TEST(FloatFamily, SetAddwReadsAOverThePreviousShape) {
  using E = Element<TypeParam>;
  const E w = Values<TypeParam>::make(2, 0);
  const TypeParam a = numbered<TypeParam>(3, 3), b = random_matrix<TypeParam>(3, 3, 5);
  TypeParam m = random_matrix<TypeParam>(2, 2, 9);
  // m is 2 x 2 before the call, and that old shape limits how much of a is read. Element (3, 3)
  // becomes w * b(3, 3) alone, although a has a value there.
  m.SetAddw(a, b, w);
  ASSERT_EQ(m.I, 3);
  ASSERT_EQ(m.J, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(m(i, j), (i <= 2 && j <= 2 ? a(i, j) : E{}) + w * b(i, j)) << i << "," << j;
  // m is 3 x 3 by now, so this time the whole of a takes part.
  m.SetAdd(a, b);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), a(i, j) + b(i, j));
  // a must cover the shape m already has: 1 x 1 against 3 x 3 is refused.
  TypeParam small = numbered<TypeParam>(1, 1);
  EXPECT_EQ(raised([&] { m.SetAdd(small, b); }), "MATRIX DIMENSION ERROR");
}

TYPED_TEST(FloatFamily, ProductsMatchNaiveLoops) {
  const TypeParam a = random_matrix<TypeParam>(4, 3, 1), b = random_matrix<TypeParam>(3, 5, 2);
  const TypeParam c = random_matrix<TypeParam>(4, 5, 4), s = random_matrix<TypeParam>(3, 3, 6);
  TypeParam r;
  // r is reused throughout the test and takes a new shape from each product: 4 x 5, 3 x 5, 4 x 4,
  // 3 x 3 and last 4 x 3.
  r.Product(a, b);
  expect_product<TypeParam>(r, 4, 5, 3, [&](int i, int k) { return a(i, k); },
                            [&](int k, int j) { return b(k, j); });
  r.TransposeProduct(a, c);
  expect_product<TypeParam>(r, 3, 5, 4, [&](int i, int k) { return a(k, i); },
                            [&](int k, int j) { return c(k, j); });
  r.ProductTranspose(a, random_matrix<TypeParam>(4, 3, 8));
  // Same shape and seed as the temporary in the call above, hence the same elements.
  const TypeParam a2 = random_matrix<TypeParam>(4, 3, 8);
  expect_product<TypeParam>(r, 4, 4, 3, [&](int i, int k) { return a(i, k); },
                            [&](int k, int j) { return a2(j, k); });
  // Gram is the transpose of a times a. The complex family uses the plain transpose, with no
  // conjugate, as the reference readers show.
  r.Gram(a);
  expect_product<TypeParam>(r, 3, 3, 4, [&](int i, int k) { return a(k, i); },
                            [&](int k, int j) { return a(k, j); });
  r.Product(s, s);  // the same operand twice is fine
  expect_product<TypeParam>(r, 3, 3, 3, [&](int i, int k) { return s(i, k); },
                            [&](int k, int j) { return s(k, j); });
  r.ElementProduct(a, a2);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r(i, j), a(i, j) * a2(i, j));
}

TYPED_TEST(FloatFamily, ProductOverNoInnerElementsIsZero) {
  using E = Element<TypeParam>;
  // r starts with other contents, so a product that merely skipped its empty inner loop would
  // leave them visible. The result must be a 2 x 4 block of zeros.
  TypeParam a, b, r = random_matrix<TypeParam>(2, 4, 3);
  a.Create(2, 0, 0);
  b.Create(0, 4, 0);
  r.Product(a, b);
  ASSERT_EQ(r.I, 2);
  ASSERT_EQ(r.J, 4);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(r(i, j), E{});
}

TYPED_TEST(FloatFamily, ProductRefusalsLeaveTheResultUnchanged) {
  TypeParam a = random_matrix<TypeParam>(2, 3, 1), b = random_matrix<TypeParam>(2, 3, 2);
  TypeParam r = numbered<TypeParam>(2, 2);
  const auto* block = r.data;
  // One refused call and its message. In the overwrite cases for the plain product the shapes fit,
  // so the aliasing alone is the cause.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"product shapes", [&] { r.Product(a, b); }, "MATRIX DIMENSION ERROR"},
      {"product into A", [&] { a.Product(a, random_matrix<TypeParam>(3, 3, 5)); }, "MATRIX OVERWRITE"},
      {"product into B", [&] { b.Product(random_matrix<TypeParam>(2, 2, 5), b); }, "MATRIX OVERWRITE"},
      {"element shapes", [&] { r.ElementProduct(a, r); }, "MATRIX DIMENSION ERROR"},
      {"element into A", [&] { a.ElementProduct(a, b); }, "MATRIX OVERWRITE"},
      {"transpose product", [&] { r.TransposeProduct(a, random_matrix<TypeParam>(3, 3, 5)); },
       "MATRIX DIMENSION ERROR"},
      {"transpose product into B", [&] { b.TransposeProduct(a, b); }, "MATRIX OVERWRITE"},
      {"product transpose", [&] { r.ProductTranspose(a, r); }, "MATRIX DIMENSION ERROR"},
      {"product transpose into A", [&] { a.ProductTranspose(a, b); }, "MATRIX OVERWRITE"},
      {"gram into A", [&] { a.Gram(a); }, "MATRIX OVERWRITE"},
      {"transpose", [&] { a.Transpose(); }, "MATRIX DIMENSION ERROR"},
      {"diagonal", [&] { a.SetDiagonal({}, {}); }, "MATRIX DIMENSION ERROR"},
  };
  // The cases share a, b and r. Each refusal has to leave its operands whole, or the cases after
  // it and the product at the end would start from other shapes.
  for (const Case& c : cases) EXPECT_EQ(raised(c.call), c.message) << c.what;
  EXPECT_EQ(r.data, block);
  const TypeParam n = numbered<TypeParam>(2, 2);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(r(i, j), n(i, j));
  // ProductTranspose of two 2 x 3 matrices is 2 x 2.
  r.ProductTranspose(a, b);
  EXPECT_EQ(r.I, 2);
  EXPECT_EQ(r.J, 2);
}

TYPED_TEST(FloatFamily, TransposesAndPinRow) {
  using E = Element<TypeParam>;
  const TypeParam a = random_matrix<TypeParam>(2, 3, 11);
  TypeParam t, back;
  t.TransposeFrom(a);
  ASSERT_EQ(t.I, 3);
  ASSERT_EQ(t.J, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(t(i, j), a(j, i));
  back.TransposeFrom(t);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(back(i, j), a(i, j));
  // The shape changes from 2 x 3 to 3 x 2 although source and target are the same matrix.
  // Transpose(), by contrast, refuses a matrix that is not square.
  back.TransposeFrom(back);  // in place, not square
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(back(i, j), a(j, i));

  TypeParam s = numbered<TypeParam>(3, 3);
  s.Transpose();
  EXPECT_EQ(s(1, 3), Values<TypeParam>::make(31, 2));
  // Clears row 2 and column 2 and puts the given value where they cross; the other elements stay.
  s.PinRow(2, Values<TypeParam>::make(1, 0));
  for (int k = 1; k <= 3; ++k)
    if (k != 2) {
      EXPECT_EQ(s(2, k), E{});
      EXPECT_EQ(s(k, 2), E{});
    }
  EXPECT_EQ(s(2, 2), Values<TypeParam>::make(1, 0));
  EXPECT_EQ(s(1, 1), Values<TypeParam>::make(11, 0));
}

TYPED_TEST(FloatFamily, ScaleAndNegateCoverTheCapacityRows) {
  TypeParam m = numbered<TypeParam>(2, 2);
  // Shrinking hides row 2 without clearing it. Scale and Negate must still reach it, so on return
  // (2, 1) is 21 + i doubled and negated, -(42 + 2i).
  m.Resize(1, 2, 0);  // row 2 stays in the block
  m.Scale(Values<TypeParam>::make(2, 0));
  m.Negate();
  m.Resize(2, 2, 0);
  EXPECT_EQ(m(2, 1), -Values<TypeParam>::make(42, 2));
}

TYPED_TEST(FloatFamily, MatrixVectorProductsMatchNaiveLoops) {
  using E = Element<TypeParam>;
  using Vector = typename Values<TypeParam>::Vector;
  const TypeParam a = random_matrix<TypeParam>(3, 4, 21);
  Vector x, xt, y;
  x.resize(4, -1);
  xt.resize(3, -1);
  for (int j = 1; j <= 4; ++j) x[j] = Values<TypeParam>::make(j - 2, j);
  for (int i = 1; i <= 3; ++i) xt[i] = Values<TypeParam>::make(2 * i, -i);
  // The naive sums the matrix-vector products are held to. column_sum, like Gram, works without
  // conjugates.
  const auto row_sum = [&](int i) {
    E s{};
    for (int j = 1; j <= 4; ++j) s += a(i, j) * x[j];
    return s;
  };
  const auto column_sum = [&](int j) {
    E s{};
    for (int i = 1; i <= 3; ++i) s += a(i, j) * xt[i];
    return s;
  };

  a.Mv(y, x);  // y was empty: it takes length I
  ASSERT_EQ(y.length, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(y[i], row_sum(i));
  // y goes from one product to two and back to one, which shows that MvAdd and MvSub accumulate
  // while Mv overwrites.
  a.MvAdd(y, x);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(y[i], row_sum(i) + row_sum(i));
  a.MvSub(y, x);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(y[i], row_sum(i));

  // y still has length 3 here; Mtv gives it the column count, 4.
  a.Mtv(y, xt);
  ASSERT_EQ(y.length, 4);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(y[j], column_sum(j));
  a.MtvSub(y, xt);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(y[j], E{});
  a.MtvAdd(y, xt);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(y[j], column_sum(j));

  // xt has 3 elements but a has 4 columns. The vector length must match exactly: the one of length
  // 5 below is refused too.
  EXPECT_EQ(raised([&] { a.Mv(y, xt); }), "MATRIX DIMENSION ERROR");
  Vector longer;
  longer.resize(5, -1);
  EXPECT_EQ(raised([&] { a.MvAdd(y, longer); }), "MATRIX DIMENSION ERROR");
  EXPECT_EQ(raised([&] { a.Mtv(y, x); }), "MATRIX DIMENSION ERROR");
  EXPECT_EQ(raised([&] { a.Mv(x, x); }), "MATRIX OVERWRITE");
  // Mv would have made y 3 long. It is still 4, so the lengths are checked before the result is
  // resized.
  EXPECT_EQ(y.length, 4);
}

TYPED_TEST(FloatFamily, RowAndColumnScaling) {
  using Vector = typename Values<TypeParam>::Vector;
  TypeParam m = numbered<TypeParam>(2, 3);
  Vector r, c;
  r.resize(2, -1);
  c.resize(3, -1);
  r[1] = Values<TypeParam>::make(2, 1);
  r[2] = Values<TypeParam>::make(-1, 0);
  for (int j = 1; j <= 3; ++j) c[j] = Values<TypeParam>::make(j, -j);
  // Row i is multiplied by r[i], then column j by c[j]. In the complex family (1, 2) goes from 12
  // - i to 25 + 10i and then to 70 - 30i; in the real one it is 12 * 2 * 2 = 48.
  m.ScaleRows(r);
  m.ScaleColumns(c);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(m(i, j), Values<TypeParam>::make(10 * i + j, i - j) * r[i] * c[j]);
  EXPECT_EQ(raised([&] { m.ScaleRows(Vector()); }), "MATRIX DIMENSION ERROR");
}

TYPED_TEST(FloatFamily, BlockProductsWithVectorsOfVectors) {
  using E = Element<TypeParam>;
  using Vector2 = typename Values<TypeParam>::Vector2;
  // X: count vectors of length 2, the columns of a count x 2 block.
  const auto block = [](int count) {
    auto X = std::make_unique<Vector2>();
    X->Resize(count, -1);
    for (int m = 1; m <= count; ++m) {
      (*X)[m].resize(2, -1);
      for (int k = 1; k <= 2; ++k) (*X)[m][k] = Values<TypeParam>::make(m - 2 * k, k);
    }
    return X;
  };
  // Square, wide and tall matrices, so a mix-up of the row and column counts cannot pass
  // unnoticed.
  for (auto [rows, columns] : {std::pair{3, 3}, {2, 3}, {3, 2}}) {
    const TypeParam a = random_matrix<TypeParam>(rows, columns, 31);
    auto X = block(columns), Xt = block(rows);
    Vector2 Y, Yt;
    // The outer index of X runs over the columns of a and that of Y over its rows. Each inner
    // vector keeps length 2, one entry per right-hand side.
    a.MvV2(Y, *X);
    ASSERT_EQ(Y.length, rows);
    for (int i = 1; i <= rows; ++i) {
      ASSERT_EQ(Y[i].length, 2);
      for (int k = 1; k <= 2; ++k) {
        E s{};
        for (int m = 1; m <= columns; ++m) s += a(i, m) * (*X)[m][k];
        EXPECT_EQ(Y[i][k], s);
      }
    }
    a.MtvV2(Yt, *Xt);
    ASSERT_EQ(Yt.length, columns);
    for (int j = 1; j <= columns; ++j)
      for (int k = 1; k <= 2; ++k) {
        E s{};
        for (int m = 1; m <= rows; ++m) s += a(m, j) * (*Xt)[m][k];
        EXPECT_EQ(Yt[j][k], s);
      }
  }
  const TypeParam a = random_matrix<TypeParam>(2, 3, 31);
  auto X = block(3), short_x = block(2);
  (*short_x)[2].resize(3, -1);  // ragged
  Vector2 Y;
  // Two vectors are given where a has 3 columns.
  EXPECT_EQ(raised([&] { a.MvV2(Y, *short_x); }), "MATRIX DIMENSION ERROR");
  EXPECT_EQ(raised([&] { a.MtvV2(Y, *X); }), "MATRIX DIMENSION ERROR");
  // Here the count of 2 matches the rows of a, so only the unequal inner lengths, 2 and 3, can
  // cause the refusal.
  EXPECT_EQ(raised([&] { a.MtvV2(Y, *short_x); }), "MATRIX DIMENSION ERROR");
  EXPECT_EQ(raised([&] { a.MvV2(*X, *X); }), "MATRIX OVERWRITE");
}

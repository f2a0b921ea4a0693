// Direct solvers of DMatrix: inversion, Crout LU against LAPACK on random systems,
// determinants, Cramer solves, the power iteration, the block-diagonal LAPACK solve and their
// failure texts.
#include "dense/DMatrixSolve.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dense/DMatrix.h"
#include "dense/DMatrixV.h"
#include "geometry/DPoint.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "support/LogCapture.h"
#include "dense/MathWork.h"
#include "math/RANTABLE.h"
#include "support/Raised.h"
#include "support/VectorTestSupport.h"

namespace {

// Fixing the template arguments once lets the tests pass a plain brace list, such as vector_of({2,
// 8}).
constexpr auto vector_of = &vector_test::vector_of<DVector, double>;

// Reads the list row by row; it must hold at least rows * columns numbers, since the length is not
// checked.
DMatrix make(int rows, int columns, std::initializer_list<double> values) {
  DMatrix m(rows, columns, 0);
  auto v = values.begin();
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = *v++;
  return m;
}

// Entries lie in [-1, 1) without any symmetry. The callers use fixed seeds, so the same
// nonsingular draws come back on each run.
DMatrix random_matrix(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> u(-1, 1);
  DMatrix m(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = u(random);
  return m;
}

DVector random_vector(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> u(-1, 1);
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = u(random);
  return v;
}

// max_i |(A x - b)_i|.
double residual(const DMatrix& a, const DVector& x, const DVector& b) {
  double worst = 0;
  for (int i = 1; i <= a.I; ++i) {
    // Starting from -b and summing in long double keeps the cancellation from adding much rounding
    // of its own, so the result mostly reflects the error in x.
    long double s = -b[i];
    for (int j = 1; j <= a.J; ++j) s += a(i, j) * x[j];
    worst = std::max(worst, static_cast<double>(std::fabs(s)));
  }
  return worst;
}

// Flattens row by row, the order in which make reads its list, so expected values can be written
// the same way.
std::vector<double> elements(const DMatrix& m) {
  std::vector<double> out;
  for (int i = 1; i <= m.I; ++i)
    for (int j = 1; j <= m.J; ++j) out.push_back(m(i, j));
  return out;
}

}  // namespace

TEST(DMatrixSolve, InvertSmallCases) {
  struct Case {
    int n;
    std::vector<double> a;
    int result;
    std::vector<double> expected;  // the matrix afterwards
  };
  // For {1, 2, 3, 4} the determinant is -2 and the inverse is [[4, -2], [-3, 1]] / -2. The
  // exchange matrix has a zero in its first place, so it needs a row swap, and it is its own
  // inverse. The 1x1 zero returns 0 and stays as it was.
  const Case cases[] = {
      {1, {4}, 1, {0.25}},
      {1, {0}, 0, {0}},
      {2, {0, 1, 1, 0}, 1, {0, 1, 1, 0}},
      {2, {2, 0, 0, 4}, 1, {0.5, 0, 0, 0.25}},
      {2, {1, 2, 3, 4}, 1, {-2, 1, 1.5, -0.5}},
  };
  MathWork& work = current_math_work();
  for (const Case& c : cases) {
    DMatrix m(c.n, c.n, 0);
    // The flat index k becomes a 1-based position: with n = 2, k = 2 gives row 2, column 1.
    for (int k = 0; k < c.n * c.n; ++k) m(k / c.n + 1, k % c.n + 1) = c.a[k];
    EXPECT_EQ(m.Invert(work), c.result);
    const std::vector<double> got = elements(m);
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-15) << k;
  }
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0. Only the result is
  // checked, not what is left in the matrix.
  DMatrix singular = make(2, 2, {1, 2, 2, 4});
  EXPECT_EQ(singular.Invert(work), 0);
}

TEST(DMatrixSolve, InverseOfRandomMatricesTimesMatrixIsIdentity) {
  std::mt19937 random(11);
  MathWork& work = current_math_work();
  for (int n : {3, 6, 12}) {
    DMatrix a = random_matrix(random, n);
    DMatrix inverse;
    // Invert replaces the matrix by its inverse, so it works on a copy and a remains for the
    // product.
    inverse.Copy(a);
    ASSERT_EQ(inverse.Invert(work), 1);
    DMatrix product;
    product.Product(a, inverse);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(product(i, j), i == j ? 1 : 0, 1e-11) << n;
  }
}

TEST(DMatrixSolve, LUDecomposeKnownFactors) {
  DVector vv;
  LVector indx;
  DMatrix a = make(2, 2, {1, 2, 3, 4});
  // The result is the sign of the row permutation: one exchange gives -1, and 0 means singular.
  // indx[1] = 2 says that step 1 took row 2 as its pivot, and indx[2] = 2 that step 2 exchanged
  // nothing.
  EXPECT_EQ(a.LUDecompose(vv, indx), -1.0);
  EXPECT_EQ(indx.length, 2);
  EXPECT_EQ(indx[1], 2);
  EXPECT_EQ(indx[2], 2);
  // Rows swapped: L = [[1, 0], [1/3, 1]], U = [[3, 4], [0, 2/3]].
  EXPECT_DOUBLE_EQ(a(1, 1), 3);
  EXPECT_DOUBLE_EQ(a(1, 2), 4);
  EXPECT_DOUBLE_EQ(a(2, 1), 1.0 / 3);
  EXPECT_DOUBLE_EQ(a(2, 2), 2 - 4.0 / 3);

  // A row of zeros is reported as singular with the matrix still holding its original elements.
  DMatrix zero_row = make(2, 2, {0, 0, 1, 2});
  EXPECT_EQ(zero_row.LUDecompose(vv, indx), 0.0);
  EXPECT_EQ(elements(zero_row), (std::vector<double>{0, 0, 1, 2}));

  // A zero pivot is replaced by a tiny one, but the matrix is reported singular.
  DMatrix singular = make(2, 2, {1, 2, 2, 4});
  EXPECT_EQ(singular.LUDecompose(vv, indx), 0.0);
  EXPECT_EQ(singular(2, 2), 1e-20);

  DMatrix empty;
  EXPECT_EQ(empty.LUDecompose(vv, indx), 0.0);
}

TEST(DMatrixSolve, SolveKeepsTheRightHandSide) {
  DMatrix a = make(2, 2, {2, 0, 0, 4});
  DVector b = vector_of({2, 8});
  DVector x;
  LVector indx;
  EXPECT_EQ(a.Solve(x, b, indx), 1);
  EXPECT_EQ(x[1], 1);
  EXPECT_EQ(x[2], 2);
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[2], 8);

  // A pivoting system: b must come back as given, not permuted.
  DMatrix p = make(3, 3, {0, 1, 2, 3, 0, 1, 1, 4, 0});
  DVector c = vector_of({5, 4, 9});
  // The residual is taken against this copy, so the check does not depend on what Solve leaves in
  // p.
  DMatrix saved;
  saved.Copy(p);
  EXPECT_EQ(p.Solve(x, c, indx), 1);
  EXPECT_LT(residual(saved, x, c), 1e-14);
  EXPECT_EQ(c[1], 5);
  EXPECT_EQ(c[2], 4);
  EXPECT_EQ(c[3], 9);

  DMatrix singular = make(2, 2, {1, 2, 2, 4});
  EXPECT_EQ(singular.Solve(x, b, indx), 0);
}

TEST(DMatrixSolve, OwnLUAgreesWithLapackOnRandomSystems) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 10; ++trial) {
    const int n = trial < 5 ? 8 : 20;
    DMatrix a = random_matrix(random, n);
    DVector b = random_vector(random, n);
    DMatrix own, lapack;
    own.Copy(a);
    lapack.Copy(a);
    DVector vv, x;
    LVector indx;
    ASSERT_NE(own.LUDecompose(vv, indx), 0.0);
    // LUSolve needs both the factors that LUDecompose left in own and the row exchanges in indx; a
    // itself stays unfactored for the residuals.
    own.LUSolve(x, b, indx);

    LVector pivots(n);
    ASSERT_EQ(lapack.LapackLU(pivots), 0);
    DVector y;
    // LapackSolve overwrites its right-hand side with the solution, so it gets a copy and b can
    // serve again.
    y.copy(b);
    ASSERT_EQ(lapack.LapackSolve(y, pivots, 'N'), 0);

    // Tolerances grow with the largest solution component, because a nearly singular draw gives
    // large solutions with equally larger absolute errors.
    double scale = 0;
    for (int i = 1; i <= n; ++i) scale = std::max(scale, std::fabs(y[i]));
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], y[i], 1e-11 * scale) << n << " " << i;
    // Both residuals are at the level of rounding, and ours is no worse than a few times LAPACK's.
    const double r_own = residual(a, x, b), r_lapack = residual(a, y, b);
    EXPECT_LT(r_own, 1e-12 * n * scale);
    EXPECT_LT(r_lapack, 1e-12 * n * scale);
    // The added 1e-15 keeps the bound usable when the LAPACK residual happens to be zero or almost
    // so.
    EXPECT_LT(r_own, 10 * r_lapack + 1e-15);

    // The transposed solve with the same factors.
    DVector t;
    t.copy(b);
    // 'T' solves Aᵀ t = b from the factors of A, so the residual is formed with an explicit
    // transpose.
    ASSERT_EQ(lapack.LapackSolve(t, pivots, 'T'), 0);
    DMatrix at;
    at.TransposeFrom(a);
    EXPECT_LT(residual(at, t, b), 1e-11 * n);
  }
}

TEST(DMatrixSolve, LapackReportsAnExactlySingularFactor) {
  // Row 2 is twice row 1, and elimination needs only the multiplier 0.5 and small whole numbers.
  // Nothing is rounded, so the last pivot is exactly 0, which LAPACK reports as a positive index.
  DMatrix a = make(3, 3, {1, 2, 3, 2, 4, 6, 1, 1, 1});
  LVector pivots(3);
  EXPECT_GT(a.LapackLU(pivots), 0);
}

TEST(DMatrixSolve, BlockSolveUsesEachBlockOnItsOwnRows) {
  const DMatrix first = make(2, 2, {2, 1, 1, 3});
  const DMatrix second = make(3, 3, {4, 0, 1, 0, 5, 0, 1, 0, 6});
  DMatrixV blocks;
  blocks.extend(2);
  blocks.resize(2, -1);
  blocks[1]->Copy(first);
  blocks[2]->Copy(second);
  LVector p1(2), p2(3);
  const std::vector<LVector*> pivots = {nullptr, &p1, &p2};  // 1-based, as an LVectorV
  // Each block must be factored with its own pivots first; block_solve only applies the finished
  // factors.
  ASSERT_EQ(blocks[1]->LapackLU(p1), 0);
  ASSERT_EQ(blocks[2]->LapackLU(p2), 0);
  const DVector b = vector_of({3, 4, 5, 5, 7});
  DVector x;
  x.copy(b);
  // x is replaced in place: elements 1..2 go through the first block and 3..5 through the second.
  // The right-hand side is compared through b, which was copied beforehand.
  EXPECT_EQ(blocks.block_solve(x, pivots, 'N'), 0);
  EXPECT_LT(residual(first, vector_of({x[1], x[2]}), vector_of({b[1], b[2]})), 1e-14);
  EXPECT_LT(residual(second, vector_of({x[3], x[4], x[5]}), vector_of({b[3], b[4], b[5]})), 1e-14);
  // x must still be an ordinary vector of full length afterwards, not a view of one block's part.
  EXPECT_FALSE(x.is_view());
  EXPECT_EQ(x.length, 5);

  // A vector too short for the blocks is refused before any block writes past it.
  LogCapture log(true);
  // The blocks need 2 + 3 = 5 elements and this vector has 4, so the second block would overrun it
  // by one.
  DVector short_x = vector_of({1, 2, 3, 4});
  EXPECT_EQ(raised([&] { blocks.block_solve(short_x, pivots, 'N'); }), "MATRIX DIMENSION ERROR");
  blocks.release_all(true);
}

TEST(DMatrixSolve, DeterminantsByExpansionAndElimination) {
  DMatrix identity(4, 4, 0);
  identity.SetDiagonal(0, 1);
  EXPECT_EQ(identity.Determinant(), 1);
  EXPECT_EQ(make(1, 1, {-3}).Determinant(), -3);
  EXPECT_EQ(make(2, 2, {1, 2, 3, 4}).Determinant(), -2);
  // Expanding along the first row: 2 * (3 * 2 - 2 * 1) + 1 * (1 * 1 - 3 * 1) = 8 - 2 = 6.
  EXPECT_EQ(make(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2}).Determinant(), 6);
  std::mt19937 random(5);
  for (int n : {4, 5, 7, 8, 9, 14}) {
    DMatrix a = random_matrix(random, n);
    DMatrix f;
    f.Copy(a);
    LVector pivots(n);
    ASSERT_EQ(f.LapackLU(pivots), 0);
    double expected = 1;
    // The determinant is the product of the diagonal of U, with one sign change for each step
    // whose pivot came from another row, that is where pivots[i] differs from i.
    for (int i = 1; i <= n; ++i) expected *= pivots[i] == i ? f(i, i) : -f(i, i);
    EXPECT_NEAR(a.Determinant(), expected, 1e-12 * std::max(1.0, std::fabs(expected))) << n;
  }
  LogCapture log(true);
  EXPECT_EQ(raised([] { make(2, 3, {1, 2, 3, 4, 5, 6}).Determinant(); }), "MATRIX DIMENSION ERROR");
}

TEST(DMatrixSolve, DiagonalProduct) {
  // 0.5 * 2 * 3 * 4 = 12; the nines off the diagonal must not enter. An empty matrix returns the
  // starting factor unchanged.
  EXPECT_EQ(make(3, 3, {2, 9, 9, 9, 3, 9, 9, 9, 4}).DiagonalProduct(0.5), 12);
  EXPECT_EQ(DMatrix().DiagonalProduct(7), 7);
}

TEST(DMatrixSolve, CramerSolvesOfEveryForm) {
  // x = (1, -2, 3, 0.5) for the leading blocks of one 4x4 matrix.
  const DMatrix a = make(4, 4, {2, 1, 0, 1, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 1, 5});
  const double x[4] = {1, -2, 3, 0.5};
  double b[4][4] = {};  // b[n-1] = leading n-block times x
  // Each right-hand side uses only the leading block of its size. For n = 2 it is (2 * 1 - 1 * 2,
  // 1 * 1 - 3 * 2) = (0, -5).
  for (int n = 2; n <= 4; ++n)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) b[n - 1][i] += a(i + 1, j + 1) * x[j];

  double r[4];
  // The matrix is 4x4, so this also checks that Solve2 looks only at its leading 2x2 block.
  ASSERT_EQ(a.Solve2(b[1][0], b[1][1], r[0], r[1]), 1);
  EXPECT_NEAR(r[0], 1, 1e-14);
  EXPECT_NEAR(r[1], -2, 1e-14);
  double two[2];
  ASSERT_EQ(a.Solve2(b[1], two), 1);
  EXPECT_NEAR(two[1], -2, 1e-14);
  // The result vector starts empty, so the call has to give it its length.
  DVector v2;
  ASSERT_EQ(a.Solve2(vector_of({b[1][0], b[1][1]}), v2), 1);
  EXPECT_NEAR(v2[2], -2, 1e-14);

  ASSERT_EQ(a.Solve3(b[2][0], b[2][1], b[2][2], r[0], r[1], r[2]), 1);
  EXPECT_NEAR(r[2], 3, 1e-14);
  DPoint3 p;
  ASSERT_EQ(a.Solve3(DPoint3{b[2][0], b[2][1], b[2][2]}, p), 1);
  EXPECT_NEAR(p.x, 1, 1e-14);
  EXPECT_NEAR(p.y, -2, 1e-14);
  EXPECT_NEAR(p.z, 3, 1e-14);
  DVector v3;
  ASSERT_EQ(a.Solve3(vector_of({b[2][0], b[2][1], b[2][2]}), v3), 1);
  EXPECT_NEAR(v3[3], 3, 1e-14);

  ASSERT_EQ(a.Solve4(b[3][0], b[3][1], b[3][2], b[3][3], r[0], r[1], r[2], r[3]), 1);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[k], x[k], 1e-14) << k;
  DVector v4;
  ASSERT_EQ(a.Solve4(vector_of({b[3][0], b[3][1], b[3][2], b[3][3]}), v4), 1);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(v4[k + 1], x[k], 1e-14) << k;
}

TEST(DMatrixSolve, CramerSolveOfASingularBlockLeavesOutputs) {
  // The zero row makes the determinant exactly 0. The distinct starting values 7, 8, 9 reveal any
  // output written in spite of the result 0.
  const DMatrix a = make(3, 3, {1, 2, 3, 4, 5, 6, 0, 0, 0});
  double x1 = 7, x2 = 8, x3 = 9;
  EXPECT_EQ(a.Solve3(1, 2, 3, x1, x2, x3), 0);
  EXPECT_EQ(x1, 7);
  EXPECT_EQ(x2, 8);
  EXPECT_EQ(x3, 9);
  DVector v = vector_of({7, 8, 9});
  EXPECT_EQ(a.Solve3(vector_of({1, 2, 3}), v), 0);
  EXPECT_EQ(v[1], 7);
  double u = 1, w = 2;
  // The free function takes the coefficients row by row and then the right-hand side; here 1 * 4 -
  // 2 * 2 = 0.
  EXPECT_EQ(::Solve2(1, 2, 2, 4, 1, 1, u, w), 0);
  EXPECT_EQ(u, 1);
  LogCapture log(true);
  EXPECT_EQ(raised([] {
              double y1, y2, y3;
              // A 2x2 matrix has no leading 3x3 block, which raises an error instead of returning
              // 0 as a singular one does.
              make(2, 2, {1, 0, 0, 1}).Solve3(1, 1, 1, y1, y2, y3);
            }),
            "MATRIX DIMENSION ERROR");
}

TEST(DMatrixSolve, FreeDeterminantsAndSolves) {
  EXPECT_EQ(Det2(1, 2, 3, 4), -2);
  EXPECT_EQ(Det3(2, 0, 1, 1, 3, 2, 1, 1, 2), 6);
  // Two 2x2 blocks on the diagonal, so the determinant is the product of theirs, -2 * -2 = 4.
  const double m4[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 5, 6, 0, 0, 7, 8};
  EXPECT_EQ(Det4(m4), (1 * 4 - 2 * 3) * (5 * 8 - 6 * 7));
  EXPECT_EQ(TripleProduct({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
  // Exchanging the first two vectors reverses the orientation and with it the sign.
  EXPECT_EQ(TripleProduct({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1);
  double x, y;
  // The system is 2x + y = 5 and x + 3y = 10, solved by x = 1, y = 3.
  ASSERT_EQ(::Solve2(2, 1, 1, 3, 5, 10, x, y), 1);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 3);
  const double r1[2] = {2, 1}, r2[2] = {1, 3}, rhs[2] = {5, 10};
  double xy[2];
  ASSERT_EQ(Solve2Rows(r1, r2, rhs, xy), 1);
  EXPECT_DOUBLE_EQ(xy[1], 3);
  double x1, x2, x3;
  // Each right-hand side is the sum of its row, 3, 6 and 4, so the solution is all ones.
  ASSERT_EQ(::Solve3(2, 0, 1, 1, 3, 2, 1, 1, 2, 3, 6, 4, x1, x2, x3), 1);
  EXPECT_DOUBLE_EQ(x1, 1);
  EXPECT_DOUBLE_EQ(x2, 1);
  EXPECT_DOUBLE_EQ(x3, 1);
  DPoint3 p;
  ASSERT_EQ(Solve3Rows({2, 0, 1}, {1, 3, 2}, {1, 1, 2}, {3, 6, 4}, p), 1);
  EXPECT_DOUBLE_EQ(p.y, 1);
}

TEST(DMatrixSolve, LUSolveFailureTexts) {
  LogCapture log(true);
  DMatrix a = make(2, 2, {1, 0, 0, 1});
  DVector vv, x;
  LVector indx;
  a.LUDecompose(vv, indx);
  EXPECT_EQ(raised([&] { a.LUSolve(x, vector_of({1, 2, 3}), indx); }), "MATRIX DIMENSION ERROR");
  DMatrix empty;
  DVector y = vector_of({1});
  // An empty system is no error: y comes in with one element and must leave with none.
  empty.LUSolve(y, vector_of({}), indx);
  EXPECT_EQ(y.length, 0);
}

TEST(DMatrixSolve, power_eigenvalue) {
  RANTABLE random;
  // A fixed seed makes the random starts below repeatable.
  random.seed(3);
  DVector x, y;
  bool converged = false;
  EXPECT_NEAR(make(2, 2, {3, 0, 0, 1}).power_eigenvalue(x, y, random, 0, 1, 0.001, &converged), 3,
              0.01);
  EXPECT_TRUE(converged);
  // A zero matrix maps any start to zero, so the iteration must return 0 without dividing by the
  // length of that image.
  EXPECT_EQ(make(2, 2, {0, 0, 0, 0}).power_eigenvalue(x, y, random, 0, 1, 0.001), 0);
  // A random start; symmetric matrix with eigenvalues -5, 2, 1.
  const DMatrix s = make(3, 3, {-5, 0, 0, 0, 2, 0, 0, 0, 1});
  // The iteration finds the eigenvalue of largest magnitude and keeps its sign: -5, not 2.
  EXPECT_NEAR(s.power_eigenvalue(x, y, random, 1, 0.5, 1e-10, &converged), -5, 1e-8);
  EXPECT_TRUE(converged);
  // Complex eigenvalues: the Rayleigh quotient keeps turning, and the pass limit ends it.
  const DMatrix r = make(2, 2, {2, -3, 3, 1});
  r.power_eigenvalue(x, y, random, 1, 0.5, 1e-12, &converged);
  EXPECT_FALSE(converged);
}

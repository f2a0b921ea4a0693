// Symmetric eigen routines of DMatrix: Jacobi against known decompositions and LAPACK, the
// inverse root, the packed Cholesky factor and its solves, tridiagonal QL, the sorts and the
// generalized problem, with their failure texts.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <lapacke.h>

#include <gtest/gtest.h>

#include "dense/DMatrix.h"
#include "vector/DVector.h"
#include "support/LogCapture.h"
#include "dense/MathWork.h"
#include "support/Raised.h"

namespace {

// The list is read in row order into 1-based positions, so make(2, 2, {1, 2, 3, 4}) puts 2 at (1,
// 2) and 3 at (2, 1). Nothing checks the length: values must hold at least rows * columns numbers,
// or the iterator runs past its end.
DMatrix make(int rows, int columns, std::initializer_list<double> values) {
  DMatrix m(rows, columns, 0);
  auto v = values.begin();
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = *v++;
  return m;
}

DMatrix diagonal(std::initializer_list<double> values) {
  const int n = static_cast<int>(values.size());
  DMatrix m(n, n, 0);
  int i = 1;
  for (double x : values) m(i, i) = x, ++i;
  return m;
}

// A random symmetric matrix; positive definite when shift is large enough (M Mᵀ + shift I).
DMatrix random_symmetric(std::mt19937& random, int n, bool definite) {
  std::uniform_real_distribution<double> u(-1, 1);
  DMatrix m(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = u(random);
  DMatrix s(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Swapping i and j only swaps the operands of each product or sum, so both forms come out
      // exactly symmetric, not just symmetric up to rounding.
      double x = 0;
      if (definite)
        for (int k = 1; k <= n; ++k) x += m(i, k) * m(j, k);
      else
        x = m(i, j) + m(j, i);
      s(i, j) = x;
    }
  // M Mᵀ alone has no negative eigenvalue but may have one close to zero. The shift lifts the
  // smallest to about 0.5 or more, which keeps the Cholesky pivots and inverse roots of the
  // callers well away from zero.
  if (definite)
    for (int i = 1; i <= n; ++i) s(i, i) += 0.5;
  return s;
}

// Eigenvalues of a symmetric matrix by LAPACK, ascending.
std::vector<double> lapack_eigenvalues(const DMatrix& a) {
  const int n = a.I;
  // LAPACK overwrites its input, so it gets a 0-based row-major copy and a stays intact for the
  // checks of the caller.
  std::vector<double> m(static_cast<size_t>(n) * n), w(n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m[(i - 1) * n + (j - 1)] = a(i, j);
  // 'N' asks for eigenvalues only and 'U' has just the upper triangle read, so a must be symmetric
  // for the result to describe it.
  EXPECT_EQ(LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'N', 'U', n, m.data(), n, w.data()), 0);
  return w;
}

}  // namespace

TEST(DMatrixEigen, JacobiKnownCases) {
  MathWork& work = current_math_work();
  DVector d;
  DMatrix v;
  DMatrix a = diagonal({5, -2, 7});
  // With nothing off the diagonal to remove, the result is 0, v is the identity and d keeps the
  // order of the diagonal. This pins that Jacobi does not sort: -2 stays second.
  EXPECT_EQ(a.Jacobi(d, v, work), 0);
  EXPECT_EQ(d[1], 5);
  EXPECT_EQ(d[2], -2);
  EXPECT_EQ(d[3], 7);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(v(i, j), i == j ? 1 : 0);

  // A single rotation by 45 degrees removes the only off-diagonal pair and leaves 2 - 1 = 1 and 2
  // + 1 = 3.
  DMatrix b = make(2, 2, {2, 1, 1, 2});
  EXPECT_EQ(b.Jacobi(d, v, work), 1);
  EXPECT_DOUBLE_EQ(d[1], 1);
  EXPECT_DOUBLE_EQ(d[2], 3);
  // Eigenvectors are the columns of v: (h, -h) belongs to 1 and (h, h) to 3. Either sign would be
  // a valid eigenvector, so these lines also fix the sign that the rotation yields.
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(v(1, 1), h, 1e-15);
  EXPECT_NEAR(v(2, 1), -h, 1e-15);
  EXPECT_NEAR(v(1, 2), h, 1e-15);
  EXPECT_NEAR(v(2, 2), h, 1e-15);

  DMatrix one = make(1, 1, {4});
  EXPECT_EQ(one.Jacobi(d, v, work), 0);
  EXPECT_EQ(d[1], 4);
  EXPECT_EQ(v(1, 1), 1);
}

TEST(DMatrixEigen, JacobiReconstructsRandomSymmetricMatrices) {
  std::mt19937 random(6);
  MathWork& work = current_math_work();
  for (int trial = 0; trial < 6; ++trial) {
    // Four trials of size 6 and two of size 11; the even trials are definite, so both sizes meet
    // both kinds of matrix.
    const int n = trial < 4 ? 6 : 11;
    const DMatrix a = random_symmetric(random, n, trial % 2 == 0);
    DMatrix c;
    c.Copy(a);
    DVector d;
    DMatrix v;
    EXPECT_GT(c.Jacobi(d, v, work), 0);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        double vdv = 0, vtv = 0;
        for (int k = 1; k <= n; ++k) {
          vdv += v(i, k) * d[k] * v(j, k);
          vtv += v(k, i) * v(k, j);
        }
        EXPECT_NEAR(vdv, a(i, j), 1e-12) << n << " " << i << "," << j;
        EXPECT_NEAR(vtv, i == j ? 1 : 0, 1e-12) << n << " " << i << "," << j;
      }
    // Jacobi leaves the eigenvalues unsorted while LAPACK returns them ascending, so a sorted copy
    // is compared.
    std::vector<double> ours(d.begin(), d.end());
    std::sort(ours.begin(), ours.end());
    const std::vector<double> theirs = lapack_eigenvalues(a);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(ours[k], theirs[k], 1e-12) << k;
  }
}

TEST(DMatrixEigen, JacobiFailureTexts) {
  MathWork& work = current_math_work();
  DVector d;
  DMatrix v;
  // Ordered comparisons with NaN are false, so the call must give up with its failure text and not
  // wait for the element to become small.
  DMatrix bad = make(2, 2, {1, std::numeric_limits<double>::quiet_NaN(), 0, 1});
  std::string logged;
  EXPECT_EQ(raised([&] { bad.Jacobi(d, v, work); }, &logged), "Convergence Failure.");
  EXPECT_NE(logged.find("UNCLE: Convergence Failure.\n"), std::string::npos);
  DMatrix wide(2, 3, 0);
  EXPECT_EQ(raised([&] { wide.Jacobi(d, v, work); }), "MATRIX DIMENSION ERROR");
}

TEST(DMatrixEigen, InverseRoot) {
  MathWork& work = current_math_work();
  struct Case {
    DMatrix a;
    int k;
    int result;
    std::vector<double> expected;
  };
  // The expected values follow |A|^(-1/2^k): 4 gives 1/2 for k = 1 and 1/sqrt(2) for k = 2, and 81
  // with k = 2 gives 1/3. The sign is dropped, so -9 gives 1/3. A zero returns 0 and leaves 1 in
  // the result.
  Case cases[] = {
      {make(1, 1, {4}), 1, 1, {0.5}},
      {make(1, 1, {4}), 2, 1, {1 / std::sqrt(2.0)}},
      {make(1, 1, {-9}), 1, 1, {1.0 / 3}},
      {make(1, 1, {0}), 1, 0, {1}},
      {diagonal({4, 9}), 1, 1, {0.5, 0, 0, 1.0 / 3}},
      {diagonal({16, 81}), 2, 1, {0.5, 0, 0, 1.0 / 3}},
  };
  for (Case& c : cases) {
    DMatrix r;
    EXPECT_EQ(r.InverseRoot(c.a, c.k, work), c.result);
    const int n = c.a.I;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(r(i, j), c.expected[(i - 1) * n + j - 1], 1e-15);
  }
  // X = A^(-1/2) of a random definite matrix satisfies X A X = I; computed in place.
  std::mt19937 random(8);
  const DMatrix a = random_symmetric(random, 6, true);
  DMatrix x;
  x.Copy(a);
  // The matrix is its own argument here, so InverseRoot must not write its result before it has
  // finished reading the input.
  ASSERT_EQ(x.InverseRoot(x, 1, work), 1);
  DMatrix xa, xax;
  xa.Product(x, a);
  xax.Product(xa, x);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(xax(i, j), i == j ? 1 : 0, 1e-11);

  // The eigenvalues are 0 and 2; the zero has no inverse root, hence the result 0.
  DMatrix singular = make(2, 2, {1, 1, 1, 1});
  DMatrix r;
  EXPECT_EQ(r.InverseRoot(singular, 1, work), 0);
  LogCapture log(true);
  EXPECT_EQ(raised([&] { r.InverseRoot(DMatrix(2, 3, 0), 1, work); }), "MATRIX DIMENSION ERROR");
}

TEST(DMatrixEigen, CholeskyPackedFactor) {
  DMatrix l;
  // The factor is L = [[2, 0], [1, sqrt(2)]]. The diagonal is stored as reciprocals, 1/2 and
  // 1/sqrt(2), and the element below it also appears mirrored above.
  EXPECT_EQ(l.Cholesky(make(2, 2, {4, 2, 2, 3}), false), 1);
  EXPECT_DOUBLE_EQ(l(1, 1), 0.5);
  EXPECT_DOUBLE_EQ(l(2, 1), 1);
  EXPECT_DOUBLE_EQ(l(1, 2), 1);
  EXPECT_DOUBLE_EQ(l(2, 2), 1 / std::sqrt(2.0));
  // With true the negated matrix is factored, so a negative definite input gives the same factor
  // as its positive counterpart above.
  EXPECT_EQ(l.Cholesky(make(2, 2, {-4, -2, -2, -3}), true), 1);
  EXPECT_DOUBLE_EQ(l(2, 2), 1 / std::sqrt(2.0));
  // Not definite: the factor is completed with |s| and 0 returned.
  EXPECT_EQ(l.Cholesky(make(2, 2, {1, 2, 2, 1}), false), 0);
  // The second pivot is s = 1 - 2 * 2 = -3, so the stored reciprocal is 1/sqrt(3).
  EXPECT_DOUBLE_EQ(l(1, 1), 1);
  EXPECT_DOUBLE_EQ(l(2, 1), 2);
  EXPECT_DOUBLE_EQ(l(2, 2), 1 / std::sqrt(3.0));
}

TEST(DMatrixEigen, CholeskySolvesRandomDefiniteSystems) {
  std::mt19937 random(9);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {1, 5, 13}) {
    const DMatrix a = random_symmetric(random, n, true);
    DMatrix l;
    ASSERT_EQ(l.Cholesky(a, false), 1);
    DVector b(n), y(n), x(n);
    for (int i = 1; i <= n; ++i) b[i] = u(random);
    // With A = L Lᵀ, the forward pass solves L y = b and the backward pass Lᵀ x = y, so they must
    // run in this order. The product below uses the original a, so an error in the factor shows as
    // well as one in the solves.
    l.CholeskyForward(y, b);
    l.CholeskyBackward(x, y);
    for (int i = 1; i <= n; ++i) {
      double s = 0;
      for (int j = 1; j <= n; ++j) s += a(i, j) * x[j];
      EXPECT_NEAR(s, b[i], 1e-12) << n << " " << i;
    }
  }
}

TEST(DMatrixEigen, TridiagonalQLGivesTheEigenvalues) {
  std::mt19937 random(10);
  for (int n : {1, 2, 3, 7, 16}) {
    const DMatrix a = random_symmetric(random, n, false);
    DMatrix q;
    q.Copy(a);
    DVector d, e;
    // Tridiagonalize has to come first: it fills d and e and leaves its transformation in q, which
    // TridiagonalQL turns into the eigenvectors.
    q.Tridiagonalize(d, e);
    ASSERT_EQ(q.TridiagonalQL(d, e), 1);
    // Only a copy is sorted; d must keep its order because d[k] is paired with column k of q
    // below.
    std::vector<double> ours(d.begin(), d.end());
    std::sort(ours.begin(), ours.end());
    const std::vector<double> theirs = lapack_eigenvalues(a);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(ours[k], theirs[k], 1e-12) << n << " " << k;
    // The columns of q are the eigenvectors: A q_k = d_k q_k.
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int j = 1; j <= n; ++j) s += a(i, j) * q(j, k);
        EXPECT_NEAR(s, d[k] * q(i, k), 1e-12) << n << " " << k;
      }
  }
}

TEST(DMatrixEigen, SortsMoveTheColumnsAlong) {
  DMatrix v = make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  DVector d(3);
  d[1] = 3, d[2] = -1, d[3] = 2;
  // Ascending order takes the old columns 2, 3, 1, so the first row 1, 2, 3 becomes 2, 3, 1 and
  // the last row starts with 8.
  v.SortEigen(d);
  EXPECT_EQ(std::vector<double>(d.begin(), d.end()), (std::vector<double>{-1, 2, 3}));
  EXPECT_EQ(v(1, 1), 2);
  EXPECT_EQ(v(1, 2), 3);
  EXPECT_EQ(v(1, 3), 1);
  EXPECT_EQ(v(3, 1), 8);

  DMatrix w = make(2, 2, {1, 2, 3, 4});
  DVector re(2), im(2);
  re[1] = 3, im[1] = 4;   // modulus 5
  re[2] = 0, im[2] = -2;  // modulus 2
  // The smaller modulus goes first, so both pairs and both columns change places and w becomes
  // [[2, 1], [4, 3]].
  DMatrix::SortByModulus(w, re, im);
  EXPECT_EQ(re[1], 0);
  EXPECT_EQ(im[1], -2);
  EXPECT_EQ(re[2], 3);
  EXPECT_EQ(w(1, 1), 2);
  EXPECT_EQ(w(2, 2), 3);
}

TEST(DMatrixEigen, GeneralizedEigenKnownCases) {
  DMatrix x;
  DVector lambda;
  // For A x = lambda B x with diagonal matrices the values are 2/1 and 8/2. The vectors are
  // compared by absolute value since their sign is free.
  ASSERT_EQ(x.GeneralizedEigen(lambda, diagonal({2, 8}), diagonal({1, 2})), 1);
  EXPECT_NEAR(lambda[1], 2, 1e-14);
  EXPECT_NEAR(lambda[2], 4, 1e-14);
  EXPECT_NEAR(std::fabs(x(1, 1)), 1, 1e-14);
  EXPECT_NEAR(x(2, 1), 0, 1e-14);
  EXPECT_NEAR(x(1, 2), 0, 1e-14);
  EXPECT_NEAR(std::fabs(x(2, 2)), 1, 1e-14);
  // A negative definite B is accepted too. The order -2, -4 shows that sorting goes by magnitude,
  // not by value.
  ASSERT_EQ(x.GeneralizedEigen(lambda, diagonal({2, 8}), diagonal({-1, -2})), 1);
  EXPECT_NEAR(lambda[1], -2, 1e-14);
  EXPECT_NEAR(lambda[2], -4, 1e-14);
  // This B has eigenvalues 3 and -1, is definite in neither sign, and is turned down with 0
  // instead of an exception.
  EXPECT_EQ(x.GeneralizedEigen(lambda, diagonal({2, 8}), make(2, 2, {1, 2, 2, 1})), 0);
  LogCapture log(true);
  EXPECT_EQ(raised([&] { x.GeneralizedEigen(lambda, diagonal({2, 8}), diagonal({1, 2, 3})); }),
            "Dimension Error");
}

TEST(DMatrixEigen, GeneralizedEigenResidualsOfRandomProblems) {
  std::mt19937 random(12);
  for (int n : {2, 6, 10}) {
    const DMatrix a = random_symmetric(random, n, false);
    const DMatrix b = random_symmetric(random, n, true);
    DMatrix x;
    DVector lambda;
    ASSERT_EQ(x.GeneralizedEigen(lambda, a, b), 1);
    for (int k = 1; k <= n; ++k) {
      // The eigenvectors are scaled to Euclidean length 1, not to xᵀ B x = 1.
      double norm = 0;
      for (int i = 1; i <= n; ++i) norm += x(i, k) * x(i, k);
      EXPECT_NEAR(norm, 1, 1e-13);
      for (int i = 1; i <= n; ++i) {
        double ax = 0, bx = 0;
        for (int j = 1; j <= n; ++j) {
          ax += a(i, j) * x(j, k);
          bx += b(i, j) * x(j, k);
        }
        EXPECT_NEAR(ax, lambda[k] * bx, 1e-11) << n << " " << k;
      }
      // Magnitudes must not decrease with k; the small factor lets nearly equal ones differ by
      // rounding.
      if (k > 1) {
        EXPECT_LE(std::fabs(lambda[k - 1]), std::fabs(lambda[k]) * (1 + 1e-12));
      }
    }
  }
}

TEST(DMatrixEigen, NotANumberEndsInFailureNotAHang) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  DMatrix q = make(3, 3, {1, 2, 0, 2, nan, 1, 0, 1, 3});
  DVector d, e;
  q.Tridiagonalize(d, e);
  // The NaN is reported by the return value 0 here, whereas Jacobi raises its text.
  EXPECT_EQ(q.TridiagonalQL(d, e), 0);
  DMatrix x;
  DVector lambda;
  EXPECT_EQ(x.GeneralizedEigen(lambda, make(2, 2, {1, nan, nan, 1}), diagonal({1, 1})), 0);
}

// rgg: residuals of the eigenpairs of random pencils, eigenvalues against LAPACK's dggev as
// an independent oracle, and the known small cases (identity B, singular B, rotation, n = 1).
#include "dense/RGG.h"

#include <lapacke.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

using Complex = std::complex<double>;

// The list is read row by row and must hold n * n values, since the length is not checked. For n =
// 3, element (2,1) is rows[3].
DMatrix make(int n, const std::vector<double>& rows) {
  DMatrix m(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = rows[static_cast<size_t>((i - 1) * n + j - 1)];
  return m;
}

// The generator is passed by reference and advances with each element, so the matrices depend on
// the order of the calls; an extra draw changes every matrix made after it from the same
// generator.
DMatrix random_matrix(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  DMatrix m(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = u(rng);
  return m;
}

DMatrix copy_of(const DMatrix& m) {
  DMatrix c;
  c.Copy(m);
  return c;
}

double frobenius(const DMatrix& m) {
  double s = 0;
  for (int i = 1; i <= m.I; ++i)
    for (int j = 1; j <= m.J; ++j) s += m(i, j) * m(i, j);
  return std::sqrt(s);
}

// Eigenvalue j is (alfr + i alfi) / beta, kept undivided so that an infinite one can be held as
// beta = 0. ierr starts at -1, so a solve that never sets it cannot pass for a success, which is
// 0.
struct Eigen {
  DVector alfr, alfi, beta;
  DMatrix Z;
  int32_t ierr = -1;
};

// rgg writes into the matrices it is given, so it gets copies; the callers still need the original
// A and B for the residuals and the oracle.
Eigen solve(const DMatrix& A, const DMatrix& B, bool vectors) {
  DMatrix a = copy_of(A), b = copy_of(B);
  Eigen e;
  rgg(a, b, e.alfr, e.alfi, e.beta, vectors, e.Z, e.ierr);
  return e;
}

// Eigenvector j as complex components (a pair shares columns j and j+1 or j-1 and j).
std::vector<Complex> vector_of(const Eigen& e, int j) {
  // The order is taken from Z, so the solve must have been asked for vectors.
  const int n = e.Z.I;
  std::vector<Complex> v(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    // The sign of alfi tells which member of a pair j is. The positive one reads its real part
    // from column j and its imaginary part from j + 1; the negative one reads columns j - 1 and j
    // and negates the second, giving the conjugate.
    if (e.alfi[j] == 0)
      v[i - 1] = e.Z(i, j);
    else if (e.alfi[j] > 0)
      v[i - 1] = Complex(e.Z(i, j), e.Z(i, j + 1));
    else
      v[i - 1] = Complex(e.Z(i, j - 1), -e.Z(i, j));
  }
  return v;
}

// ||beta A z - alpha B z|| / (||A|| ||z||) for eigenpair j.
double residual(const DMatrix& A, const DMatrix& B, const Eigen& e, int j) {
  const int n = A.I;
  const std::vector<Complex> z = vector_of(e, j);
  const Complex alpha(e.alfr[j], e.alfi[j]);
  double r2 = 0, z2 = 0;
  for (int i = 1; i <= n; ++i) {
    Complex s = 0;
    // Nothing is divided by beta, so the formula also holds for an infinite eigenvalue: with beta
    // = 0 it asks that alpha B z vanish.
    for (int k = 1; k <= n; ++k) s += e.beta[j] * A(i, k) * z[k - 1] - alpha * B(i, k) * z[k - 1];
    r2 += std::norm(s);
    z2 += std::norm(z[i - 1]);
  }
  // Dividing by both norms makes the result independent of the scale of A and z. A zero vector
  // gives 0 / 0, a NaN, which fails the comparisons with the tolerance instead of passing as a
  // perfect fit.
  return std::sqrt(r2) / (frobenius(A) * std::sqrt(z2));
}

// Chordal distance of two eigenvalues given as (alpha, beta) pairs.
double chordal(Complex a1, double b1, Complex a2, double b2) {
  // The distance ignores the scale of each pair and stays finite at infinity: (2, 1) and (4, 2)
  // give |2 * 2 - 4 * 1| = 0, while (1, 0) and (0, 1) give 1.
  return std::abs(a1 * b2 - a2 * b1) /
         (std::sqrt(std::norm(a1) + b1 * b1) * std::sqrt(std::norm(a2) + b2 * b2));
}

// These vectors count from 0, unlike the DVector members of Eigen, which count from 1.
struct Oracle {
  std::vector<double> alphar, alphai, beta;
};

Oracle dggev(const DMatrix& A, const DMatrix& B) {
  const int n = A.I;
  // LAPACK overwrites its input, so it works on local arrays. They are filled by columns to match
  // LAPACK_COL_MAJOR: for n = 3, A(2,1) goes to a[1].
  std::vector<double> a(static_cast<size_t>(n * n)), b(a.size());
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      a[static_cast<size_t>((j - 1) * n + i - 1)] = A(i, j);
      b[static_cast<size_t>((j - 1) * n + i - 1)] = B(i, j);
    }
  Oracle o{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  double dummy = 0;
  // Both 'N' arguments ask for no eigenvectors, so one dummy with leading dimension 1 serves for
  // both vector arrays.
  const lapack_int info = LAPACKE_dggev(LAPACK_COL_MAJOR, 'N', 'N', n, a.data(), n, b.data(), n,
                                        o.alphar.data(), o.alphai.data(), o.beta.data(), &dummy,
                                        1, &dummy, 1);
  // An ASSERT would not compile here, because it returns without a value and this function returns
  // an Oracle.
  EXPECT_EQ(info, 0);
  return o;
}

// Every eigenvalue of e has a distinct partner in the oracle within tol (chordal metric).
void expect_same_spectrum(const Eigen& e, const Oracle& o, double tol) {
  const int n = e.alfr.length;
  // A matched oracle value is taken out of the search, so a double eigenvalue needs two partners
  // and cannot be matched twice to the same one.
  std::vector<bool> used(static_cast<size_t>(n), false);
  for (int j = 1; j <= n; ++j) {
    const Complex a1(e.alfr[j], e.alfi[j]);
    int best = -1;
    double best_d = INFINITY;
    for (int k = 0; k < n; ++k) {
      if (used[k]) continue;
      const double d = chordal(a1, e.beta[j], Complex(o.alphar[k], o.alphai[k]), o.beta[k]);
      if (d < best_d) {
        best_d = d;
        best = k;
      }
    }
    // A NaN distance is never less than best_d, so best can stay -1; the assertion returns before
    // that value is used as an index.
    ASSERT_GE(best, 0);
    used[best] = true;
    EXPECT_LE(best_d, tol) << "eigenvalue " << j;
  }
}

TEST(RGG, RandomPencilsMatchTheOracleWithSmallResiduals) {
  std::mt19937 rng(20240611);
  int complex_pairs = 0, real_values = 0;
  // Twelve entries with four trials each give 48 pencils, order 6 being tried more often than the
  // others.
  for (int n : {1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 10, 12}) {
    for (int trial = 0; trial < 4; ++trial) {
      SCOPED_TRACE("n " + std::to_string(n) + " trial " + std::to_string(trial));
      const DMatrix A = random_matrix(n, rng);
      const DMatrix B = random_matrix(n, rng);
      const Eigen e = solve(A, B, true);
      ASSERT_EQ(e.ierr, 0);
      for (int j = 1; j <= n; ++j) {
        EXPECT_LE(residual(A, B, e, j), 1e-10) << "eigenpair " << j;
        // A pair is counted once, at its positive member; the negative member enters neither
        // branch.
        if (e.alfi[j] > 0) {
          ++complex_pairs;
          // The checks below read entry j + 1, so a positive member in the last place must stop
          // the test first.
          ASSERT_LT(j, n);
          EXPECT_LT(e.alfi[j + 1], 0);  // the first member positive, the second negative
          // The quotients are compared because the two members may carry different betas. The
          // absolute term keeps the tolerance above zero when the real part is close to 0.
          EXPECT_NEAR(e.alfr[j + 1] / e.beta[j + 1], e.alfr[j] / e.beta[j],
                      1e-10 * std::fabs(e.alfr[j] / e.beta[j]) + 1e-12);
        } else if (e.alfi[j] == 0) {
          ++real_values;
        }
        EXPECT_GE(e.beta[j], 0);
      }
      expect_same_spectrum(e, dggev(A, B), 1e-9);
      // The solve without vectors is held to the oracle as well, so an error in it cannot hide
      // behind the full solve.
      const Eigen values_only = solve(A, B, false);
      EXPECT_EQ(values_only.ierr, 0);
      expect_same_spectrum(values_only, dggev(A, B), 1e-9);
    }
  }
  // These counts make sure that the random pencils really reached both the complex and the real
  // branch.
  EXPECT_GT(complex_pairs, 10);
  EXPECT_GT(real_values, 10);
}

TEST(RGG, IdentityBGivesTheOrdinaryEigenvalues) {
  // Companion matrix of (x - 1)(x - 2)(x - 3) = x^3 - 6x^2 + 11x - 6.
  const DMatrix A = make(3, {6, -11, 6, 1, 0, 0, 0, 1, 0});
  DMatrix B(3, 3);
  B.SetDiagonal(0.0, 1.0);
  const Eigen e = solve(A, B, true);
  ASSERT_EQ(e.ierr, 0);
  std::vector<double> lambda;
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(e.alfi[j], 0);
    lambda.push_back(e.alfr[j] / e.beta[j]);
  }
  // The order in which the eigenvalues come out is not part of the check, so they are sorted
  // before being compared with 1, 2 and 3.
  std::sort(lambda.begin(), lambda.end());
  EXPECT_NEAR(lambda[0], 1, 1e-12);
  EXPECT_NEAR(lambda[1], 2, 1e-12);
  EXPECT_NEAR(lambda[2], 3, 1e-12);
}

TEST(RGG, SingularBGivesZeroBetaWithoutDivision) {
  std::mt19937 rng(7);
  const DMatrix A = random_matrix(5, rng);
  DMatrix B = random_matrix(5, rng);
  for (int j = 1; j <= 5; ++j) B(5, j) = 0;  // rank 4: one infinite eigenvalue
  const Eigen e = solve(A, B, true);
  ASSERT_EQ(e.ierr, 0);
  int infinite = 0;
  for (int j = 1; j <= 5; ++j) {
    EXPECT_TRUE(std::isfinite(e.alfr[j]) && std::isfinite(e.alfi[j]) && std::isfinite(e.beta[j]));
    // Rounding may leave a tiny beta instead of an exact zero, so the limit is set relative to the
    // size of B.
    if (std::fabs(e.beta[j]) <= 1e-14 * frobenius(B)) ++infinite;
    EXPECT_LE(residual(A, B, e, j), 1e-10);
  }
  EXPECT_EQ(infinite, 1);
  expect_same_spectrum(e, dggev(A, B), 1e-9);

  // Two zero rows of B in order 6, and B = 0: every eigenvalue infinite.
  for (int zero_rows : {2, 6}) {
    SCOPED_TRACE(zero_rows);
    const DMatrix A6 = random_matrix(6, rng);
    DMatrix B6 = random_matrix(6, rng);
    // The zero rows are the last ones: for 2 the loop starts at row 5, for 6 it starts at row 1
    // and clears all of B.
    for (int i = 7 - zero_rows; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) B6(i, j) = 0;
    const Eigen e6 = solve(A6, B6, true);
    ASSERT_EQ(e6.ierr, 0);
    int count = 0;
    for (int j = 1; j <= 6; ++j) {
      // The added 1 keeps the limit at 1e-14 when B6 is zero and its norm contributes nothing.
      if (std::fabs(e6.beta[j]) <= 1e-14 * (1 + frobenius(B6))) ++count;
      EXPECT_LE(residual(A6, B6, e6, j), 1e-10);
    }
    EXPECT_EQ(count, zero_rows);
    expect_same_spectrum(e6, dggev(A6, B6), 1e-9);
  }

  // A diagonal singular B keeps its exact zero.
  DMatrix I3(3, 3), D(3, 3);
  I3.SetDiagonal(0.0, 1.0);
  D(1, 1) = 1;
  D(2, 2) = 2;
  // D(3,3) is not assigned, so the test relies on the constructor leaving it zero. The third
  // eigenvalue is then 1 / 0, expected as exactly alfr = 1 and beta = 0.
  const Eigen d = solve(I3, D, true);
  EXPECT_EQ(d.beta[3], 0.0);
  EXPECT_EQ(d.alfr[3], 1.0);
}

TEST(RGG, RotationGivesPlusAndMinusI) {
  // The characteristic polynomial is x^2 + 1, with the roots i and -i; the one with the positive
  // imaginary part must come first.
  const DMatrix A = make(2, {0, -1, 1, 0});
  DMatrix B(2, 2);
  B.SetDiagonal(0.0, 1.0);
  const Eigen e = solve(A, B, true);
  ASSERT_EQ(e.ierr, 0);
  EXPECT_NEAR(e.alfr[1], 0, 1e-15);
  EXPECT_NEAR(e.alfr[2], 0, 1e-15);
  EXPECT_NEAR(e.alfi[1] / e.beta[1], 1, 1e-15);
  EXPECT_NEAR(e.alfi[2] / e.beta[2], -1, 1e-15);
  // Columns 1 and 2: real and imaginary parts of the vector of +i, largest modulus 1.
  const std::vector<Complex> v = vector_of(e, 1);
  EXPECT_NEAR(std::max(std::abs(v[0]), std::abs(v[1])), 1.0, 1e-15);
  // With B the identity this is A v = i v, one row at a time; the first row reduces to i v[0] +
  // v[1] = 0.
  EXPECT_NEAR(std::abs(Complex(0, 1) * v[0] - (A(1, 1) * v[0] + A(1, 2) * v[1])), 0, 1e-15);
  EXPECT_NEAR(std::abs(Complex(0, 1) * v[1] - (A(2, 1) * v[0] + A(2, 2) * v[1])), 0, 1e-15);
}

// The eigenvalue is 3 / -2 = -1.5. Beta must not be negative, so the sign moves to the numerator,
// giving -3 and 2.
TEST(RGG, OrderOne) {
  const DMatrix A = make(1, {3});
  const DMatrix B = make(1, {-2});
  const Eigen e = solve(A, B, true);
  EXPECT_EQ(e.ierr, 0);
  EXPECT_EQ(e.alfr[1], -3.0);
  EXPECT_EQ(e.alfi[1], 0.0);
  EXPECT_EQ(e.beta[1], 2.0);
  ASSERT_EQ(e.Z.I, 1);
  EXPECT_EQ(e.Z(1, 1), 1.0);
}

TEST(RGG, EpsbIsLeftInTheCornerOfB) {
  DMatrix A = make(3, {1, 2, 3, 0, 4, 5, 0, 0, 6});
  DMatrix B = make(3, {4, 1, 0, 0, 1, 0, 0, 0, 2});
  Eigen e;
  // The call goes to rgg directly and not through solve, whose copies would hide what is left in
  // B.
  rgg(A, B, e.alfr, e.alfi, e.beta, true, e.Z, e.ierr);
  EXPECT_EQ(e.ierr, 0);
  // The largest row sum of the triangular B is 5.
  EXPECT_EQ(B(3, 1), 5 * 2.220446049250313e-16);
}

TEST(RGG, SizeMismatchesAreRefusedBeforeAnythingChanges) {
  // The second case has the right number of rows in B and the wrong number of columns, so both
  // must be checked; in the third it is A that is not square.
  struct Case {
    int ai, aj, bi, bj;
    const char* message;
  } cases[] = {{3, 3, 2, 2, "B: Size Mismatch"},
               {3, 3, 3, 2, "B: Size Mismatch"},
               {3, 2, 3, 3, "A: Size Mismatch"}};
  for (const Case& c : cases) {
    DMatrix A(c.ai, c.aj), B(c.bi, c.bj), Z;
    A.Fill(1.5);
    B.Fill(2.5);
    DVector alfr, alfi, beta;
    // The -7, like the fills of 1.5 and 2.5, is a marker: finding it unchanged shows that the
    // refusal came before any output was written.
    int32_t ierr = -7;
    std::string message;
    {
      LogCapture log;
      try {
        rgg(A, B, alfr, alfi, beta, true, Z, ierr);
      } catch (const RTException& ex) {
        message = ex.message();
      }
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(ierr, -7);
    EXPECT_EQ(alfr.length, 0);
    EXPECT_EQ(A(c.ai, c.aj), 1.5);
    EXPECT_EQ(B(c.bi, c.bj), 2.5);
  }
}

TEST(RGG, NonFiniteInputEndsWithinTheAllowance) {
  std::mt19937 rng(3);
  DMatrix A = random_matrix(6, rng);
  const DMatrix B = random_matrix(6, rng);
  // One NaN is enough: comparisons with it are false, so a convergence test may never be met. The
  // solve must still return, with a positive ierr.
  A(3, 2) = std::nan("");
  const Eigen e = solve(A, B, true);
  EXPECT_GT(e.ierr, 0);
}

}  // namespace

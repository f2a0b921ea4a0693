// The reduced problems of the subspace iteration: the real one (symmetric-definite with vectors
// orthonormal in B, else QZ with complex pairs and infinite eigenvalues kept as alpha) and the
// complex one (zggev), each sorted by modulus with its vectors moved along.
#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "dense/DMatrix.h"
#include "solve/EigenSubspace.h"

namespace {

using C = std::complex<double>;

DMatrix matrix(int n, const std::vector<double>& rows) {
  DMatrix m(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = rows[static_cast<size_t>((i - 1) * n + j - 1)];
  return m;
}

EigenSubspace subspace(int q) {
  EigenSubspace s;
  s.q = q;
  s.modes = q;
  return s;
}

double bform(const DMatrix& B, const DMatrix& Z, int a, int b) {
  double s = 0;
  for (int i = 1; i <= B.I; ++i)
    for (int k = 1; k <= B.J; ++k) s += Z(i, a) * B(i, k) * Z(k, b);
  return s;
}

}  // namespace

// A symmetric pencil with a degenerate pair: the eigenvalues of B^-1 A, and vectors with
// z_i^T B z_j = delta_ij, the pair included.
TEST(EigensolReduced, ASymmetricPencilGivesVectorsOrthonormalInB) {
  const DMatrix A = matrix(3, {4, 1, 0, 1, 4, 0, 0, 0, 10});
  const DMatrix B = matrix(3, {2, 1, 0, 1, 2, 0, 0, 0, 1});
  EigenSubspace s = subspace(3);
  DMatrix Z;
  Eigensol::real_subeigs(s, Z, A, B);
  // B^-1 A: (4 + 1) / (2 + 1) on (1, 1), (4 - 1) / (2 - 1) on (1, -1), 10 on z.
  const double exact[3] = {5.0 / 3, 3, 10};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s.re[static_cast<size_t>(k)], exact[k], 1e-12) << k;
    EXPECT_EQ(s.im[static_cast<size_t>(k)], 0) << k;
    EXPECT_EQ(s.etype[static_cast<size_t>(k)], 'R') << k;
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(bform(B, Z, i, j), i == j ? 1 : 0, 1e-12) << i << "," << j;
}

// A rotation: the pair +-i, positive part first, its two columns the real and imaginary
// parts of one vector; an eigenvalue with beta = 0 keeps alpha.
TEST(EigensolReduced, QZGivesPairsPositiveFirstAndKeepsAlphaForInfiniteValues) {
  {
    const DMatrix A = matrix(2, {0, -2, 2, 0});
    const DMatrix B = matrix(2, {1, 0, 0, 1});
    EigenSubspace s = subspace(2);
    DMatrix Z;
    Eigensol::real_subeigs(s, Z, A, B);
    EXPECT_NEAR(s.re[0], 0, 1e-12);
    EXPECT_NEAR(s.im[0], 2, 1e-12);
    EXPECT_NEAR(s.im[1], -2, 1e-12);
    EXPECT_EQ(s.etype[0], 'P');
    EXPECT_EQ(s.etype[1], 'M');
    // A (zr + i zi) = 2i (zr + i zi): A zr = -2 zi, A zi = 2 zr.
    for (int r = 1; r <= 2; ++r) {
      double azr = 0, azi = 0;
      for (int k = 1; k <= 2; ++k) azr += A(r, k) * Z(k, 1), azi += A(r, k) * Z(k, 2);
      EXPECT_NEAR(azr, -2 * Z(r, 2), 1e-12);
      EXPECT_NEAR(azi, 2 * Z(r, 1), 1e-12);
    }
  }
  {
    const DMatrix A = matrix(2, {3, 0, 0, 5});
    const DMatrix B = matrix(2, {1, 0, 0, 0});
    EigenSubspace s = subspace(2);
    DMatrix Z;
    Eigensol::real_subeigs(s, Z, A, B);
    EXPECT_NEAR(s.re[0], 3, 1e-12);
    // The pencil is already triangular: alpha of the infinite value is A's entry, 5.
    EXPECT_NEAR(std::fabs(s.re[1]), 5, 1e-12);
    EXPECT_TRUE(std::isfinite(s.re[1]));
  }
}

// The complex problem by zggev: A = diag(4 + 10i, 1 + 10i, 1 - 3i) against B = 2 I gives the
// halves ordered by modulus, the vectors the unit directions scaled to z^T B z = 1.
TEST(EigensolReduced, TheComplexProblemIsSortedByModulusWithItsVectors) {
  const int q = 3;
  ComplexMatrix A(9, C(0, 0)), B(9, C(0, 0)), Z;
  A[0] = C(4, 10);
  A[4] = C(1, 10);
  A[8] = C(1, -3);
  for (int i = 0; i < q; ++i) B[static_cast<size_t>(i * q + i)] = 2;
  EigenSubspace s = subspace(q);
  Eigensol::subeigs(s, Z, A, B);
  const C exact[3] = {C(0.5, -1.5), C(0.5, 5), C(2, 5)};
  const int column[3] = {2, 1, 0};  // the unit direction of each sorted value
  for (int k = 0; k < q; ++k) {
    EXPECT_NEAR(s.re[static_cast<size_t>(k)], exact[k].real(), 1e-12) << k;
    EXPECT_NEAR(s.im[static_cast<size_t>(k)], exact[k].imag(), 1e-12) << k;
    for (int r = 0; r < q; ++r) {
      const C z = Z[static_cast<size_t>(r * q + k)];
      if (r == column[k]) {
        EXPECT_NEAR(std::abs(z * z * 2.0 - 1.0), 0, 1e-12) << k;
      } else {
        EXPECT_EQ(z, C(0, 0)) << k << "," << r;
      }
    }
  }
}

// A complex vector made of two real rows per coefficient goes back to the same rows, and
// absent rows read 0 and are skipped.
TEST(EigensolReduced, ComplexExtractAndScatterAreExactInverses) {
  ComplexMaps maps;
  maps.ncomplex = 2;
  maps.meshdof = 2;
  // Unknown 1 (a complex pair): rows 1, 2 and 4, 5; unknown 2 (real): rows 3 and 6.
  maps.real_row = {1, 4, 3, 6};
  maps.imag_row = {2, 5, 0, 0};
  DVector x(6);
  for (int r = 1; r <= 6; ++r) x[r] = 10 * r + 0.5;
  ComplexVector c;
  Eigensol::complex_extract(maps, c, x);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], C(10.5, 20.5));
  EXPECT_EQ(c[1], C(30.5, 0));
  EXPECT_EQ(c[2], C(40.5, 50.5));
  EXPECT_EQ(c[3], C(60.5, 0));
  DVector back;
  Eigensol::complex_scatter(maps, back, 6, c);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(back[r], x[r]) << r;
}

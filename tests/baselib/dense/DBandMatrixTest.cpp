// DBandMatrix: shape, product and transpose against the dense matrix, and the Crout
// factorisation against the Thomas algorithm and LAPACK.
#include "dense/DBandMatrix.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/BandSystems.h"
#include "vector/DVector.h"
#include "support/LogCapture.h"
#include "support/Raised.h"

using namespace band_systems;

namespace {

// What fn raises (raised) and what it logged meanwhile.
struct Raised {
  std::string what;
  std::string log;
};

// Runs fn once inside raised, which hands back the exception text and fills r.log from the same
// run, so the two fields describe one failure.
template <class Fn>
Raised raised_and_logged(Fn fn) {
  Raised r;
  r.what = raised(fn, &r.log);
  return r;
}

// Matches the text right after the "UNCLE: " prefix anywhere in the log, so lines logged before or
// after it don't matter.
bool logged_uncle(const Raised& r, const std::string& text) {
  return r.log.find("UNCLE: " + text) != std::string::npos;
}

// Order, lower and upper width. Besides ordinary bands the list has a lone diagonal, one-sided
// bands ({9, 3, 0} and {9, 0, 4}) and widths reaching past the order ({1, 2, 2} and {5, 7, 6}),
// where stored slots fall outside the matrix.
const BandCase random_cases[] = {
    {1, 0, 0}, {1, 2, 2}, {7, 1, 1}, {9, 2, 3}, {9, 3, 0}, {9, 0, 4},
    {5, 7, 6}, {60, 4, 4}, {200, 5, 2}, {300, 12, 12},
};

}  // namespace

TEST(DBandMatrix, CreateSetsWidthsAndStorage) {
  struct Case {
    int n, lower, upper;
    // A negative upper means "same as lower": {5, 2, -1} gives upper 2 and width 2 + 2 + 1 = 5,
    // and {3, 6, -7} gives upper 6 and width 13.
    int want_upper;
  } cases[] = {{5, 2, 3, 3}, {5, 2, -1, 2}, {4, 0, 0, 0}, {0, 1, 1, 1}, {3, 6, -7, 6}};
  for (const Case& c : cases) {
    DBandMatrix a(c.n, c.lower, c.upper);
    EXPECT_EQ(a.lower, c.lower);
    EXPECT_EQ(a.upper, c.want_upper);
    EXPECT_EQ(a.width, c.lower + c.want_upper + 1);
    EXPECT_EQ(a.I, c.n);
    EXPECT_EQ(a.J, c.lower + c.want_upper + 1);
    for (int i = 1; i <= a.I; ++i)
      for (int k = 1; k <= a.J; ++k) EXPECT_EQ(a(i, k), 0.0);
    a.Release();
    EXPECT_EQ(a.lower + a.upper + a.width + a.I + a.J + a.Lim, 0);
  }
}

TEST(DBandMatrix, RefusesShapesOutsideTheWidths) {
  struct Case {
    int n, lower, upper;
    // A negative lower is refused, unlike a negative upper. In the last case no argument is
    // negative: the widths are refused for their size.
    const char* message;
  } cases[] = {
      {-1, 1, 1, "Illegal DBandMatrix Shape (n -1,lower 1,upper 1)"},
      {4, -2, 1, "Illegal DBandMatrix Shape (n 4,lower -2,upper 1)"},
      {4, 40000, 30000, "Illegal DBandMatrix Shape (n 4,lower 40000,upper 30000)"},
  };
  for (const Case& c : cases) {
    DBandMatrix a;
    EXPECT_EQ(raised([&] { a.Create(c.n, c.lower, c.upper); }), c.message);
  }
}

TEST(DBandMatrix, ResizeAndResizeLikeFollowTheWidths) {
  DBandMatrix a(6, 1, 2), b;
  // J follows the new widths: 1 + 2 + 1 = 4 columns become 2 + 2 + 1 = 5.
  a.Resize(8, 2, 2);
  EXPECT_EQ(a.I, 8);
  EXPECT_EQ(a.J, 5);
  EXPECT_EQ(a.width, 5);
  b.resize_like(a);
  EXPECT_EQ(b.I, 8);
  EXPECT_EQ(b.lower, 2);
  EXPECT_EQ(b.upper, 2);
  EXPECT_EQ(b.J, 5);
  DBandMatrix c;
  c.Copy(a);
  EXPECT_EQ(c.width, 5);
  EXPECT_EQ(c.I, 8);
}

TEST(DBandMatrix, MultiplyMatchesTheDenseProduct) {
  for (const BandCase& c : random_cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.lower << " " << c.upper);
    DBandMatrix a(c.n, c.lower, c.upper);
    fill_random(a, 11 + c.n, false);
    const std::vector<double> dense = dense_of(a);
    const std::vector<double> x = random_values(c.n, 5);
    std::vector<double> want(c.n, 0.0);
    // dense is column-major and 0-based: with n = 7, row 2 of column 3 is at 3 * 7 + 2 = 23.
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < c.n; ++j) want[i] += dense[static_cast<size_t>(j) * c.n + i] * x[j];
    DVector xv = to_dvector(x), y;
    a.multiply(xv, y);
    ASSERT_EQ(y.length, c.n);
    EXPECT_LE(relative_difference(y, want), 1e-15);
    // Comes last because it overwrites xv. A row needs operand values on both sides of the
    // diagonal, so results must not replace values that later rows still read.
    a.multiply(xv, xv);  // in place
    EXPECT_LE(relative_difference(xv, want), 1e-15);
  }
}

TEST(DBandMatrix, SetIdentityMultipliesToTheOperand) {
  DBandMatrix a(5, 2, 1);
  // Non-zero start values show that set_identity clears the off-diagonals: a 3 left at (1, 2)
  // would make y[1] = 1 + 3 * -2 = -5.
  a.Fill(3.0);
  a.set_identity();
  DVector x = to_dvector({1, -2, 3, -4, 5}), y;
  a.multiply(x, y);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(y[i], x[i]);
}

TEST(DBandMatrix, TransposeMatchesTheDenseTranspose) {
  for (int w : {0, 1, 3, 9}) {
    DBandMatrix a(8, w, w), t;
    fill_random(a, 40 + w, false);
    t.transpose(a);
    EXPECT_EQ(t.lower, w);
    EXPECT_EQ(t.upper, w);
    for (int i = 1; i <= 8; ++i)
      for (int j = 1; j <= 8; ++j) {
        if (!a.in_band(i, j)) continue;
        EXPECT_EQ(t.element(j, i), a.element(i, j));
      }
    DBandMatrix b;
    b.Copy(a);
    b.transpose(b);  // in place
    // Compares the stored slots by diagonal rather than by element, so slots outside the matrix
    // have to agree too.
    for (int i = 1; i <= 8; ++i)
      for (int k = 1; k <= b.width; ++k) EXPECT_EQ(b(i, k), t(i, k));
  }
}

TEST(DBandMatrix, TransposeOfUnsymmetricBandRaises) {
  DBandMatrix a(6, 1, 2), t;
  const Raised r = raised_and_logged([&] { t.transpose(a); });
  EXPECT_EQ(r.what, "transpose unsymmetric band matrix");
  EXPECT_TRUE(logged_uncle(r, "transpose unsymmetric band matrix"));
}

TEST(DBandMatrix, CroutReproducesTheThomasAlgorithm) {
  const int n = 50;
  // These arrays are 1-based with slot 0 unused, while want below is 0-based for
  // relative_difference.
  std::vector<double> sub(n + 1), diag(n + 1), sup(n + 1), rhs(n + 1);
  DBandMatrix a(n, 1, 1);
  for (int i = 1; i <= n; ++i) {
    sub[i] = i > 1 ? -1.0 - 0.01 * i : 0;
    sup[i] = i < n ? -1.0 + 0.005 * i : 0;
    // The diagonal is at least 3 and the off-diagonals of a row add up to at most 2.25 in size, so
    // elimination without row exchanges meets no zero pivot.
    diag[i] = 4.0 + std::sin(i);
    rhs[i] = std::cos(0.3 * i);
    if (i > 1) a.element(i, i - 1) = sub[i];
    a.element(i, i) = diag[i];
    if (i < n) a.element(i, i + 1) = sup[i];
  }
  // Thomas algorithm: forward sweep, then back substitution.
  std::vector<double> c(n + 1), d(n + 1), want(n);
  c[1] = sup[1] / diag[1];
  d[1] = rhs[1] / diag[1];
  for (int i = 2; i <= n; ++i) {
    const double m = diag[i] - sub[i] * c[i - 1];
    c[i] = sup[i] / m;
    d[i] = (rhs[i] - sub[i] * d[i - 1]) / m;
  }
  want[n - 1] = d[n];
  // want[i] is unknown i + 1 here, because want is shifted by one against c and d.
  for (int i = n - 1; i >= 1; --i) want[i - 1] = d[i] - c[i] * want[i];

  ASSERT_EQ(a.crout_factor(), 1);
  DVector b(n), y;
  for (int i = 1; i <= n; ++i) b[i] = rhs[i];
  // The result comes first here, whereas multiply takes the operand first. b must survive this
  // call, since the next solve starts from it.
  a.crout_solve(y, b);
  EXPECT_LE(relative_difference(y, want), 1e-14);
  a.crout_solve(b, b);  // in place
  EXPECT_LE(relative_difference(b, want), 1e-14);
}

TEST(DBandMatrix, CroutSolvesDominantBandSystemsAsLapack) {
  for (const BandCase& c : random_cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.lower << " " << c.upper);
    DBandMatrix a(c.n, c.lower, c.upper);
    fill_random(a, 100 + c.n + c.lower, true);
    const std::vector<double> b = random_values(c.n, 3);
    // Taken before LUDecompose, so that LAPACK sees the original elements and not the factors.
    const std::vector<double> want = lapack_solve(dense_of(a), c.n, b);
    ASSERT_EQ(a.LUDecompose(), 1);
    DVector x;
    // LUSolve returns its first argument by reference, and the empty x is sized to the order of
    // the matrix.
    EXPECT_EQ(&a.LUSolve(x, to_dvector(b)), &x);
    EXPECT_EQ(x.length, c.n);
    EXPECT_GE(x.limit(), c.n);
    EXPECT_LE(relative_difference(x, want), 1e-13);
  }
}

TEST(DBandMatrix, CroutReportsEmptyMatrixAndZeroPivot) {
  DBandMatrix empty(0, 1, 1);
  // 0 reports an empty matrix as well as a zero pivot, so the return value alone doesn't tell them
  // apart.
  EXPECT_EQ(empty.crout_factor(), 0);
  // [[0, 1], [1, 0]] needs a row exchange: the first diagonal of L is 0.
  DBandMatrix swap(2, 1, 1);
  swap.element(1, 2) = 1;
  swap.element(2, 1) = 1;
  EXPECT_EQ(swap.crout_factor(), 0);
}

TEST(DBandMatrix, SizeMismatchTexts) {
  DBandMatrix a(4, 1, 1);
  // The identity is its own LU factorisation, so the solves need no factoring first and the
  // length, 3 against 4, is what makes them raise.
  a.set_identity();
  DVector short_vector(3), y;
  // The solves raise the exception directly; the product logs it through uncle first.
  const Raised solve = raised_and_logged([&] { a.crout_solve(y, short_vector); });
  EXPECT_EQ(solve.what, "SIZE MISMATCH");
  EXPECT_FALSE(logged_uncle(solve, "SIZE MISMATCH"));
  EXPECT_EQ(raised([&] { a.LUSolve(y, short_vector); }), "SIZE MISMATCH");
  const Raised product = raised_and_logged([&] { a.multiply(short_vector, y); });
  EXPECT_EQ(product.what, "SIZE MISMATCH");
  EXPECT_TRUE(logged_uncle(product, "SIZE MISMATCH"));
}

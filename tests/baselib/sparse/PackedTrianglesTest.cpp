// Tests of the serial triangular solves over packed triangles: bitwise the solves over the
// factor's rows for the symmetric and the LU factor (rows with their pivot as the last pair,
// empty rows, in place), the same diagonal positions and ticks, the bad-row error with the
// rows before it solved, and the fall-back when the copy does not serve the factor.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sparse/PackedTriangles.h"
#include "sparse/SparseMatrix.h"
#include "support/ArithmeticForms.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"

namespace {

using krylov_systems::laplacian_2d;
using krylov_systems::pseudo_random;
using krylov_systems::skewed_grid;

// A factor that counts its ticks.
class TickingMatrix : public SparseMatrix {
public:
  int ticks = 0;
  void tick() override { ++ticks; }
};

// Symmetric factors: of the Laplacian, and of it with some factor rows emptied and some cut
// after their pivot (so the backward pivot is the row's last pair).
TEST(PackedTrianglesTest, SymmetricSolvesAreBitwiseTheRowSolves) {
  struct Case {
    const char* name;
    int empty_every;  // 0: none
    int cut_every;
  };
  const Case cases[] = {{"plain", 0, 0}, {"empty rows", 97, 0}, {"rows cut at the pivot", 0, 13}};
  for (const Case& c : cases) {
    SparseMatrix A;
    laplacian_2d(A, 40);
    SparseMatrix C;
    ASSERT_TRUE(C.icholesky_of(A, 0)) << c.name;
    for (int i = 1; i <= C.nrows(); ++i) {
      LDVector& r = C.edit_row(i);
      if (c.empty_every && i % c.empty_every == 0) r.length = 0;
      if (c.cut_every && i % c.cut_every == 0) {
        int p = 1;
        while (p <= r.length && r.keys[p] < i) ++p;
        r.length = p;  // the pivot stays, the upper pairs go
      }
    }
    PackedTriangles packed;
    packed.pack(C, PackedTriangles::cholesky);
    DVector b;
    pseudo_random(b, C.nrows(), 3);
    DVector rows, fast;
    rows.copy(b);
    fast.copy(b);  // an empty row leaves y as it was: both start from b
    C.forward_solve(rows, b);
    C.forward_solve(fast, b, packed);
    EXPECT_TRUE(same_elements(rows, fast)) << c.name;
    C.backward_solve(rows, b);
    C.backward_solve(fast, b, packed);
    EXPECT_TRUE(same_elements(rows, fast)) << c.name;
    // In place, as the preconditioner applies its two halves.
    C.backward_solve(rows, rows);
    C.backward_solve(fast, fast, packed);
    EXPECT_TRUE(same_elements(rows, fast)) << c.name;
  }
}

TEST(PackedTrianglesTest, LuSolveIsBitwiseTheRowSolveWithItsPositionsAndTicks) {
  SparseMatrix A;
  skewed_grid(A, 50);
  TickingMatrix L;
  DVector d;
  L.ilu_factor_of(A, d);
  PackedTriangles packed;
  packed.pack(L, PackedTriangles::lu);
  DVector b;
  pseudo_random(b, L.nrows(), 8);
  DVector rows, fast;
  L.ticks = 0;
  L.ilu_solve(rows, d, b);
  const int row_ticks = L.ticks;
  const std::vector<int32_t> positions(L.diag_pos.data + 1, L.diag_pos.data + 1 + L.diag_pos.length);
  L.diag_pos.fill(0);
  L.ticks = 0;
  L.ilu_solve(fast, d, b, packed);
  EXPECT_TRUE(same_elements(rows, fast));
  EXPECT_EQ(L.ticks, row_ticks);
  EXPECT_GT(row_ticks, 0);
  for (int i = 1; i <= L.nrows(); ++i) ASSERT_EQ(L.diag_pos[i], positions[static_cast<size_t>(i - 1)]) << i;
  // In place: y is b.
  DVector inplace;
  inplace.copy(b);
  L.ilu_solve(inplace, d, inplace, packed);
  EXPECT_TRUE(same_elements(rows, inplace));
}

// A row without a pair at or after its diagonal raises at once; the rows before it are
// solved as the row solve leaves them.
TEST(PackedTrianglesTest, ARowWithoutItsPivotRaisesWithTheRowsBeforeItSolved) {
  SparseMatrix A;
  laplacian_2d(A, 30);
  SparseMatrix C;
  ASSERT_TRUE(C.icholesky_of(A, 0));
  LDVector& r = C.edit_row(450);
  r.length = 2;  // only lower pairs stay
  PackedTriangles packed;
  packed.pack(C, PackedTriangles::cholesky);
  DVector b, rows, fast;
  pseudo_random(b, C.nrows(), 5);
  rows.copy(b);
  fast.copy(b);
  EXPECT_EQ(sparse_test::raised([&] { C.forward_solve(rows, b); }), "BAD MATRIX DATA ROW");
  EXPECT_EQ(sparse_test::raised([&] { C.forward_solve(fast, b, packed); }), "BAD MATRIX DATA ROW");
  EXPECT_TRUE(same_elements(rows, fast));
}

// A copy of another form, of another size or of nothing is not used: the solves are the row
// solves.
TEST(PackedTrianglesTest, ACopyThatDoesNotServeTheFactorFallsBack) {
  SparseMatrix A, B;
  laplacian_2d(A, 20);
  laplacian_2d(B, 21);
  SparseMatrix C, other;
  ASSERT_TRUE(C.icholesky_of(A, 0));
  ASSERT_TRUE(other.icholesky_of(B, 0));
  PackedTriangles wrong_form, wrong_size, empty;
  wrong_form.pack(C, PackedTriangles::lu);
  wrong_size.pack(other, PackedTriangles::cholesky);
  DVector b;
  pseudo_random(b, C.nrows(), 6);
  DVector rows;
  C.forward_solve(rows, b);
  for (const PackedTriangles* p : {&wrong_form, &wrong_size, &empty}) {
    DVector fast;
    C.forward_solve(fast, b, *p);
    EXPECT_TRUE(same_elements(rows, fast));
  }
  EXPECT_TRUE(wrong_size.serves(B.nrows(), PackedTriangles::cholesky));
  EXPECT_FALSE(wrong_size.serves(A.nrows(), PackedTriangles::cholesky));
  EXPECT_FALSE(empty.serves(0, PackedTriangles::none));
}

}  // namespace

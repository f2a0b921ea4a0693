// Tests of the serial triangular solves over packed triangles: bitwise the solves over the
// factor's rows for the symmetric and the LU factor (rows with their pivot as the last pair,
// empty rows, in place), the same diagonal positions and ticks, the bad-row error with the
// rows before it solved, the fall-back when the copy does not serve the factor, and the copy
// made on a team equal to the one made without.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ServiceThreadVector.h"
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

// Whether two arrays of doubles hold the same bytes.
template <class Doubles>
bool same_bytes(const Doubles& x, const Doubles& y) {
  return x.size() == y.size() && (x.empty() || memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
}

// Whether two copies hold the same arrays (values bitwise) and row states.
bool same_copy(const PackedTriangles& a, const PackedTriangles& b, int n) {
  auto same_triangle = [](const PackedTriangles::Triangle& x, const PackedTriangles::Triangle& y) {
    return x.start == y.start && x.columns == y.columns && same_bytes(x.values, y.values) &&
           same_bytes(x.head, y.head);
  };
  if (a.form() != b.form() || !same_triangle(a.lower(), b.lower()) || !same_triangle(a.upper(), b.upper()))
    return false;
  for (int i = 1; i <= n; ++i) {
    if (a.forward_state(i) != b.forward_state(i)) return false;
    if (a.form() == PackedTriangles::cholesky && a.backward_skips(i) != b.backward_skips(i)) return false;
    if (a.form() == PackedTriangles::lu && a.diagonal_position(i) != b.diagonal_position(i)) return false;
  }
  return true;
}

// The rows copied on a team of 2, 3 or 8 threads: the same copy as without one, for both forms
// and for rows emptied, cut after their pivot or without it.
TEST(PackedTrianglesTest, CopyMadeOnATeamIsTheOneMadeWithout) {
  SparseMatrix A;
  laplacian_2d(A, 60);
  SparseMatrix C;
  ASSERT_TRUE(C.icholesky_of(A, 0));
  for (int i = 1; i <= C.nrows(); ++i) {
    LDVector& r = C.edit_row(i);
    int p = 1;
    while (p <= r.length && r.keys[p] < i) ++p;
    if (i % 97 == 0) r.length = 0;
    else if (i % 13 == 0) r.length = p;  // the pivot stays, the upper pairs go
    else if (i % 211 == 0) r.length = p - 1;  // only lower pairs stay
  }
  SparseMatrix S;
  skewed_grid(S, 50);
  SparseMatrix L;
  DVector d;
  L.ilu_factor_of(S, d);
  struct Case {
    const char* name;
    const SparseMatrix* F;
    PackedTriangles::Form form;
  };
  const Case cases[] = {{"symmetric", &C, PackedTriangles::cholesky}, {"lu", &L, PackedTriangles::lu}};
  for (const Case& c : cases) {
    PackedTriangles serial;
    serial.pack(*c.F, c.form);
    ASSERT_TRUE(serial.serves(c.F->nrows(), c.form)) << c.name;
    for (int threads : {2, 3, 8}) {
      ServiceThreadVector team(threads, stdout, stdout);
      PackedTriangles on_team;
      on_team.pack(*c.F, c.form, &team);
      EXPECT_TRUE(on_team.serves(c.F->nrows(), c.form)) << c.name << " " << threads;
      EXPECT_TRUE(same_copy(serial, on_team, c.F->nrows())) << c.name << " " << threads;
      EXPECT_EQ(on_team.bytes(), serial.bytes()) << c.name << " " << threads;
    }
  }
  // The comparison sees a change of one value.
  PackedTriangles a, b;
  a.pack(C, PackedTriangles::cholesky);
  C.edit_row(5).values[1] += 1.0;
  b.pack(C, PackedTriangles::cholesky);
  EXPECT_FALSE(same_copy(a, b, C.nrows()));
}

}  // namespace

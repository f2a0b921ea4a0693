// MatrixSnapshot: a record matches its matrix until a value's bits, a column, a row's length,
// the order of a row's values or the row count changes, serially and on teams of several
// sizes; its storage is 20 bytes a row whatever the pairs, and release frees it. Its pattern
// matches while only values change, and no longer when a column or a row's length does.
#include "sparse/MatrixSnapshot.h"

#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrix.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"

namespace {

// A stored value set through the row the matrix hands out, as an owner may do without telling
// the matrix.
void poke(const SparseMatrix& A, int row, int position, double value) {
  // The matrix and its row are const here, yet the store compiles because values is a pointer:
  // constness does not reach the element. A snapshot therefore has to compare the stored values
  // themselves. Positions count from 1 up to the row's length.
  A.row(row).values[position] = value;
}

// Each case builds a fresh matrix, records it, applies one change and compares the answer with
// same. The second take then shows that a snapshot already in use can be taken again.
TEST(MatrixSnapshot, MatchesUntilTheMatrixChanges) {
  // The threshold of 0 keeps the 900-row matrix from counting as too small for a team, so the runs
  // with workers do not fall back to the serial pass.
  sparse_test::ParallelRows every(0);
  struct Case {
    const char* what;
    std::function<void(SparseMatrix&)> change;
    bool same;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The row numbers below assume the 30 x 30 grid, whose 900 rows make row 900 the last one. The
  // value 4.0000000000000009 is the double next above 4.0, so a comparison with any tolerance
  // would miss such a change.
  const Case cases[] = {
      {"unchanged", [](SparseMatrix&) {}, true},
      {"value rewritten with its own bits", [](SparseMatrix& A) { poke(A, 40, 2, A.row(40).values[2]); },
       true},
      {"one value in the first row", [](SparseMatrix& A) { poke(A, 1, 1, 4.0000000000000009); },
       false},
      {"one value in a middle row", [](SparseMatrix& A) { poke(A, 450, 3, -1.0000001); }, false},
      {"one value in the last row", [](SparseMatrix& A) { poke(A, 900, 1, -2.0); }, false},
      {"two different values of a row exchanged", [](SparseMatrix& A) {
         const LDVector& row = A.row(450);
         // The scan stops at the first value unlike values[1], or at the last position if all are
         // equal.
         int j = 2;
         while (j < row.length && row.values[j] == row.values[1]) ++j;
         // Exchanging equal values would change nothing and make the case meaningless. A failed
         // ASSERT leaves just this lambda, not the whole test.
         ASSERT_NE(row.values[j], row.values[1]);
         // row refers to the matrix's own storage, so the first poke overwrites values[1]; without
         // this copy both positions would end up with the same value.
         const double first = row.values[1];
         poke(A, 450, 1, row.values[j]);
         poke(A, 450, j, first);
       }, false},
      {"two columns of a row raised together", [](SparseMatrix& A) {
         // Both keys move by the same 7, so the distance between them, the row's length and its
         // values all stay as they were.
         A.edit_row(300).keys[A.row(300).length] += 7;
         A.edit_row(300).keys[A.row(300).length - 1] += 7;
       }, false},
      {"zero to minus zero", [](SparseMatrix& A) { poke(A, 451, 1, -0.0); }, false},
      {"a value to NaN", [nan](SparseMatrix& A) { poke(A, 300, 2, nan); }, false},
      {"an entry added as 0.0", [](SparseMatrix& A) { A.add_element(200, 205, 0, 0.0); }, false},
      {"an entry removed", [](SparseMatrix& A) { A.edit_row(600).length -= 1; }, false},
      {"a column moved", [](SparseMatrix& A) { A.edit_row(77).keys[A.row(77).length] += 1; },
       false},
      {"a row more", [](SparseMatrix& A) {
         A.resize1(901, 901);
         A.add_element(901, 901, 0, 1.0);
       }, false},
      {"a row less", [](SparseMatrix& A) { A.resize1(899, 900); }, false},
  };
  const int team_sizes[] = {1, 2, 3, 8};
  for (const Case& c : cases) {
    for (int workers : team_sizes) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << workers << " workers");
      std::unique_ptr<ServiceThreadVector> team;
      // With one worker team stays null, and the same calls then cover the serial form.
      if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
      SparseMatrix A;
      krylov_systems::laplacian_2d(A, 30);
      // This zero must be stored before the record is taken, so that the minus zero case differs
      // from it by the sign bit alone. The two compare equal as doubles, so nothing but a
      // comparison of bits tells them apart.
      poke(A, 451, 1, 0.0);
      MatrixSnapshot snapshot;
      EXPECT_FALSE(snapshot.held());
      EXPECT_FALSE(snapshot.matches(A, team.get()));
      snapshot.take(A, team.get());
      EXPECT_TRUE(snapshot.held());
      EXPECT_TRUE(snapshot.matches(A, team.get()));
      c.change(A);
      EXPECT_EQ(snapshot.matches(A, team.get()), c.same);
      // A copy taken now matches the changed matrix.
      snapshot.take(A, team.get());
      // This includes the NaN case: NaN is unequal to itself as a double, so a match here again
      // depends on comparing bits.
      EXPECT_TRUE(snapshot.matches(A, team.get()));
    }
  }
}

TEST(MatrixSnapshot, PatternMatchesWhateverTheValues) {
  sparse_test::ParallelRows every(0);
  struct Case {
    const char* what;
    std::function<void(SparseMatrix&)> change;
    bool same;
  };
  const Case cases[] = {
      {"unchanged", [](SparseMatrix&) {}, true},
      {"every value scaled", [](SparseMatrix& A) {
         // 1.5 v + 0.25 leaves v unchanged only at -0.5; a 4 becomes 6.25 and a -1 becomes -1.25.
         // The keys and lengths are not touched.
         for (int i = 1; i <= A.nrows(); ++i)
           for (int k = 1; k <= A.row(i).length; ++k) poke(A, i, k, 1.5 * A.row(i).values[k] + 0.25);
       }, true},
      {"a value to NaN", [](SparseMatrix& A) { poke(A, 300, 2, std::numeric_limits<double>::quiet_NaN()); }, true},
      {"a column moved", [](SparseMatrix& A) { A.edit_row(77).keys[A.row(77).length] += 1; }, false},
      {"two columns of a row raised together", [](SparseMatrix& A) {
         A.edit_row(300).keys[A.row(300).length] += 7;
         A.edit_row(300).keys[A.row(300).length - 1] += 7;
       }, false},
      {"one column moved up and another down in two rows", [](SparseMatrix& A) {
         // One key rises by 1 and another falls by 1, so the total of all keys is the same as
         // before; the pattern check must tell the rows apart.
         A.edit_row(400).keys[A.row(400).length] += 1;
         A.edit_row(500).keys[A.row(500).length] -= 1;
       }, false},
      {"an entry added as 0.0", [](SparseMatrix& A) { A.add_element(200, 205, 0, 0.0); }, false},
      {"an entry removed", [](SparseMatrix& A) { A.edit_row(600).length -= 1; }, false},
      {"a row more", [](SparseMatrix& A) {
         A.resize1(901, 901);
         A.add_element(901, 901, 0, 1.0);
       }, false},
  };
  for (const Case& c : cases) {
    for (int workers : {1, 3}) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << workers << " workers");
      std::unique_ptr<ServiceThreadVector> team;
      if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
      SparseMatrix A;
      krylov_systems::laplacian_2d(A, 30);
      MatrixSnapshot snapshot;
      EXPECT_FALSE(snapshot.pattern_matches(A, team.get()));
      snapshot.take(A, team.get());
      EXPECT_TRUE(snapshot.pattern_matches(A, team.get()));
      c.change(A);
      EXPECT_EQ(snapshot.pattern_matches(A, team.get()), c.same);
      snapshot.release();
      // For the cases whose pattern still matched just above, this false can come from nothing but
      // the release.
      EXPECT_FALSE(snapshot.pattern_matches(A, team.get()));
    }
  }
}

TEST(MatrixSnapshot, StorageAndRelease) {
  SparseMatrix A;
  krylov_systems::laplacian_2d(A, 10);  // 100 rows, 460 pairs
  MatrixSnapshot snapshot;
  EXPECT_EQ(snapshot.bytes(), 0);
  snapshot.take(A, nullptr);
  // A 5-point row has up to 5 pairs, and each of the grid's 4 sides lacks 10 neighbours: 5 * 100 -
  // 4 * 10 = 460.
  EXPECT_EQ(A.stored_pairs(), 460);
  // The storage has one slot more than there are rows, 101 * 20 = 2020 bytes, and the 460 pairs do
  // not enter into it.
  EXPECT_EQ(snapshot.bytes(), 101 * 20);
  snapshot.release();
  EXPECT_FALSE(snapshot.held());
  EXPECT_EQ(snapshot.bytes(), 0);
  EXPECT_FALSE(snapshot.matches(A, nullptr));
  // A larger matrix after it takes its own storage and matches; a smaller one then keeps it.
  SparseMatrix larger;
  krylov_systems::laplacian_2d(larger, 20);  // 400 rows, 1920 pairs
  snapshot.take(A, nullptr);
  snapshot.take(larger, nullptr);
  EXPECT_TRUE(snapshot.matches(larger, nullptr));
  EXPECT_EQ(snapshot.bytes(), 401 * 20);
  snapshot.take(A, nullptr);
  EXPECT_TRUE(snapshot.matches(A, nullptr));
  // The storage still has room for the 400 rows of larger, so the answer must come from the 100
  // rows recorded last and not from the capacity.
  EXPECT_FALSE(snapshot.matches(larger, nullptr));
  EXPECT_EQ(snapshot.bytes(), 401 * 20);
  // An empty matrix is a matrix too.
  SparseMatrix none;
  snapshot.take(none, nullptr);
  // A record of no rows differs from no record at all: a snapshot that holds nothing matches no
  // matrix, while this one matches the empty matrix.
  EXPECT_TRUE(snapshot.matches(none, nullptr));
  EXPECT_FALSE(snapshot.matches(A, nullptr));
}

}  // namespace

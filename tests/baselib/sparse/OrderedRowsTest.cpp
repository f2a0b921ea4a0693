// Tests of the in-order row copy and of the matrix's ordered scope: the scatter test on laid
// out tables, products bitwise equal over the copy, one layout per pattern, fresh values at
// every scope, a pattern change ending the copy's use, and the copy freed with the matrix;
// rows already in order copied for solves on a team (unless switched off), with the same
// iterates as without the copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/OrderedRows.h"
#include "sparse/ProductRows.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "sparse/SolverStrategy.h"
#include "support/ArithmeticForms.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"

namespace {

namespace codes = krylov_codes;

// Row headers over arrays the test owns, laid out in the given row order; the headers are
// emptied before they go.
struct Table {
  std::vector<int32_t> keys;
  std::vector<double> values;
  std::vector<LDVector> rows;
  Table(const std::vector<int>& placement, int length) {
    const int n = static_cast<int>(placement.size());
    keys.assign(static_cast<size_t>(n) * (length + 1) + 1, 0);
    values.assign(keys.size(), 0.0);
    rows.resize(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
      const size_t at = static_cast<size_t>(placement[static_cast<size_t>(i - 1)]) * (length + 1);
      rows[static_cast<size_t>(i)].keys = keys.data() + at;
      rows[static_cast<size_t>(i)].values = values.data() + at;
      rows[static_cast<size_t>(i)].length = length;
    }
  }
  ~Table() {
    for (LDVector& r : rows) {
      r.keys = nullptr;
      r.values = nullptr;
      r.length = 0;
    }
  }
};

TEST(OrderedRows, ScatterTestTellsRowOrderFromShuffledRows) {
  const int n = 800;
  struct Case {
    const char* name;
    int (*slot)(int i, int n);
    bool scattered;
  };
  const Case cases[] = {
      {"in order", [](int i, int) { return i; }, false},
      {"reversed", [](int i, int n) { return n - 1 - i; }, true},
      {"strided", [](int i, int n) { return (i * 37) % n; }, true},
      // One row in ten out of place is still in order for the products.
      {"few swaps", [](int i, int) { return i % 10 == 3 ? i + 1 : i % 10 == 4 ? i - 1 : i; },
       false},
  };
  for (const Case& c : cases) {
    std::vector<int> placement(n);
    for (int i = 0; i < n; ++i) placement[static_cast<size_t>(i)] = c.slot(i, n);
    Table t(placement, 9);
    EXPECT_EQ(OrderedRows::scattered(t.rows.data(), n), c.scattered) << c.name;
  }
}

// Rows of more pairs than the copy's 32-bit offsets reach are not copied: the copy refuses
// them before it reads or allocates anything (the rows here only claim their lengths), and
// keeps what it held.
TEST(OrderedRows, RowsBeyondTheOffsetsAreRefused) {
  Table small({0, 1, 2}, 4);
  OrderedRows copy;
  ASSERT_TRUE(copy.refresh(small.rows.data(), 3, nullptr));
  EXPECT_EQ(copy.layouts(), 1);
  // One pair past the limit, and rows whose sum overflows 32 bits many times.
  const int half = static_cast<int>((OrderedRows::max_pairs + 1) / 2);
  const std::vector<int> cases[] = {{half, static_cast<int>(OrderedRows::max_pairs + 1 - half)},
                                    {INT32_MAX, INT32_MAX, INT32_MAX, 7}};
  for (const std::vector<int>& lengths : cases) {
    const int n = static_cast<int>(lengths.size());
    std::vector<LDVector> huge(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
      huge[static_cast<size_t>(i)].length = lengths[static_cast<size_t>(i - 1)];
    EXPECT_FALSE(copy.refresh(huge.data(), n, nullptr)) << n;
    for (LDVector& r : huge) r.length = 0;
  }
  EXPECT_EQ(copy.layouts(), 1);
  EXPECT_EQ(copy.rows(), 3);
  EXPECT_EQ(copy.starts()[4] - copy.starts()[1], 12);
}

// The 5-point Laplacian with its rows grown pair by pair from the last row up, so that every
// row's arrays lie before the previous row's.
void grown_backwards(SparseMatrix& A, int m) {
  const int n = m * m;
  A.construct1(n, n);
  for (int pass = 0; pass < 5; ++pass)
    for (int row = n; row >= 1; --row) {
      const int offsets[5] = {-m, -1, 0, 1, m};
      const int c = row + offsets[pass];
      const bool inside = c >= 1 && c <= n && !(pass == 1 && row % m == 1) &&
                          !(pass == 3 && row % m == 0);
      if (inside) A.add_element(row, c, 0, pass == 2 ? 4.0 + 1e-3 * row : -1.0);
    }
}

class OrderedScopeTest : public ::testing::Test {
protected:
  sparse_test::ParallelRows rows_{100};
};

TEST_F(OrderedScopeTest, ProductsOverTheCopyAreBitwiseTheRowProducts) {
  SparseMatrix A;
  grown_backwards(A, 40);
  DVector x, plain, y;
  krylov_systems::pseudo_random(x, A.nrows(), 3);
  ServiceThreadVector team(3, stdout, stdout);
  A.mv(plain, x);
  const LDVector* table = &A.row(0);
  ASSERT_FALSE(A.ordered_in_use());
  {
    SparseMatrix::OrderedScope scope(A, &team);
    ASSERT_TRUE(A.ordered_in_use());
    EXPECT_NE(&A.row(0), table);
    for (int i : {1, 2, 41, 800, 1600}) {
      ASSERT_EQ(A.row(i).length, table[i].length) << i;
      for (int p = 1; p <= table[i].length; ++p) {
        EXPECT_EQ(A.row(i).keys[p], table[i].keys[p]);
        EXPECT_EQ(A.row(i).values[p], table[i].values[p]);
      }
    }
    A.mv(y, x);
    EXPECT_TRUE(same_elements(y, plain));
    A.mvthread(y, x, &team);
    EXPECT_TRUE(same_elements(y, plain));
    y.fill(0.0);
    A.mv_rows(y, x, 1, A.nrows());
    EXPECT_TRUE(same_elements(y, plain));
  }
  EXPECT_FALSE(A.ordered_in_use());
  EXPECT_EQ(&A.row(0), table);
}

TEST_F(OrderedScopeTest, ColumnsAreLaidOutOncePerPatternValuesAtEveryScope) {
  SparseMatrix A;
  grown_backwards(A, 40);
  DVector x, plain, y;
  krylov_systems::pseudo_random(x, A.nrows(), 4);
  { SparseMatrix::OrderedScope scope(A, nullptr); }
  EXPECT_EQ(A.ordered_layouts(), 1);
  // A new value in a stored pair: the pattern stays.
  A.add_element(7, 8, 0, 0.25);
  A.mv(plain, x);
  {
    SparseMatrix::OrderedScope scope(A, nullptr);
    A.mv(y, x);
    EXPECT_TRUE(same_elements(y, plain));
  }
  EXPECT_EQ(A.ordered_layouts(), 1);
  // A new pair: the columns are laid out again.
  A.add_element(7, 20, 0, 0.5);
  A.mv(plain, x);
  {
    SparseMatrix::OrderedScope scope(A, nullptr);
    EXPECT_TRUE(A.ordered_in_use());
    A.mv(y, x);
    EXPECT_TRUE(same_elements(y, plain));
  }
  EXPECT_EQ(A.ordered_layouts(), 2);
  A.release();
  EXPECT_EQ(A.ordered_layouts(), 0);
}

TEST_F(OrderedScopeTest, APatternChangeEndsTheCopysUse) {
  SparseMatrix A;
  grown_backwards(A, 40);
  SparseMatrix::OrderedScope scope(A, nullptr);
  ASSERT_TRUE(A.ordered_in_use());
  A.add_element(5, 30, 0, 1.0);
  EXPECT_FALSE(A.ordered_in_use());
  // row() reads the rows again, new pair included.
  EXPECT_GT(sparse_rows::position_of(A.row(5), 30), 0);
}

TEST_F(OrderedScopeTest, SmallMatricesAndNestedScopesMakeNoCopy) {
  SparseMatrix A;
  grown_backwards(A, 40);
  {
    SparseMatrix::OrderedScope outer(A, nullptr);
    SparseMatrix::OrderedScope inner(A, nullptr);
    EXPECT_EQ(A.ordered_layouts(), 1);
  }
  EXPECT_FALSE(A.ordered_in_use());
  SparseMatrix B;
  grown_backwards(B, 9);  // 81 rows, below the threshold of 100
  SparseMatrix::OrderedScope scope(B, nullptr);
  EXPECT_FALSE(B.ordered_in_use());
  EXPECT_EQ(B.ordered_layouts(), 0);
}

// The solver reads the copy of a scattered matrix; its iterates are those of the same matrix
// laid out in order, bit for bit.
TEST_F(OrderedScopeTest, SolvesOfAScatteredMatrixMatchTheInOrderMatrixBitwise) {
  SparseMatrix grown, copy, ordered;
  grown_backwards(grown, 40);
  copy.copy_rows(grown, 0, 0);
  assembled_layout::lay_out(ordered, copy);
  DVector exact, b;
  krylov_systems::pseudo_random(exact, grown.nrows(), 5);
  grown.mv(b, exact);
  ServiceThreadVector team(4, stdout, stdout);
  ServiceThreadVector* cell = &team;
  for (int precon : {codes::no_precon, codes::dinv}) {
    DVector x[2];
    int iterations[2];
    SparseMatrix* matrices[2] = {&grown, &ordered};
    for (int k = 0; k < 2; ++k) {
      SolverStrategy strategy;
      strategy.Method = codes::orthomin;
      strategy.Precon = precon;
      strategy.set_limits(1000, 1e-8, 0);
      strategy.Bv = &cell;
      SparseCG solver;
      solver.set_strategy(strategy);
      solver.set_matrix(*matrices[k], "A");
      ASSERT_EQ(solver.cg(x[k], b), 0);
      iterations[k] = solver.iterations();
    }
    EXPECT_EQ(iterations[0], iterations[1]) << precon;
    EXPECT_TRUE(same_elements(x[0], x[1])) << precon;
  }
  EXPECT_EQ(grown.ordered_layouts(), 1);
}

// Restores the team-copy setting on the way out.
class CopiesForTeams {
public:
  explicit CopiesForTeams(bool on) : saved_(SparseMatrix::set_copies_for_teams(on)) {}
  ~CopiesForTeams() { SparseMatrix::set_copies_for_teams(saved_); }
  CopiesForTeams(const CopiesForTeams&) = delete;
  CopiesForTeams& operator=(const CopiesForTeams&) = delete;

private:
  bool saved_;
};

// The grown matrix laid out again in row order, as assembly lays it.
void in_order(SparseMatrix& ordered, int m) {
  SparseMatrix grown, copy;
  grown_backwards(grown, m);
  copy.copy_rows(grown, 0, 0);
  assembled_layout::lay_out(ordered, copy);
}

TEST_F(OrderedScopeTest, RowsInOrderAreCopiedOnlyForTeamsWhileSwitchedOn) {
  SparseMatrix A;
  in_order(A, 40);
  // Some allocators (the sanitizers') hand the rows blocks out of order; rows that look
  // scattered are copied in every case.
  const bool scattered = OrderedRows::scattered(&A.row(0), A.nrows());
  ServiceThreadVector team(3, stdout, stdout), single(1, stdout, stdout);
  struct Case {
    const char* name;
    bool on;
    ServiceThreadVector* team;
    bool copied;
  };
  const Case cases[] = {
      {"team, on", true, &team, true},
      {"team, off", false, &team, false},
      {"one worker, on", true, &single, false},
      {"no team, on", true, nullptr, false},
  };
  for (const Case& c : cases) {
    const CopiesForTeams setting(c.on);
    SparseMatrix::OrderedScope scope(A, c.team);
    EXPECT_EQ(A.ordered_in_use(), c.copied || scattered) << c.name;
    EXPECT_EQ(A.ordered_copy() != nullptr, c.copied || scattered) << c.name;
  }
  EXPECT_FALSE(A.ordered_in_use());
  EXPECT_EQ(A.ordered_copy(), nullptr);
}

// The copy's offsets give every row's pairs, as its headers and the matrix's rows hold them.
TEST_F(OrderedScopeTest, OffsetsOfTheCopyGiveEveryRow) {
  SparseMatrix A;
  grown_backwards(A, 40);
  A.add_element(17, 1, 0, 0.0);  // a stored zero stays a pair
  const LDVector* table = &A.row(0);
  SparseMatrix::OrderedScope scope(A, nullptr);
  const OrderedRows* copy = A.ordered_copy();
  ASSERT_NE(copy, nullptr);
  const product_rows::CompactRows rows{copy->starts(), copy->keys(), copy->values()};
  int64_t pairs = 0;
  for (int i = 1; i <= A.nrows(); ++i) {
    ASSERT_EQ(rows.length(i), table[i].length) << i;
    pairs += table[i].length;
    for (int p = 1; p <= table[i].length; ++p) {
      ASSERT_EQ(rows.keys(i)[p], table[i].keys[p]) << i;
      ASSERT_EQ(rows.values(i)[p], table[i].values[p]) << i;
    }
  }
  // Nothing but the pairs between the first row and the last.
  EXPECT_EQ(copy->starts()[A.nrows() + 1] - copy->starts()[1], pairs);
}

// A copy laid out on a team (its pairs copied in row chunks) holds the rows as the copy laid
// out on the caller does: the same offsets, headers and arrays, on teams of 2, 3 and 8, and
// again after the pattern changed.
TEST_F(OrderedScopeTest, CopiesLaidOutOnTeamsAreTheCallersCopy) {
  SparseMatrix A;
  grown_backwards(A, 40);
  A.add_element(17, 1, 0, 0.0);
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ServiceThreadVector team(workers, stdout, stdout);
    for (int change = 0; change < 2; ++change) {
      if (change == 1) A.add_element(900, 3, 0, 0.5);
      const LDVector* table = &A.row(0);
      const int n = A.nrows();
      OrderedRows serial, on_team;
      ASSERT_TRUE(serial.refresh(table, n, nullptr));
      ASSERT_TRUE(on_team.refresh(table, n, &team));
      EXPECT_EQ(on_team.layouts(), 1);
      ASSERT_EQ(on_team.rows(), n);
      const int32_t pairs = serial.starts()[n + 1];
      ASSERT_EQ(std::memcmp(serial.starts(), on_team.starts(), sizeof(int32_t) * (n + 2)), 0);
      EXPECT_EQ(std::memcmp(serial.keys(), on_team.keys(), sizeof(int32_t) * (pairs + 1)), 0);
      EXPECT_EQ(std::memcmp(serial.values(), on_team.values(), sizeof(double) * (pairs + 1)), 0);
      for (int i = 0; i <= n; ++i) {
        const LDVector& h = on_team.table()[i];
        ASSERT_EQ(h.length, i == 0 ? 0 : table[i].length) << i;
        ASSERT_EQ(h.keys, on_team.keys() + on_team.starts()[i]) << i;
        ASSERT_EQ(h.values, on_team.values() + on_team.starts()[i]) << i;
      }
    }
  }
}

// Team solves of a matrix in order read the copy; the iterates are those without it, bit for
// bit, for the fused forms ("No", "DInv") and the general Orthomin shell ("ILU").
TEST_F(OrderedScopeTest, TeamSolvesOverTheCopyMatchTheSolvesWithoutIt) {
  SparseMatrix A;
  in_order(A, 40);
  DVector exact, b;
  krylov_systems::pseudo_random(exact, A.nrows(), 6);
  A.mv(b, exact);
  ServiceThreadVector team(4, stdout, stdout);
  ServiceThreadVector* cell = &team;
  for (int precon : {codes::no_precon, codes::dinv, codes::ilu}) {
    DVector x[2];
    int iterations[2];
    bool copied[2];
    for (int k = 0; k < 2; ++k) {
      const CopiesForTeams setting(k == 0);
      SolverStrategy strategy;
      strategy.Method = codes::orthomin;
      strategy.Precon = precon;
      strategy.set_limits(1000, 1e-8, 0);
      strategy.Bv = &cell;
      SparseCG solver;
      solver.set_strategy(strategy);
      solver.set_matrix(A, "A");
      ASSERT_EQ(solver.cg(x[k], b), 0) << precon;
      iterations[k] = solver.iterations();
      copied[k] = A.ordered_layouts() > 0;
    }
    EXPECT_TRUE(copied[0]) << precon;
    EXPECT_EQ(iterations[0], iterations[1]) << precon;
    EXPECT_TRUE(same_elements(x[0], x[1])) << precon;
  }
}

}  // namespace

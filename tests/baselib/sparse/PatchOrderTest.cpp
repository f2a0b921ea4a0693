// Tests of the stripe numbering: over a table of patterns (the quadratic Poisson matrix numbered
// vertices first and in lattice order, a chain, two unconnected grids, fewer rows than
// stripes) the numbering is a permutation, its groups cover the rows in order, no lower term of
// the permuted matrix reads another group of its phase, the edge rows are few, and the
// permuted matrix is P A P^T; bad input is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sparse/PatchOrder.h"
#include "sparse/SparseMatrix.h"
#include "support/PoissonSystems.h"

namespace {

// -u'' on a chain of n rows.
void chain(SparseMatrix& A, int n) {
  A.construct1(n, n);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) A.add_element(i, i - 1, 0, -1.0);
    A.add_element(i, i, 0, 2.0);
    if (i < n) A.add_element(i, i + 1, 0, -1.0);
  }
}

// Two copies of the vertices-first quadratic matrix side by side, with no pair between them.
void two_grids(SparseMatrix& A, int m) {
  SparseMatrix one;
  poisson_systems::p2_poisson_2d_vertices_first(one, m);
  const int n = one.nrows();
  A.construct1(2 * n, 2 * n);
  for (int copy = 0; copy < 2; ++copy)
    for (int i = 1; i <= n; ++i) {
      const LDVector& r = one.row(i);
      for (int p = 1; p <= r.length; ++p) A.add_element(i + copy * n, r.keys[p] + copy * n, 0, r.values[p]);
    }
}

struct PatternCase {
  const char* name;
  std::function<void(SparseMatrix&)> make;
  double most_edge_share;  // the edge rows' share of all rows at most
};

std::vector<PatternCase> pattern_cases() {
  return {
      {"vertices first", [](SparseMatrix& A) { poisson_systems::p2_poisson_2d_vertices_first(A, 120); }, 0.2},
      {"lattice", [](SparseMatrix& A) { poisson_systems::p2_poisson_2d(A, 120); }, 0.2},
      {"chain", [](SparseMatrix& A) { chain(A, 5000); }, 0.01},
      {"two grids", [](SparseMatrix& A) { two_grids(A, 80); }, 0.2},
      {"fewer rows than stripes", [](SparseMatrix& A) { chain(A, 7); }, 1.0},
  };
}

// The group of phase p that holds new row k (-1: none).
int group_of(const PatchOrder& order, int phase, int k) {
  for (int g = 0; g < order.groups(phase); ++g)
    if (k >= order.group_start(phase, g) && k < order.group_start(phase, g + 1)) return g;
  return -1;
}

}  // namespace

TEST(PatchOrderTest, StripesReadOnlyTheirOwnRowsAndTheEdgesAfterThem) {
  for (const PatternCase& c : pattern_cases()) {
    SCOPED_TRACE(c.name);
    SparseMatrix A;
    c.make(A);
    const int n = A.nrows();
    PatchOrder order;
    ASSERT_TRUE(order.build(A));
    ASSERT_EQ(order.rows(), n);
    // A permutation, and its inverse.
    std::vector<int> seen(static_cast<size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) {
      const int i = order.old_row(k);
      ASSERT_GE(i, 1);
      ASSERT_LE(i, n);
      ++seen[static_cast<size_t>(i)];
      EXPECT_EQ(order.new_row(i), k);
    }
    for (int i = 1; i <= n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "row " << i;
    // The groups cover 1..n in order: the stripes' inner rows, then the edge rows.
    ASSERT_EQ(order.groups(0), PatchOrder::stripes);
    ASSERT_GE(order.groups(1), 1);
    EXPECT_EQ(order.group_start(0, 0), 1);
    EXPECT_EQ(order.group_start(0, order.groups(0)), order.group_start(1, 0));
    EXPECT_EQ(order.group_start(1, order.groups(1)), n + 1);
    for (int phase = 0; phase < 2; ++phase)
      for (int g = 0; g < order.groups(phase); ++g)
        EXPECT_LE(order.group_start(phase, g), order.group_start(phase, g + 1));
    EXPECT_EQ(order.edge_rows(), n + 1 - order.group_start(1, 0));
    EXPECT_LE(order.edge_rows(), c.most_edge_share * n);
    // P A P^T: the same pairs renumbered, columns ascending.
    SparseMatrix B;
    order.permute(A, B);
    ASSERT_EQ(B.nrows(), n);
    for (int k = 1; k <= n; ++k) {
      const LDVector& b = B.row(k);
      const LDVector& a = A.row(order.old_row(k));
      ASSERT_EQ(b.length, a.length) << "row " << k;
      for (int p = 2; p <= b.length; ++p) EXPECT_LT(b.keys[p - 1], b.keys[p]) << "row " << k;
      for (int p = 1; p <= a.length; ++p)
        EXPECT_EQ(B.get_element(k, order.new_row(a.keys[p])), a.values[p]) << "row " << k;
    }
    // A lower term reads its own group or an earlier phase: the groups of a phase are free of
    // one another in the forward solve (and so in the backward one).
    const int edge_start = order.group_start(1, 0);
    for (int k = 1; k <= n; ++k) {
      const int phase = k < edge_start ? 0 : 1;
      const int g = group_of(order, phase, k);
      const LDVector& b = B.row(k);
      for (int p = 1; p <= b.length && b.keys[p] < k; ++p) {
        const int c = b.keys[p];
        const int phase_c = c < edge_start ? 0 : 1;
        if (phase_c == phase) {
          EXPECT_EQ(group_of(order, phase, c), g) << "row " << k << " reads " << c;
        }
      }
    }
    // The numbering is the pattern's alone.
    PatchOrder again;
    ASSERT_TRUE(again.build(A));
    for (int k = 1; k <= n; ++k) ASSERT_EQ(again.old_row(k), order.old_row(k));
    for (int phase = 0; phase < 2; ++phase) EXPECT_EQ(again.phase_starts()[phase], order.phase_starts()[phase]);
  }
}

// Every stripe gets its share of the work: on the quadratic matrix each holds between half and
// twice the mean work, and the stripes' edges are solved side by side.
TEST(PatchOrderTest, StripesShareTheWork) {
  SparseMatrix A;
  poisson_systems::p2_poisson_2d_vertices_first(A, 120);
  PatchOrder order;
  ASSERT_TRUE(order.build(A));
  ASSERT_EQ(order.groups(1), PatchOrder::stripes);
  const double mean = static_cast<double>(A.stored_pairs() + A.nrows()) / PatchOrder::stripes;
  for (int g = 0; g < PatchOrder::stripes; ++g) {
    double work = 0;
    for (int phase = 0; phase < 2; ++phase)
      for (int k = order.group_start(phase, g); k < order.group_start(phase, g + 1); ++k)
        work += A.row(order.old_row(k)).length + 1;
    EXPECT_GT(work, 0.5 * mean) << "stripe " << g;
    EXPECT_LT(work, 2.0 * mean) << "stripe " << g;
  }
}

TEST(PatchOrderTest, RefusesWhatItCannotNumber) {
  PatchOrder order;
  SparseMatrix empty;
  EXPECT_FALSE(order.build(empty));
  EXPECT_FALSE(order.built());
  SparseMatrix wide(3, 4);
  wide.add_element(1, 4, 0, 1.0);
  EXPECT_FALSE(order.build(wide));
  SparseMatrix beyond(3, 3);
  beyond.add_element(2, 2, 0, 1.0);
  beyond.edit_row(3).resize(1, 1);
  beyond.edit_row(3).keys[1] = 7;
  EXPECT_FALSE(order.build(beyond));
  EXPECT_FALSE(order.built());
}

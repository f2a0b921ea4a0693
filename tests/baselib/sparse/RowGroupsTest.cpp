// Rows summed in groups give bitwise the one-row loop's sums: the kernel on rows of unequal
// lengths (empty rows, a single row, counts that leave a short last group), and the
// matrix-vector products built on it, serially and on teams of 1, 2, 3 and 8 workers, with
// and without the in-order copy.
#include "sparse/RowGroups.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "sparse/SparseRows.h"
#include "support/ArithmeticForms.h"
#include "support/SparseTestSupport.h"

namespace {

using namespace sparse_test;

// The bits of an extended sum that a comparison must see (the 80-bit format's ten bytes).
bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Rows of the given lengths with columns in 1..columns and values over many magnitudes, so
// that a sum taken in another order rounds differently.
struct RowSet {
  std::vector<std::vector<int32_t>> keys;
  std::vector<std::vector<double>> values;
  std::vector<double> x;

  RowSet(const std::vector<int>& lengths, int columns, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int32_t> column(1, columns);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    x.assign(static_cast<size_t>(columns) + 1, 0.0);
    for (int j = 1; j <= columns; ++j) x[static_cast<size_t>(j)] = std::ldexp(mantissa(gen), exponent(gen));
    for (int n : lengths) {
      keys.emplace_back();
      values.emplace_back();
      for (int e = 0; e < n; ++e) {
        keys.back().push_back(column(gen));
        values.back().push_back(std::ldexp(mantissa(gen), exponent(gen)));
      }
    }
  }
  row_groups::Span span(int64_t i) const {
    const size_t r = static_cast<size_t>(i);
    return row_groups::Span{keys[r].data(), values[r].data(), static_cast<int64_t>(keys[r].size())};
  }
  // Row i's sum one term after another, in order or backwards.
  long double one_row(int64_t i, bool backwards = false) const {
    const size_t r = static_cast<size_t>(i);
    const size_t n = keys[r].size();
    long double s = 0;
    for (size_t e = 0; e < n; ++e) {
      const size_t t = backwards ? n - 1 - e : e;
      s += static_cast<long double>(values[r][t]) * x[static_cast<size_t>(keys[r][t])];
    }
    return s;
  }
};

template <int G>
std::vector<long double> grouped(const RowSet& set, int64_t rows) {
  std::vector<long double> out(static_cast<size_t>(rows), -1.0L);
  std::vector<int64_t> order;
  row_groups::each_sum<G>(
      0, rows - 1, [&](int64_t i) { return set.span(i); }, row_groups::Dense{set.x.data()},
      [&](int64_t i, long double s) {
        order.push_back(i);
        out[static_cast<size_t>(i)] = s;
      });
  // Every row once, in ascending order.
  EXPECT_EQ(static_cast<int64_t>(order.size()), rows);
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int64_t>(k));
  return out;
}

TEST(RowGroups, GroupedSumsAreTheOneRowSums) {
  const std::vector<std::vector<int>> cases = {
      {},
      {0},
      {7},
      {0, 0},
      {3, 11},
      {11, 3},
      {0, 9, 1},
      {4, 4, 4, 4},
      {9, 0, 2, 15, 1},
      {19, 9, 19, 9, 9, 19, 9, 19, 9},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
      {25, 0, 0, 0, 30, 1, 1, 2, 40, 0, 3, 17, 6},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const RowSet set(cases[c], 50, static_cast<uint32_t>(c) + 3);
    const int64_t rows = static_cast<int64_t>(cases[c].size());
    const std::vector<long double> g1 = grouped<1>(set, rows), g2 = grouped<2>(set, rows),
                                   g3 = grouped<3>(set, rows), g4 = grouped<4>(set, rows);
    for (int64_t i = 0; i < rows; ++i) {
      const long double want = set.one_row(i);
      const size_t r = static_cast<size_t>(i);
      EXPECT_TRUE(same_bits(g1[r], want)) << "case " << c << " row " << i;
      EXPECT_TRUE(same_bits(g2[r], want)) << "case " << c << " row " << i;
      EXPECT_TRUE(same_bits(g3[r], want)) << "case " << c << " row " << i;
      EXPECT_TRUE(same_bits(g4[r], want)) << "case " << c << " row " << i;
    }
  }
  // The data tells the orders apart: a long row summed backwards rounds differently.
  const RowSet set({40, 40, 40}, 50, 99);
  int differ = 0;
  for (int64_t i = 0; i < 3; ++i) differ += !same_bits(set.one_row(i), set.one_row(i, true));
  EXPECT_GT(differ, 0);
}

// A square matrix whose rows have unequal lengths, some empty, values over many magnitudes.
void uneven_matrix(SparseMatrix& A, int n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> length(0, 23);
  std::uniform_int_distribution<int> column(1, n);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  A.resize1(n, n, -1);
  A.clear();
  for (int i = 1; i <= n; ++i) {
    const int len = i % 7 == 3 ? 0 : length(gen);
    for (int e = 0; e < len; ++e) A.set_element(i, column(gen), 0, std::ldexp(mantissa(gen), exponent(gen)));
  }
}

class RowGroupsProducts : public WorkerTeamTest {};

TEST_F(RowGroupsProducts, ProductsAreTheOneRowSums) {
  const ParallelRows small(1);  // let every team take the product
  for (int n : {1, 2, 3, 5, 8, 97, 1001}) {
    SparseMatrix A;
    uneven_matrix(A, n, static_cast<uint32_t>(n));
    DVector x(n);
    {
      std::mt19937 gen(7);
      std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
      std::uniform_int_distribution<int> exponent(-20, 20);
      for (int j = 1; j <= n; ++j) x[j] = std::ldexp(mantissa(gen), exponent(gen));
    }
    DVector want(n);
    for (int i = 1; i <= n; ++i) want[i] = static_cast<double>(sparse_rows::dot_dense(A.row(i), x.data));
    DVector y;
    A.mv(y, x);
    EXPECT_TRUE(same_elements(y, want)) << n << " mv";
    DVector part(n);
    A.mv_rows(part, x, 1, n / 2);
    A.mv_rows(part, x, n / 2 + 1, n);
    EXPECT_TRUE(same_elements(part, want)) << n << " mv_rows";
    DVector scaled(n);
    A.mv_scaled(scaled, x, 1, n, 1.0);
    EXPECT_TRUE(same_elements(scaled, want)) << n << " mv_scaled";
    DVector added(n);
    added.fill(0.0);
    A.mv_add(added, x);
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(added[i], static_cast<double>(0.0L + sparse_rows::dot_dense(A.row(i), x.data)))
          << n << " mv_add " << i;
    for (int workers : {1, 2, 3, 8}) {
      ServiceThreadVector* team = WorkerTeams::of(workers);
      DVector t;
      A.mvthread(t, x, team);
      EXPECT_TRUE(same_elements(t, want)) << n << " workers " << workers;
      SparseMatrix::OrderedScope scope(A, team);
      DVector c;
      A.mvthread(c, x, team);
      EXPECT_TRUE(same_elements(c, want)) << n << " copy, workers " << workers;
      DVector s;
      A.mv(s, x);
      EXPECT_TRUE(same_elements(s, want)) << n << " copy, serial";
    }
  }
}

}  // namespace

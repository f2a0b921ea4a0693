// The product with a per-range hook: with a hook that presents x as it is and stores each row's
// sum, it is bitwise the matrix-vector product, serially and on teams; every chunk is opened
// once, covers its own rows in order, and the chunks cover the rows exactly once. A hook that
// prepares its chunk's rows of x by windows gets the same bits, each row prepared once and
// before any row reads it.
#include "sparse/HookedProduct.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "sparse/ProductRows.h"
#include "support/ArithmeticForms.h"
#include "support/SparseTestSupport.h"

namespace {

using namespace sparse_test;

// y = A x with a record of the chunks: the rows each chunk saw, in order.
struct PlainHook {
  const double* x;
  double* y;
  std::vector<std::vector<int>>* seen;  // by worker
  std::mutex* lock;

  struct Range {
    const PlainHook& h;
    int first, last, worker;
    std::vector<int> rows;
    double x(int j) const { return h.x[j]; }
    void row(int i, long double s) {
      EXPECT_TRUE(i >= first && i <= last);
      h.y[i] = static_cast<double>(s);
      rows.push_back(i);
    }
    void done() {
      std::lock_guard<std::mutex> guard(*h.lock);
      (*h.seen)[worker] = rows;
    }
  };
  Range range(int first, int last, int worker) const { return Range{*this, first, last, worker, {}}; }
};

class HookedProduct : public WorkerTeamTest {};

TEST_F(HookedProduct, PlainHookIsTheMatrixVectorProduct) {
  SparseMatrix A;
  const int n = 733;
  random_matrix(A, n, n, 0.02, 5);
  const DVector x = random_vector(n, 9);
  DVector expected;
  A.mv(expected, x);
  const ParallelRows small(1);  // let every team take the pass
  for (ServiceThreadVector* team : {static_cast<ServiceThreadVector*>(nullptr),
                                    WorkerTeams::of(1), WorkerTeams::of(3), WorkerTeams::of(8)}) {
    const int workers = sparse_products::partial_count(team, n);
    DVector y(n);
    std::vector<std::vector<int>> seen(static_cast<size_t>(workers) + 1);
    std::mutex lock;
    const PlainHook hook{x.data, y.data, &seen, &lock};
    sparse_products::hooked_product(A, hook, team, "HookedProductTest");
    EXPECT_TRUE(same_elements(y, expected)) << workers;
    // Each chunk's rows in ascending order, the chunks one after another over 1..n.
    int next = 1;
    for (int w = 1; w <= workers; ++w)
      for (int i : seen[static_cast<size_t>(w)]) EXPECT_EQ(i, next++) << w;
    EXPECT_EQ(next, n + 1);
  }
}

// x = 2 x0 + 1, formed by the chunks: their own rows by windows into x, other rows on the
// fly. Records which own rows were prepared, and fails a read of an own row not yet prepared.
struct WindowHook {
  const double* x0;
  double* x;
  double* y;
  std::vector<int>* prepared;  // times each row was prepared
  bool plain_windows;          // windows return x when they cover the row

  struct Range {
    const WindowHook& h;
    int first, last, ready;
    static double formed(double v) { return 2.0 * v + 1.0; }
    double x(int j) const {
      if (j < first || j > last) return formed(h.x0[j]);
      EXPECT_LE(j, ready) << "own row read before it was prepared";
      return h.x[j];
    }
    const double* window(int low, int high) {
      for (; ready < std::min(high, last); ++ready) {
        h.x[ready + 1] = formed(h.x0[ready + 1]);
        ++(*h.prepared)[static_cast<size_t>(ready + 1)];
      }
      return h.plain_windows && low >= first && high <= last ? h.x : nullptr;
    }
    void row(int i, long double s) {
      EXPECT_LE(i, ready);
      h.y[i] = static_cast<double>(s);
    }
    void done() {}
  };
  Range range(int first, int last, int) const { return Range{*this, first, last, first - 1}; }
};

TEST_F(HookedProduct, WindowedHookPreparesEachRowOnceBeforeItIsRead) {
  SparseMatrix A;
  const int n = 611;
  random_matrix(A, n, n, 0.03, 7);
  A.edit_row(40).length = 0;  // an empty row still gets its own row prepared
  const DVector x0 = random_vector(n, 4);
  DVector formed(n), expected;
  for (int i = 1; i <= n; ++i) formed[i] = 2.0 * x0[i] + 1.0;
  A.mv(expected, formed);
  const ParallelRows small(1);
  for (bool plain : {true, false})
    for (ServiceThreadVector* team : {static_cast<ServiceThreadVector*>(nullptr),
                                      WorkerTeams::of(3), WorkerTeams::of(8)}) {
      DVector x(n), y(n);
      std::vector<int> prepared(static_cast<size_t>(n) + 1, 0);
      const WindowHook hook{x0.data, x.data, y.data, &prepared, plain};
      sparse_products::hooked_product(A, hook, team, "HookedProductTest");
      EXPECT_TRUE(same_elements(y, expected)) << plain;
      for (int i = 1; i <= n; ++i) EXPECT_EQ(prepared[static_cast<size_t>(i)], 1) << i;
    }
}

// The rows go in groups of two, each with its own chain: every row's sum must be the one of
// the row alone, whatever the group's partner (an empty row, a longer or shorter one, a row of
// the next chunk's windows), and the windows of a group must prepare each row once. Row
// lengths differ from row to row here, so that the groups' common and remaining terms both
// run, and n and the team sizes leave chunks of odd and even lengths.
TEST_F(HookedProduct, GroupedRowsGiveTheSumsOfOneRowAtATime) {
  struct Case {
    int n;
    double density;
    uint32_t seed;
  };
  const Case cases[] = {{1, 1.0, 3}, {2, 0.5, 4}, {5, 0.6, 6}, {97, 0.08, 8}, {1000, 0.01, 10}};
  const ParallelRows small(1);
  for (const Case& c : cases) {
    SparseMatrix A;
    random_matrix(A, c.n, c.n, c.density, c.seed);
    if (c.n > 3) A.edit_row(3).length = 0;
    if (c.n > 50) A.edit_row(50).length = 0;
    const DVector x0 = random_vector(c.n, c.seed + 1);
    DVector formed(c.n), single(c.n);
    for (int i = 1; i <= c.n; ++i) formed[i] = 2.0 * x0[i] + 1.0;
    // One row at a time, each row's terms in order.
    const product_rows::TableRows rows{&A.row(0)};
    for (int i = 1; i <= c.n; ++i)
      single[i] = static_cast<double>(product_rows::dot_dense(rows, i, formed.data));
    for (int workers : {0, 1, 2, 3, 8}) {
      ServiceThreadVector* team = workers ? WorkerTeams::of(workers) : nullptr;
      const int parts = sparse_products::partial_count(team, c.n);
      DVector y(c.n);
      std::vector<std::vector<int>> seen(static_cast<size_t>(parts) + 1);
      std::mutex lock;
      sparse_products::hooked_product(A, PlainHook{formed.data, y.data, &seen, &lock}, team,
                                      "HookedProductTest");
      EXPECT_TRUE(same_elements(y, single)) << c.n << " plain, workers " << workers;
      for (bool plain : {true, false}) {
        DVector x(c.n), z(c.n);
        std::vector<int> prepared(static_cast<size_t>(c.n) + 1, 0);
        sparse_products::hooked_product(A, WindowHook{x0.data, x.data, z.data, &prepared, plain},
                                        team, "HookedProductTest");
        EXPECT_TRUE(same_elements(z, single)) << c.n << " windows " << plain << ", workers "
                                              << workers;
        for (int i = 1; i <= c.n; ++i) EXPECT_EQ(prepared[static_cast<size_t>(i)], 1) << i;
      }
    }
  }
}

}  // namespace

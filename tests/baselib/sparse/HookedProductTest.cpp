// The product with a per-range hook: with a hook that presents x as it is and stores each row's
// sum, it is bitwise the matrix-vector product, serially and on teams; every chunk is opened
// once, covers its own rows in order, and the chunks cover the rows exactly once.
#include "sparse/HookedProduct.h"

#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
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

}  // namespace

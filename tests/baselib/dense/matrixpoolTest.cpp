// The work-matrix pool: first-free handout, geometric growth, return of a matrix, and many
// threads taking and returning matrices at once.
#include "dense/matrixpool.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/FnThread.h"

#include "base/BThread.h"

namespace {

int64_t tally() { return find_thread_record(-1)->bytes_in_use; }

}  // namespace

TEST(matrixpool, FirstRequestExtendsAFreshPool) {
  matrixpool pool;
  DMatrix& m = pool.get_work(2, 3);
  EXPECT_EQ(pool.matrices().limit(), 8);
  EXPECT_EQ(pool.matrices().count(), 1);
  for (int s = 1; s <= 8; ++s) EXPECT_NE(pool.matrices().slot(s), nullptr);
  EXPECT_EQ(&m, pool.matrices().slot(1));
  EXPECT_EQ(m.I, 2);
  EXPECT_EQ(m.J, 3);
}

TEST(matrixpool, AReturnedMatrixIsHandedOutAgainGrown) {
  matrixpool pool;
  DMatrix& m = pool.get_work(2, 3);
  m(1, 1) = 5;
  m(2, 3) = 7;
  pool.free_work(m);
  EXPECT_EQ(m.I, 0);
  EXPECT_EQ(m.J, 3);
  DMatrix& again = pool.get_work(4, 3);
  EXPECT_EQ(&again, &m);
  EXPECT_EQ(again.I, 4);
  EXPECT_EQ(again(1, 1), 5.0);
  EXPECT_EQ(again(2, 3), 7.0);
}

TEST(matrixpool, HandedOutMatricesAreDistinctAndForeignOnesIgnored) {
  matrixpool pool;
  DMatrix& a = pool.get_work(0, 3);  // zero rows still counts as handed out
  DMatrix& b = pool.get_work(0, 3);
  EXPECT_NE(&a, &b);
  std::vector<DMatrix*> taken{&a, &b};
  for (int n = 3; n <= 9; ++n) taken.push_back(&pool.get_work(n, 2));
  EXPECT_EQ(pool.matrices().count(), 9);
  EXPECT_EQ(pool.matrices().limit(), 8 * 5 / 4 + 8);  // extend (9 / 2) on the ninth
  for (size_t i = 0; i < taken.size(); ++i)
    for (size_t j = i + 1; j < taken.size(); ++j) EXPECT_NE(taken[i], taken[j]);

  DMatrix foreign(2, 2, 0);
  pool.free_work(foreign);
  EXPECT_EQ(foreign.I, 2);
  pool.free_work(*taken[4]);
  EXPECT_EQ(&pool.get_work(1, 1), taken[4]);
}

TEST(matrixpool, DestructionFreesEveryMatrix) {
  const int64_t before = tally();
  {
    matrixpool pool;
    pool.get_work(10, 10);
    pool.get_work(3, 3);
  }
  EXPECT_EQ(tally(), before);
}

TEST(matrixpool, ThreadsNeverShareAMatrix) {
  matrixpool pool;
  std::atomic<int> clashes{0};
  std::vector<std::unique_ptr<FnThread>> threads;
  for (int t = 1; t <= 4; ++t)
    threads.push_back(std::make_unique<FnThread>([&, t] {
      for (int round = 0; round < 300; ++round) {
        DMatrix& m = pool.get_work(2, 2);
        m.Fill(t);
        DMatrix& n = pool.get_work(1 + round % 3, 2);
        n.Fill(-t);
        if (m(1, 1) != t || m(2, 2) != t) ++clashes;
        pool.free_work(n);
        pool.free_work(m);
      }
    }));
  for (auto& t : threads) ASSERT_EQ(t->start(), 0);
  for (auto& t : threads) t->wait();
  EXPECT_EQ(clashes.load(), 0);
  EXPECT_LE(pool.matrices().count(), 8);
  // The matrices were grown on the workers: their bytes leave with the workers' tallies, and
  // the pool's destruction here subtracts them from this thread's.
}

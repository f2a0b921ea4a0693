// DVectorPool and LVectorPool: lending without allocation, the first free slot, extension,
// length-0 loans that stay lent, and many threads borrowing at once without ever sharing.
#include "vector/VectorPool.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "vector/DVectorPool.h"
#include "support/FnThread.h"
#include "vector/LVectorPool.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

template <class Pool>
class PoolFamily : public ::testing::Test {};
using Pools = ::testing::Types<DVectorPool, LVectorPool>;
// Each test below runs once per pool type, so it may use only what both pools offer.
TYPED_TEST_SUITE(PoolFamily, Pools);

}  // namespace

TYPED_TEST(PoolFamily, LendsAndTakesBackWithoutAllocation) {
  TypeParam pool;
  auto& v = pool.get_work(5, 10);
  EXPECT_EQ(v.length, 5);
  EXPECT_EQ(v.limit(), 10);
  EXPECT_EQ(pool.count(), 1);
  EXPECT_EQ(pool.limit(), 8);
  EXPECT_EQ(pool.vectors()[1].p, &v);
  // The extension fills all eight slots with vectors at once, but those not yet lent hold no
  // storage.
  for (int i = 2; i <= 8; ++i) {
    ASSERT_NE(pool.vectors()[i].p, nullptr);
    EXPECT_EQ(pool.vectors()[i]->limit(), 0);
  }
  EXPECT_TRUE(pool.lent(1));
  pool.free_work(v);
  EXPECT_EQ(v.length, 0);
  EXPECT_FALSE(pool.lent(1));
  const int64_t before = bytes_now();
  // The vector returned to slot 1 still has limit 10, which covers length 7, so the loan allocates
  // nothing although the limit asked for was only 3.
  auto& again = pool.get_work(7, 3);
  EXPECT_EQ(&again, &v);
  EXPECT_EQ(again.length, 7);
  EXPECT_EQ(bytes_now(), before);
  typename std::remove_reference_t<decltype(v)> stranger;
  pool.free_work(stranger);  // not in the pool: ignored
  EXPECT_TRUE(pool.lent(1));
}

TYPED_TEST(PoolFamily, LengthZeroLoansStayLent) {
  TypeParam pool;
  auto& a = pool.get_work(0, 0);
  // Whether a vector is lent is kept apart from its length. Were length 0 taken to mean free, this
  // call would hand out the first vector again.
  auto& b = pool.get_work(0, 4);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(b.limit(), 4);
  EXPECT_EQ(pool.count(), 2);
  pool.free_work(a);
  EXPECT_EQ(&pool.get_work(0, 0), &a);
}

TYPED_TEST(PoolFamily, GrowsPastItsLimit) {
  TypeParam pool;
  std::vector<void*> seen;
  for (int i = 1; i <= 9; ++i) seen.push_back(&pool.get_work(1, 1));
  EXPECT_EQ(pool.count(), 9);
  EXPECT_EQ(pool.limit(), 8 * 5 / 4 + 8);  // extended by max(8, (8+1)/2)
  EXPECT_EQ(std::set<void*>(seen.begin(), seen.end()).size(), 9u);
  pool.reserve(100);
  EXPECT_EQ(pool.limit(), 100);
  EXPECT_EQ(pool.count(), 9);
  // Reserving adds slots but ends no loan: slots 1 to 9 are still lent, so the first free one is
  // 10.
  EXPECT_EQ(&pool.get_work(0, 0), pool.vectors()[10].p);
}

TYPED_TEST(PoolFamily, ConcurrentBorrowersNeverShareAVector) {
  TypeParam pool;
  std::mutex held_lock;
  // Holds the vectors on loan at this moment. An insert that finds its address already there means
  // that two threads were given the same vector.
  std::set<const void*> held;
  std::atomic<int> shared{0};
  std::atomic<int> overwritten{0};
  constexpr int threads = 8;
  constexpr int rounds = 300;
  std::vector<std::unique_ptr<FnThread>> workers;
  for (int t = 1; t <= threads; ++t)
    workers.push_back(std::make_unique<FnThread>([&, t] {
      for (int r = 0; r < rounds; ++r) {
        // Every third round borrows length 0, the others 1 to 7, shifted by the thread number so
        // that threads ask for different lengths.
        const int length = r % 3 == 0 ? 0 : 1 + (r + t) % 7;
        auto& v = pool.get_work(length, length);
        {
          std::lock_guard<std::mutex> hold(held_lock);
          if (!held.insert(&v).second) ++shared;
        }
        v.resize(length, length);
        // Each thread writes its own number and reads it back, so a write by another thread shows
        // up as a mismatch.
        for (int i = 1; i <= length; ++i) v[i] = t;
        if (length == 0) v.push(t);  // a length-0 loan is used too
        for (int i = 1; i <= v.length; ++i)
          if (v[i] != t) ++overwritten;
        {
          std::lock_guard<std::mutex> hold(held_lock);
          // The address must leave the set before free_work. In the other order another thread
          // could borrow the vector in between and be counted as sharing it.
          held.erase(&v);
        }
        pool.free_work(v);
      }
    }));
  for (auto& w : workers) ASSERT_EQ(w->start(), 0);
  for (auto& w : workers) w->wait();
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(overwritten.load(), 0);
  // Each thread holds at most one vector at a time and the first free slot is reused, so eight
  // threads never need a ninth.
  EXPECT_LE(pool.count(), threads);
  for (int i = 1; i <= pool.count(); ++i) EXPECT_FALSE(pool.lent(i));
}

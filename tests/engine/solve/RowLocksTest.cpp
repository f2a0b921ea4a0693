// Tests of the striped row locks of the master matrix: exclusive access per row from many
// threads, the release of a stripe a thread abandoned, and the reset.
#include "solve/RowLocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/FnThread.h"

namespace {

TEST(RowLocks, EightThreadsCountEveryRowExactly) {
  // Plain counters, one per row; every thread adds 1 to each row many times under the row's
  // stripe. A missed exclusion loses increments.
  constexpr int rows = 3000, threads = 8, rounds = 40;
  RowLocks locks;
  std::vector<long> count(rows + 1, 0);
  std::vector<std::unique_ptr<FnThread>> team;
  for (int t = 0; t < threads; ++t)
    team.push_back(std::make_unique<FnThread>([&, t] {
      for (int k = 0; k < rounds; ++k)
        for (int i = 1; i <= rows; ++i) {
          const int r = (i * 7 + t * 131) % rows + 1;  // each thread in its own order
          RowLocks::Hold hold(locks, r);
          ++count[r];
        }
    }));
  for (auto& th : team) ASSERT_EQ(th->start(), 0);
  for (auto& th : team) th->wait();
  for (int r = 1; r <= rows; ++r) ASSERT_EQ(count[r], threads * rounds) << r;
}

TEST(RowLocks, RowsOfOneStripeShareItAndOthersDoNot) {
  EXPECT_EQ(RowLocks::stripe_of(8), RowLocks::stripe_of(15));
  EXPECT_NE(RowLocks::stripe_of(15), RowLocks::stripe_of(16));
  EXPECT_EQ(RowLocks::stripe_of(1), RowLocks::stripe_of(1 + 8 * RowLocks::stripes));
}

TEST(RowLocks, AnAbandonedStripeIsReleasedByItsThreadAndByReset) {
  RowLocks locks;
  // A load interrupted by a signal's jump leaves its stripe taken.
  locks.lock_row(42);
  bool taken = false;
  auto other_takes = [&](int row) {
    taken = false;
    FnThread th([&] {
      locks.lock_row(row);
      taken = true;
      locks.unlock_row(row);
    });
    EXPECT_EQ(th.start(), 0);
    th.wait();
    return taken;
  };
  locks.release_abandoned();
  EXPECT_TRUE(other_takes(42));
  locks.release_abandoned();  // nothing held any more: no effect
  EXPECT_TRUE(other_takes(42));
  // Another thread's abandoned stripe is freed by the reset between assemblies.
  FnThread quitter([&] { locks.lock_row(43); });
  ASSERT_EQ(quitter.start(), 0);
  quitter.wait();
  locks.release_abandoned();  // not this thread's: the stripe stays taken
  locks.reset();
  EXPECT_TRUE(other_takes(43));
}

}  // namespace

// The problem record's two work-vector pools: empty with room for 100 vectors after
// construction, lending from that room without growing and taking their vectors back.
#include <gtest/gtest.h>

#include "problem/PDEData.h"
#include "vector/DVectorPool.h"

TEST(PDEDataPools, BothPoolsStartEmptyWithRoomForAHundred) {
  PDEData pde;
  EXPECT_EQ(pde.pool.count(), 0);
  EXPECT_EQ(pde.pool.limit(), 100);
  ASSERT_NE(pde.dvector_pool, nullptr);
  EXPECT_EQ(pde.dvector_pool->count(), 0);
  EXPECT_EQ(pde.dvector_pool->limit(), 100);
}

TEST(PDEDataPools, TheyLendFromTheirRoomWithoutGrowing) {
  PDEData pde;
  DVectorPool& doubles = *pde.dvector_pool;
  DVector& d = doubles.get_work(5, 8);
  LVector& l = pde.pool.get_work(3, 4);
  EXPECT_EQ(d.length, 5);
  EXPECT_GE(d.limit(), 8);
  EXPECT_EQ(l.length, 3);
  EXPECT_GE(l.limit(), 4);
  EXPECT_EQ(doubles.count(), 1);
  EXPECT_EQ(pde.pool.count(), 1);
  EXPECT_TRUE(doubles.lent(1));
  EXPECT_TRUE(pde.pool.lent(1));
  doubles.free_work(d);
  pde.pool.free_work(l);
  EXPECT_FALSE(doubles.lent(1));
  EXPECT_FALSE(pde.pool.lent(1));
  EXPECT_EQ(d.length, 0);
  EXPECT_EQ(l.length, 0);
  EXPECT_EQ(doubles.limit(), 100);
  EXPECT_EQ(pde.pool.limit(), 100);
}

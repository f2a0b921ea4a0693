// BoolVector: byte flags loaded, filled, pushed and printed in the byte vectors' layouts.
#include "vector/BoolVector.h"

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

TEST(BoolVector, LoadFillAndPrints) {
  const uint8_t bytes[] = {1, 0, 1, 1};
  BoolVector v;
  v.load(bytes, 4);
  EXPECT_EQ(v.length, 4);
  EXPECT_EQ(v.pop_front(), 1);
  EXPECT_EQ(v.pop(), 1);
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex(f, "flags", 2, 1); }), "flags 0h\n     |  1h\n");
  v.fill(1);
  EXPECT_EQ(values(v), (std::vector<uint8_t>{1, 1}));
  BoolVector empty;
  EXPECT_EQ(empty.pop(), 0);
  EXPECT_EQ(empty.pop_front(), 0);
}

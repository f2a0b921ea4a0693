// Large arrays: below the mapped size they come from the heap, from it on from a mapping of
// their own that starts on a 2 MiB boundary; either way every element can be written and read
// back, and a move hands the storage over without copying it.
#include "base/LargeArray.h"

#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

namespace {

constexpr size_t large_page = size_t{2} << 20;

TEST(LargeArray, StorageByItsSize) {
  struct Case {
    size_t elements;
    bool mapped;
  };
  constexpr size_t at = large_array::mapped_bytes / sizeof(double);
  const Case cases[] = {{0, false},     {1, false},          {1000, false},
                        {at - 1, false}, {at, true},          {at + 1, true},
                        {3 * at, true},  {at + large_page / sizeof(double), true}};
  for (const Case& c : cases) {
    LargeArray<double> a(c.elements);
    ASSERT_TRUE(a) << c.elements;
    EXPECT_EQ(a.size(), c.elements);
    EXPECT_EQ(a.mapped(), c.mapped) << c.elements;
    if (c.mapped) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(a.get()) % large_page, 0u) << c.elements;
    }
    for (size_t i = 0; i < c.elements; ++i) a[i] = static_cast<double>(i) + 0.5;
    bool same = true;
    for (size_t i = 0; i < c.elements; ++i) same = same && a[i] == static_cast<double>(i) + 0.5;
    EXPECT_TRUE(same) << c.elements;
  }
}

TEST(LargeArray, MoveHandsTheStorageOver) {
  for (size_t n : {size_t{16}, large_array::mapped_bytes / sizeof(int32_t) + 5}) {
    LargeArray<int32_t> a(n);
    a[n - 1] = 7;
    int32_t* storage = a.get();
    LargeArray<int32_t> b(std::move(a));
    EXPECT_EQ(b.get(), storage);
    EXPECT_EQ(b.size(), n);
    EXPECT_EQ(b[n - 1], 7);
    EXPECT_FALSE(a);  // NOLINT: the moved-from array is empty
    LargeArray<int32_t> c(8);
    c = std::move(b);
    EXPECT_EQ(c.get(), storage);
    EXPECT_EQ(c.size(), n);
    EXPECT_FALSE(b);  // NOLINT
  }
  LargeArray<double> empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.size(), 0u);
}

}  // namespace

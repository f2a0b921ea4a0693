// The pair vector contract shared by LBVector, LDVector and LLVector: parallel arrays that
// grow and move together, the tally by entry size, order-keeping insertion, pair searches,
// the prints and the check of entry 0 at release.
#include "vector/PairVector.h"

#include <gtest/gtest.h>

#include "vector/LBVector.h"
#include "vector/LDVector.h"
#include "vector/LLVector.h"
#include "base/TraceGuard.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

template <class V>
class PairFamily : public ::testing::Test {};
using PairFamilies = ::testing::Types<LBVector, LDVector, LLVector>;
TYPED_TEST_SUITE(PairFamily, PairFamilies);

// Reads entries 1 to length, leaving out the spare entry 0. Values are cast to int so that one
// expected list serves all three value types.
template <class V>
std::vector<std::pair<int, int>> pairs(const V& v) {
  std::vector<std::pair<int, int>> out;
  for (int i = 1; i <= v.length; ++i) out.emplace_back(v.keys[i], static_cast<int>(v.values[i]));
  return out;
}

template <class V>
V made(std::initializer_list<std::pair<int, int>> entries) {
  V v;
  for (auto [a, b] : entries) v.push(a, static_cast<typename V::Value>(b));
  return v;
}

using Pairs = std::vector<std::pair<int, int>>;

}  // namespace

TYPED_TEST(PairFamily, GrowthCountsBothArrays) {
  using V = TypeParam;
  // One entry costs a key plus a value, since the two live in separate arrays of equal size.
  const int64_t entry = sizeof(typename V::Key) + sizeof(typename V::Value);
  const int64_t before = bytes_now();
  {
    V v;
    v.push(1, 1);
    EXPECT_EQ(v.limit(), 8);
    // A limit of 8 needs nine slots in each array, because entry 0 is allocated as well.
    EXPECT_EQ(bytes_now() - before, 9 * entry);
    // The ninth push exceeds the limit of 8. The arrays grow to 18 usable entries, or 19 slots
    // each.
    for (int i = 2; i <= 9; ++i) v.push(i, static_cast<typename V::Value>(i));
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(bytes_now() - before, 19 * entry);
    EXPECT_EQ(v.keys[9], 9);
    EXPECT_EQ(v.keys[0], 0);
    // Shrinking changes the length but keeps the storage, so growing back to 9 finds the old ninth
    // value.
    v.resize(3, 0);
    EXPECT_EQ(v.limit(), 18);
    v.resize(9, 0);
    EXPECT_EQ(v.values[9], 9);  // nothing was cleared
    V fresh;
    fresh.create(0, 0);
    EXPECT_EQ(fresh.keys, nullptr);
  }
  // Checked outside the scope, after the destructors have given back both arrays.
  EXPECT_EQ(bytes_now(), before);
}

TYPED_TEST(PairFamily, EntriesMoveTogether) {
  using V = TypeParam;
  V v = made<V>({{5, 50}, {2, 20}, {9, 90}});
  v.insert(2, 7, 70);
  EXPECT_EQ(pairs(v), (Pairs{{5, 50}, {7, 70}, {2, 20}, {9, 90}}));
  // Position 9 lies past the end of the four entries, so the pair is appended as entry 5.
  v.insert(9, 1, 10);
  EXPECT_EQ(v.length, 5);
  // The keys now read 5, 7, 2, 9, 1, which puts key 2 at index 3. A missing key gives 0, the index
  // no real entry uses.
  EXPECT_EQ(v.find(2), 3);
  EXPECT_EQ(v.find(4), 0);
  v.sort();
  EXPECT_EQ(pairs(v), (Pairs{{1, 10}, {2, 20}, {5, 50}, {7, 70}, {9, 90}}));
  // Only the first call removes anything, namely {2, 20}. Positions 0 and 9 are outside the list
  // and are ignored.
  v.remove_at(2);
  v.remove_at(0);
  v.remove_at(9);
  EXPECT_EQ(pairs(v), (Pairs{{1, 10}, {5, 50}, {7, 70}, {9, 90}}));
  // Unlike removal, insertion at 0 raises, and the message carries the index and the current
  // length of 4.
  EXPECT_EQ(raised([&] { v.insert(0, 3, 3); }),
            std::string("Index Error [0] of 4 in ") + V::traits_type::family + " (null)");
}

TYPED_TEST(PairFamily, CopyAndMove) {
  using V = TypeParam;
  const V a = made<V>({{1, 2}, {3, 4}});
  // Length 0 with room for 30: the copy of two entries must keep this larger limit. The vector c
  // below has no storage and takes the limit of its source.
  V b(0, 30);
  b.copy(a);
  EXPECT_EQ(b.limit(), 30);
  EXPECT_EQ(pairs(b), (Pairs{{1, 2}, {3, 4}}));
  V c;
  c.copy(a);
  EXPECT_EQ(c.limit(), a.limit());
  // The target already holds an entry, so the move has to replace the contents instead of adding
  // to them.
  V d = made<V>({{8, 8}});
  d.move(b);
  EXPECT_EQ(pairs(d), (Pairs{{1, 2}, {3, 4}}));
  EXPECT_EQ(b.keys, nullptr);
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(b.limit(), 0);
}

TYPED_TEST(PairFamily, WrittenEntryZeroIsRefused) {
  using V = TypeParam;
  const std::string message = V::traits_type::zero_store_error;
  // Part 0 spoils the key array and part 1 the value array, as either one alone must stop the
  // release.
  for (int part : {0, 1}) {
    V v = made<V>({{1, 1}});
    if (part == 0)
      v.keys[0] = 1 << 16;  // only a high byte: the whole entry is checked
    else
      v.values[0] = 1;
    EXPECT_EQ(raised([&] { v.release(); }), message) << part;
    EXPECT_EQ(v.length, 1);  // nothing was freed
    // Both parts of entry 0 are zeroed by the refusal, so the same vector can be released on the
    // second try.
    EXPECT_EQ(v.keys[0], 0);
    EXPECT_EQ(v.values[0], 0);
    v.release();
    EXPECT_EQ(v.keys, nullptr);
  }
  LogCapture log;
  {
    V v = made<V>({{1, 1}});
    v.values[0] = 2;
  }
  EXPECT_NE(log.text().find(message + " (released anyway)\n"), std::string::npos);
}

TEST(PairVector, LDVectorEntryZeroComparesValues) {
  EXPECT_STREQ(LDVectorTraits::zero_store_error, "LDVector[0] corrupt!");
  LDVector v;
  v.push(1, 1.0);
  // Negative zero has its sign bit set, so a comparison of bytes would refuse it. Comparing as
  // doubles accepts it because -0.0 == 0.0.
  v.values[0] = -0.0;  // exactly 0.0: clean
  EXPECT_NO_THROW(v.release());
  v.push(1, 1.0);
  // A NaN equals nothing, not even itself, so it fails the comparison with 0.0 and the release is
  // refused.
  v.values[0] = std::nan("");
  EXPECT_EQ(raised([&] { v.release(); }), "LDVector[0] corrupt!");
  EXPECT_EQ(v.values[0], 0.0);
}

TEST(PairVector, LBVectorStorageIsTraced) {
  ThreadRecord* record = find_thread_record(-1);
  const int depth = record->trace->depth();
  LBVector v;
  v.push(1, 2);
  // The depth is back at its earlier value, so whatever the push enters on the trace it has also
  // left.
  EXPECT_EQ(record->trace->depth(), depth);
  EXPECT_EQ(v.owner, -1);  // the short-header family binds no owner
  LDVector d;
  d.push(1, 2.0);
  // The LDVector does take an owner when it allocates: the index of the thread record found above.
  EXPECT_EQ(d.owner, record->index);
}

TEST(PairVector, LBAndLLOrderAndPairSearches) {
  LBVector b = made<LBVector>({{2, 7}, {5, 9}});
  EXPECT_EQ(b.insert_sorted(5, 1), 2);  // a stored key changes nothing
  // Key 3 goes between 2 and 5 at index 2, and key 8 goes last at index 4. The result is the
  // entry's position in either case.
  EXPECT_EQ(b.insert_sorted(3, 1), 2);
  EXPECT_EQ(b.insert_sorted(8, 4), 4);
  EXPECT_EQ(pairs(b), (Pairs{{2, 7}, {3, 1}, {5, 9}, {8, 4}}));
  EXPECT_EQ(b.find_second(9), 3);
  EXPECT_EQ(b.find_pair(3, 1), 2);
  // Key 3 is stored, but with value 1. Both halves must match for a pair to be found.
  EXPECT_EQ(b.find_pair(3, 2), 0);
  EXPECT_EQ(b.push_unique(5, 9), 3);
  // Key 5 exists only with value 9, so (5, 8) counts as new and is appended, although this leaves
  // the keys out of order.
  EXPECT_EQ(b.push_unique(5, 8), 5);
  // Takes out the pair just appended and leaves (5, 9) alone. The pair (4, 4) is not stored, so
  // its removal does nothing.
  b.remove(5, 8);
  b.remove(4, 4);
  EXPECT_EQ(b.length, 4);

  LLVector l = made<LLVector>({{1, 10}, {4, 40}});
  // Key 4 is already at index 2, so its value stays 40 and the 99 is dropped.
  EXPECT_EQ(l.insert_sorted(4, 99), 2);
  EXPECT_EQ(l.values[2], 40);
  EXPECT_EQ(l.push_unique(1, 10), 1);
  EXPECT_EQ(l.push_unique(1, 11), 3);
  l.remove(1, 11);
  LLVector m = made<LLVector>({{6, 60}});
  l.append(m);
  EXPECT_EQ(pairs(l), (Pairs{{1, 10}, {4, 40}, {6, 60}}));
}

TEST(PairVector, Prints) {
  const LBVector b = made<LBVector>({{1, 2}, {30, 255}, {4, 5}});
  // The last two arguments are the width of each number and the pairs per row. Each row starts
  // with the index of its first pair, hence 1 and then 3.
  EXPECT_EQ(captured([&](FILE* f) { b.print(f, "lb", 3, 2); }),
            "\n        lb\n    1 |  (  1   2) ( 30 255)\n    3 |  (  4   5)\n");
  const LLVector l = made<LLVector>({{1, -2}});
  EXPECT_EQ(captured([&](FILE* f) { l.print(f, "ll", 2, 4); }), "\n        ll\n    1 |  ( 1 -2)\n");
  LDVector d;
  d.push(7, 0.5);
  d.push(12, -3);
  EXPECT_EQ(captured([&](FILE* f) { d.print(f, "ld", 4, 5); }),
            "\n        ld\n    1 |  (     7) 0.50 (    12)-3.00\n");
}

// LVector: list and set operations, searches, sorts, the index sort's order of equal keys
// and the wrap-around integer arithmetic.
#include "vector/LVector.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/VectorTestSupport.h"

namespace {

using Values = std::vector<int32_t>;

// Emptying the vector first lets a test load the same vector several times; without it the new
// values would follow the old ones.
void set(LVector& v, const Values& values) {
  v.resize(0, 0);
  for (int32_t x : values) v.push(x);
}

Values values(const LVector& v) { return Values(v.begin(), v.end()); }

// One table row: a starting list, an operation on it, and both the number it returns and the list
// it leaves.
struct ListCase {
  const char* what;
  Values start;
  std::function<int(LVector&)> op;  // returns the operation's result (0 when it has none)
  int result;
  Values end;
};

}  // namespace

// Positions run from 1, and 0 stands for not found or nothing added. remove fills the gap with the
// last value, so {5, 8, 9} without 5 becomes {9, 8}, while remove_ordered shifts and gives {8, 9}.
// remove_at ignores positions outside the list, and insert_sorted and merge_sorted add no value
// that is already there.
TEST(LVector, ListOperations) {
  // fill_range always ends on its bound, even when the step misses it: 0, 3, 6, 9 is followed by
  // 10. intersect skips zeros and repeats and keeps the order of its first operand. It empties its
  // target first, so a vector intersected into itself comes out empty. INT_MIN has no positive
  // counterpart, so find_magnitude must match it as itself.
  const ListCase cases[] = {
      {"push_unique present", {4, 7}, [](LVector& v) { return v.push_unique(7); }, 2, {4, 7}},
      {"push_unique absent", {4, 7}, [](LVector& v) { return v.push_unique(9); }, 3, {4, 7, 9}},
      {"push_unique_nonzero 0", {4}, [](LVector& v) { return v.push_unique_nonzero(0); }, 0, {4}},
      {"push_unique_nonzero v", {4}, [](LVector& v) { LVector w; set(w, {0, 5, 4, 5}); v.push_unique_nonzero(w); return 0; }, 0, {4, 5}},
      {"push five", {}, [](LVector& v) { return v.push(1, 2, 3, 4, 5); }, 5, {1, 2, 3, 4, 5}},
      {"append", {1}, [](LVector& v) { LVector w; set(w, {2, 3}); v.append(w); return 0; }, 0, {1, 2, 3}},
      {"find absent", {4, 7}, [](LVector& v) { return v.find(5); }, 0, {4, 7}},
      {"find_from below 1", {4, 7, 4}, [](LVector& v) { return v.find_from(4, -3); }, 1, {4, 7, 4}},
      {"find_from 2", {4, 7, 4}, [](LVector& v) { return v.find_from(4, 2); }, 3, {4, 7, 4}},
      {"find_magnitude", {3, -5, 5}, [](LVector& v) { return v.find_magnitude(5); }, 2, {3, -5, 5}},
      {"find_magnitude INT_MIN", {INT_MAX, INT_MIN}, [](LVector& v) { return v.find_magnitude(INT_MIN); }, 2, {INT_MAX, INT_MIN}},
      {"pop", {1, 2}, [](LVector& v) { return v.pop(); }, 2, {1}},
      {"pop empty", {}, [](LVector& v) { return v.pop(); }, 0, {}},
      {"pop_front", {1, 2, 3}, [](LVector& v) { return v.pop_front(); }, 1, {2, 3}},
      {"pop_front empty", {}, [](LVector& v) { return v.pop_front(); }, 0, {}},
      {"remove", {5, 8, 9}, [](LVector& v) { v.remove(5); return 0; }, 0, {9, 8}},
      {"remove absent", {5, 8}, [](LVector& v) { v.remove(4); return 0; }, 0, {5, 8}},
      {"remove_ordered", {5, 8, 9}, [](LVector& v) { v.remove_ordered(5); return 0; }, 0, {8, 9}},
      {"remove_at 2", {1, 2, 3}, [](LVector& v) { v.remove_at(2); return 0; }, 0, {1, 3}},
      {"remove_at 0", {1, 2, 3}, [](LVector& v) { v.remove_at(0); return 0; }, 0, {1, 2, 3}},
      {"remove_at length+1", {1, 2, 3}, [](LVector& v) { v.remove_at(4); return 0; }, 0, {1, 2, 3}},
      {"remove_before 3", {1, 2, 3, 4}, [](LVector& v) { v.remove_before(3); return 0; }, 0, {3, 4}},
      {"insert inside", {1, 2, 3}, [](LVector& v) { v.insert(3, 6); return 0; }, 0, {1, 2, 6, 3}},
      {"insert after", {1, 2, 3}, [](LVector& v) { v.insert(4, 6); return 0; }, 0, {1, 2, 3, 6}},
      {"insert first", {1, 2, 3}, [](LVector& v) { v.insert(1, 0); return 0; }, 0, {0, 1, 2, 3}},
      {"insert_sorted equal", {2, 5, 9}, [](LVector& v) { v.insert_sorted(5); return 0; }, 0, {2, 5, 9}},
      {"insert_sorted inside", {2, 5, 9}, [](LVector& v) { v.insert_sorted(7); return 0; }, 0, {2, 5, 7, 9}},
      {"insert_sorted last", {2, 5, 9}, [](LVector& v) { v.insert_sorted(10); return 0; }, 0, {2, 5, 9, 10}},
      {"insert_sorted first", {2, 5, 9}, [](LVector& v) { v.insert_sorted(1); return 0; }, 0, {1, 2, 5, 9}},
      {"merge_sorted", {2, 9}, [](LVector& v) { LVector w; set(w, {9, 3, 1}); v.merge_sorted(w); return 0; }, 0, {1, 2, 3, 9}},
      {"compact", {0, 3, 0, 4}, [](LVector& v) { v.compact(); return 0; }, 0, {3, 4}},
      {"intersect", {1}, [](LVector& v) { LVector a, b; set(a, {3, 0, 5, 3, 7}); set(b, {7, 3, 0}); return v.intersect(a, b); }, 2, {3, 7}},
      {"intersect with itself", {3, 7}, [](LVector& v) { LVector b; set(b, {3, 7}); return v.intersect(v, b); }, 0, {}},
      {"fill", {1, 2}, [](LVector& v) { v.fill(-4); return 0; }, 0, {-4, -4}},
      {"fill_range", {9}, [](LVector& v) { return v.fill_range(0, 3, 10); }, 5, {0, 3, 6, 9, 10}},
      {"fill_range unit", {}, [](LVector& v) { return v.fill_range(1, 1, 5); }, 5, {1, 2, 3, 4, 5}},
      {"fill_range single", {}, [](LVector& v) { return v.fill_range(5, 1, 5); }, 1, {5}},
      {"fill_range down", {}, [](LVector& v) { return v.fill_range(6, -2, 1); }, 4, {6, 4, 2, 1}},
      {"equal empty", {}, [](LVector& v) { LVector w; return v.equal(w); }, 1, {}},
      {"equal swapped", {1, 2}, [](LVector& v) { LVector w; set(w, {2, 1}); return v.equal(w); }, 0, {1, 2}},
      {"equal same", {1, 2}, [](LVector& v) { LVector w; set(w, {1, 2}); return v.equal(w); }, 1, {1, 2}},
      {"equal shorter", {1, 2}, [](LVector& v) { LVector w; set(w, {1}); return v.equal(w); }, 0, {1, 2}},
  };
  for (const ListCase& c : cases) {
    LVector v;
    set(v, c.start);
    // The operation has to run before the contents are compared, because the next check reads what
    // it left in v.
    EXPECT_EQ(c.op(v), c.result) << c.what;
    EXPECT_EQ(values(v), c.end) << c.what;
  }
}

TEST(LVector, CallerErrorsRaise) {
  LVector v;
  set(v, {1, 2, 3});
  // insert accepts positions 1 to length + 1. The message gives the index, the length and the
  // vector's name, which prints as (null) when none was set, and the list must be unchanged
  // afterwards.
  EXPECT_EQ(raised([&] { v.insert(0, 9); }), "Index Error [0] of 3 in LVector (null)");
  EXPECT_EQ(values(v), (Values{1, 2, 3}));
  // A step of 0 would never reach the bound, so it is refused.
  EXPECT_EQ(raised([&] { v.fill_range(1, 0, 5); }), "Zero step in LVector::fill_range");
  // v has three values and this operand two, so the index reported is 3, the first one missing
  // from the operand, and the name is the operand's.
  LVector shorter(2, "short");
  EXPECT_EQ(raised([&] { v.mulc(2, shorter); }), "Index Error [3] of 2 in LVector (short)");
  EXPECT_EQ(raised([&] { v.add(shorter); }), "Index Error [3] of 2 in LVector (short)");
  // A vector built with only a length holds zeros, which makes it a divisor that must raise.
  LVector zeros(3);
  EXPECT_EQ(raised([&] { v.div(zeros); }), "Divide by Zero in LVector::div");
  EXPECT_EQ(raised([&] { v.divc(0); }), "Divide by Zero in LVector::divc");
}

TEST(LVector, BracketAndLocate) {
  LVector t;
  set(t, {10, 20, 30, 40});
  // The result names an interval, so it stays within 1 to length - 1: 40 and 45 both give 3, the
  // interval from 30 to 40, and 5 gives 1. Inside the table it is the last position whose value is
  // not above x, so 20 gives 2 and 39 gives 3.
  const struct {
    int x, expected;
  } brackets[] = {{5, 1}, {10, 1}, {15, 1}, {20, 2}, {25, 2}, {30, 3}, {39, 3}, {40, 3}, {45, 3}};
  for (auto c : brackets) EXPECT_EQ(t.bracket(c.x, 0, 0), c.expected) << c.x;

  // From hint 2, x = 30 stays at 2 because it is not above the next value, where bracket would
  // give 3; 31 moves on to 3. Hints that name no interval, such as -1, 0, 4 and 9, still give the
  // right answer. The result is stored back in the hint for the next call.
  const struct {
    int hint, x, expected;
  } locates[] = {{2, 30, 2}, {2, 31, 3}, {2, 15, 1}, {2, 25, 2}, {0, 35, 3}, {-1, 5, 1}, {4, 12, 1}, {9, 45, 3}};
  for (auto c : locates) {
    int hint = c.hint;
    EXPECT_EQ(t.locate(c.x, &hint), c.expected) << c.hint << " " << c.x;
    EXPECT_EQ(hint, c.expected);
  }
  // The hint is optional; a null pointer only means that no start is given and no result is
  // stored.
  EXPECT_EQ(t.locate(25, nullptr), 2);
  LVector empty;
  EXPECT_EQ(empty.bracket(3, 0, 0), 0);
}

TEST(LVector, SortsAndTheirOrderOfEqualKeys) {
  LVector v, c;
  set(v, {2, 2, 1});
  set(c, {10, 20, 30});
  // The companion list moves with the keys: 1 brings its 30 to the front. The two equal keys come
  // out with 20 before 10, so the sort is not stable, and this exact order is what the test holds
  // fixed.
  v.sort_with(c);
  EXPECT_EQ(values(v), (Values{1, 2, 2}));
  EXPECT_EQ(values(c), (Values{30, 20, 10}));
  set(v, {5, -3, 9, 0, -3});
  v.sort();
  EXPECT_EQ(values(v), (Values{-3, -3, 0, 5, 9}));

  // Each index lists positions in ascending key order. For {5, 3, 5, 1, 3} that is 4 (key 1), 5
  // and 2 (key 3), then 3 and 1 (key 5). Equal keys follow no simple rule, since three 7s give 2,
  // 3, 1. The first tie list decides between equal keys, and the second decides when the first is
  // equal too, as {5, 4} does in giving 2, 1.
  const struct {
    Values keys, tie1, tie2, index;
  } cases[] = {
      {{1, 1}, {}, {}, {2, 1}},
      {{3, 1, 2}, {}, {}, {2, 3, 1}},
      {{7, 7, 7}, {}, {}, {2, 3, 1}},
      {{5, 3, 5, 1, 3}, {}, {}, {4, 5, 2, 3, 1}},
      {{7, 7, 7}, {3, 1, 2}, {}, {2, 3, 1}},
      {{7, 7}, {1, 1}, {5, 4}, {2, 1}},
      {{}, {}, {}, {}},
      {{4}, {}, {}, {1}},
  };
  for (const auto& k : cases) {
    // index is loaded with seven 9s, more than any case needs, so a sort that failed to set its
    // length or left old entries behind would show up.
    LVector keys, tie1, tie2, index;
    set(keys, k.keys);
    set(tie1, k.tie1);
    set(tie2, k.tie2);
    set(index, {9, 9, 9, 9, 9, 9, 9});
    // The longest tie list present picks the overload; a case with empty tie lists tests the sort
    // on the keys alone.
    if (k.tie2.size())
      keys.sort_index(index, tie1, tie2);
    else if (k.tie1.size())
      keys.sort_index(index, tie1);
    else
      keys.sort_index(index);
    EXPECT_EQ(values(index), k.index);
    // Only the index is ordered; the keys themselves must stay where they were.
    EXPECT_EQ(values(keys), k.keys);
  }
}

TEST(LVector, IndexSortOrdersAnyKeys) {
  srand(7);
  LVector keys, index;
  // The keys fall between -25 and 24, so 500 of them must contain many equal ones.
  for (int i = 0; i < 500; ++i) keys.push(rand() % 50 - 25);
  keys.sort_index(index);
  ASSERT_EQ(index.length, 500);
  // Sized 501 because positions start at 1. With 500 entries in range and every position seen, the
  // index holds each position exactly once.
  std::vector<bool> seen(501, false);
  for (int i = 1; i <= 500; ++i) {
    // These checks must stop the test before index[i] is used as a subscript below, where a bad
    // value would reach outside the flags.
    ASSERT_GE(index[i], 1);
    ASSERT_LE(index[i], 500);
    seen[index[i]] = true;
    if (i > 1) {
      ASSERT_LE(keys[index[i - 1]], keys[index[i]]);
    }
  }
  for (int i = 1; i <= 500; ++i) EXPECT_TRUE(seen[i]);
}

TEST(LVector, MinmaxIsInOut) {
  LVector v;
  set(v, {4, -2, 9});
  // minmax widens the range passed in instead of starting afresh: -5 is already below -2 and
  // stays, while 3 is raised to 9. The caller must therefore set both values first.
  int32_t lo = -5, hi = 3;
  v.minmax(lo, hi);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 9);
}

// Like ListCase, but the operations return nothing and only the final list is compared.
struct ArithCase {
  const char* what;
  Values start;
  std::function<void(LVector&)> op;
  Values end;
};

TEST(LVector, WrapAroundArithmetic) {
  // The cases share this operand by reference, so each relies on the earlier ones having left it
  // unchanged.
  LVector w3;  // operand [2, -3, 4]
  set(w3, {2, -3, 4});
  // Sums and products keep their low 32 bits: INT_MAX + 2 gives INT_MIN + 1, and 0x40000000 * 2
  // gives INT_MIN. Negating INT_MIN, or dividing it by -1, gives INT_MIN again. Division drops the
  // fraction towards zero, so -7 / 2 is -3. addw adds a multiple of the operand: 1 + 2 * 2 = 5.
  // mulc with an operand keeps the target's length of 2, while abs with one takes the operand's
  // length of 3.
  const ArithCase cases[] = {
      {"negate", {1, INT_MIN, 0}, [&](LVector& v) { v.negate(); }, {-1, INT_MIN, 0}},
      {"abs", {-1, INT_MIN, 5}, [&](LVector& v) { v.abs(); }, {1, INT_MIN, 5}},
      {"add wraps", {INT_MAX, 1, 1}, [&](LVector& v) { v.add(w3); }, {INT_MIN + 1, -2, 5}},
      {"sub", {0, 0, 0}, [&](LVector& v) { v.sub(w3); }, {-2, 3, -4}},
      {"mul wraps", {0x40000000, 5, 1}, [&](LVector& v) { v.mul(w3); }, {INT_MIN, -15, 4}},
      {"div truncates", {-7, 7, 9}, [&](LVector& v) { v.div(w3); }, {-3, -2, 2}},
      {"addw", {1, 1, 1}, [&](LVector& v) { v.addw(2, w3); }, {5, -5, 9}},
      {"subw", {1, 1, 1}, [&](LVector& v) { v.subw(2, w3); }, {-3, 7, -7}},
      {"addc", {1, INT_MAX}, [&](LVector& v) { v.addc(1); }, {2, INT_MIN}},
      {"subc", {1, INT_MIN}, [&](LVector& v) { v.subc(1); }, {0, INT_MAX}},
      {"mulc", {3, -4}, [&](LVector& v) { v.mulc(-2); }, {-6, 8}},
      {"divc", {7, -7, INT_MIN}, [&](LVector& v) { v.divc(-1); }, {-7, 7, INT_MIN}},
      {"rsubc", {3, -4}, [&](LVector& v) { v.rsubc(10); }, {7, 14}},
      {"mulc of v", {0, 0}, [&](LVector& v) { v.mulc(3, w3); }, {6, -9}},
      {"abs of v", {1}, [&](LVector& v) { v.abs(w3); }, {2, 3, 4}},
      {"copy_swapped", {}, [&](LVector& v) { LVector s; set(s, {0x01020304, -1}); v.copy_swapped(s); }, {0x04030201, -1}},
  };
  for (const ArithCase& c : cases) {
    LVector v;
    set(v, c.start);
    c.op(v);
    EXPECT_EQ(values(v), c.end) << c.what;
  }
}

TEST(LVector, TwoOperandResultsSizeToTheOperands) {
  // The arguments are length and limit. The results get the operands' length of 3, and r, which
  // starts without storage, gets the limit 10 of b rather than the 12 of a.
  LVector a(3, 12), b(3, 10), r;
  for (int i = 1; i <= 3; ++i) {
    a[i] = 10 * i;
    b[i] = i;
  }
  r.sum(a, b);
  EXPECT_EQ(values(r), (Values{11, 22, 33}));
  EXPECT_EQ(r.limit(), 10);
  r.diff(a, b);
  EXPECT_EQ(values(r), (Values{9, 18, 27}));
  r.prod(a, b);
  EXPECT_EQ(values(r), (Values{10, 40, 90}));
  r.quot(a, b);
  EXPECT_EQ(values(r), (Values{10, 10, 10}));
  // A target that already has room keeps its limit of 50; only its length changes, from 1 to 3.
  LVector wide(1, 50);
  wide.sum(a, b);
  EXPECT_EQ(wide.limit(), 50);
  EXPECT_EQ(wide.length, 3);
}

// Symbol table: AVL invariants and height after ascending, zig-zag and scattered insertions,
// key order with equal hashes, duplicates and the listing format.
#include "text/SymTable.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>


namespace {

// Counts destructor runs of Counted across the whole program, so a test that compares it must
// first set it to 0.
int destroyed = 0;

struct Counted : SymNode {
  Counted(const char* name, uint32_t hash) : SymNode(BString(name), hash) {}
  explicit Counted(const char* name) : SymNode(BString(name)) {}
  ~Counted() override { ++destroyed; }
};

// Height of a subtree; checks every balance code and the key order on the way.
int check_subtree(const SymNode* n, int& count, const SymNode*& previous) {
  // An empty subtree has height 0 and leaves the count and the previous node untouched.
  if (!n) return 0;
  // The walk is in key order, and previous is passed by reference so that it survives from one
  // subtree to the next. Comparing each node with its direct predecessor is therefore enough to
  // prove the whole order, and the strict comparison also rejects duplicates.
  int hl = check_subtree(n->less, count, previous);
  if (previous) {
    EXPECT_LT(symbol_order(previous->hash, previous->name, n->hash, n->name), 0);
  }
  previous = n;
  ++count;
  int hg = check_subtree(n->greater, count, previous);
  // Code 0 means equal heights, 1 a deeper less side and 2 a deeper greater side. A difference of
  // two or more gives -1, which matches none of these and fails the check.
  int expected = hl == hg ? 0 : hl == hg + 1 ? 1 : hg == hl + 1 ? 2 : -1;
  EXPECT_EQ(int(n->balance), expected) << n->name.c_str() << " heights " << hl << "," << hg;
  return 1 + std::max(hl, hg);
}

int check_tree(const SymTable& t, int expected_count) {
  int count = 0;
  const SymNode* previous = nullptr;
  int height = check_subtree(t.root(), count, previous);
  EXPECT_EQ(count, expected_count);
  // This is the known upper bound for the height of an AVL tree. For 10000 entries it gives about
  // 18.8, hence the limit of 18 in the insertion test; for 3 entries it gives about 3.02.
  EXPECT_LE(height, 1.4405 * std::log2(expected_count + 2.0) - 0.3277);
  return height;
}

TEST(SymTable, StaysBalancedUnderAdverseInsertionOrders) {
  constexpr int n = 10000;
  struct Order {
    const char* label;
    uint32_t (*hash)(int i);
  };
  // Within each order the hashes are distinct, so no insertion meets a duplicate. For "scattered"
  // this holds because multiplying by an odd number modulo 2^32 maps different values to different
  // results.
  const Order orders[] = {
      {"ascending", [](int i) { return uint32_t(i); }},
      {"descending", [](int i) { return uint32_t(n - i); }},
      // 1, n, 2, n-1, ...: every insertion lands inside the last one's subtree (double rotations)
      {"zig-zag", [](int i) { return uint32_t(i % 2 ? i / 2 + 1 : n - i / 2 + 1); }},
      {"scattered", [](int i) { return uint32_t(i) * 2654435761u; }},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(o.label);
    SymTable t;
    for (int i = 1; i <= n; ++i) {
      std::string name = "v" + std::to_string(i);
      SymNode* e = new SymNode(BString(name.c_str()), o.hash(i));
      // Getting the same pointer back shows that the entry was linked in and not taken for a
      // duplicate.
      ASSERT_EQ(t.insert(e), e);
      // Checks the growing tree ten times, at 997, 1994 and so on up to 9970, so that an imbalance
      // which later insertions would even out is still noticed.
      if (i % 997 == 0) check_tree(t, i);
    }
    int height = check_tree(t, n);
    EXPECT_LE(height, 18);
    for (int i = 1; i <= n; i += 37) {
      std::string name = "v" + std::to_string(i);
      const SymNode* e = t.find(BString(name.c_str()), o.hash(i));
      ASSERT_NE(e, nullptr);
      EXPECT_STREQ(e->name.c_str(), name.c_str());
    }
    // The name exists, but under the hash of entry 1. A lookup must match hash and name together.
    EXPECT_EQ(t.find(BString("v1"), o.hash(2)), nullptr);
  }
}

TEST(SymTable, SmallRotationsGiveTheExpectedShapes) {
  struct Case {
    std::vector<uint32_t> hashes;
    uint32_t root, less, greater;
  };
  const Case cases[] = {
      {{1, 2, 3}, 2, 1, 3},  // single rotation toward less
      {{3, 2, 1}, 2, 1, 3},  // single rotation toward greater
      {{1, 3, 2}, 2, 1, 3},  // double rotation
      {{3, 1, 2}, 2, 1, 3},
  };
  for (const Case& c : cases) {
    SymTable t;
    // The entries share the name "x", so the hash alone decides their order. Whatever the
    // insertion order, 2 must end up at the root.
    for (uint32_t h : c.hashes) t.insert(new SymNode(BString("x"), h));
    ASSERT_NE(t.root(), nullptr);
    EXPECT_EQ(t.root()->hash, c.root);
    EXPECT_EQ(t.root()->less->hash, c.less);
    EXPECT_EQ(t.root()->greater->hash, c.greater);
    check_tree(t, 3);
  }
}

TEST(SymTable, EqualHashesAreOrderedByName) {
  EXPECT_EQ(BString("ab").hash(), 160u);
  EXPECT_EQ(BString("bd").hash(), 160u);
  SymTable t;
  SymNode* bd = t.insert(new Counted("bd"));
  SymNode* ab = t.insert(new Counted("ab"));
  SymNode* c = t.insert(new Counted("c", 160));  // shorter name orders first
  EXPECT_NE(ab, bd);
  EXPECT_EQ(t.find(BString("ab"), 160), ab);
  EXPECT_EQ(t.find(BString("bd"), 160), bd);
  EXPECT_EQ(t.find(BString("c"), 160), c);
  EXPECT_EQ(t.find(BString("ba"), 160), nullptr);
  check_tree(t, 3);
  // The insertions bd, ab, c arrive in descending order, so a single rotation lifts ab above bd.
  EXPECT_EQ(t.root(), ab);  // c < ab < bd
  EXPECT_EQ(ab->less, c);
  EXPECT_EQ(ab->greater, bd);
}

TEST(SymTable, DuplicateReturnsFirstAndDestroysSecond) {
  destroyed = 0;
  {
    SymTable t;
    SymNode* first = t.insert(new Counted("alpha"));
    SymNode* second = new Counted("alpha");
    // The table deletes the rejected entry, so second must not be used after this call.
    EXPECT_EQ(t.insert(second), first);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(t.insert(first), first);  // the same entry again is not destroyed
    EXPECT_EQ(destroyed, 1);
    t.insert(new Counted("beta"));
    t.clear();
    // One duplicate plus the alpha and beta entries that clear() deletes.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(t.root(), nullptr);
    t.insert(new Counted("gamma"));
  }
  EXPECT_EQ(destroyed, 4);  // the destructor deletes the rest
}

TEST(SymTable, DumpListsPreOrder) {
  SymTable t;
  SymNode* a = t.insert(new SymNode(BString("a"), 1));
  SymNode* b = t.insert(new SymNode(BString("b"), 2));
  FILE* f = tmpfile();
  SymTable::dump(t.root(), f, 0);
  std::string got(256, '\0');
  rewind(f);
  got.resize(fread(got.data(), 1, got.size(), f));
  fclose(f);
  char expected[256];
  // Node addresses change from run to run, so the expected rows are built from the live pointers.
  // The two numbers after the links are the depth and the balance code: a is at depth 0 with code
  // 2, b at depth 1 with code 0. The returned length k is where the second row is appended.
  int k = snprintf(expected, sizeof expected, "%8p hash=%8x  (%8p,%8p)%3d%2d  %8p|%s\n",
                   static_cast<void*>(a), 1u, static_cast<void*>(nullptr), static_cast<void*>(b),
                   0, 2, static_cast<void*>(a->name.data()), "a");
  snprintf(expected + k, sizeof expected - k, "%8p hash=%8x  (%8p,%8p)%3d%2d  %8p|%s\n",
           static_cast<void*>(b), 2u, static_cast<void*>(nullptr), static_cast<void*>(nullptr), 1,
           0, static_cast<void*>(b->name.data()), "b");
  EXPECT_EQ(got, expected);
}

}  // namespace

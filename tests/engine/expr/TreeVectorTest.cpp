// Tree vectors: growth rules, both releases, copies and shorter lengths.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "support/TreeBuild.h"
#include "vector/PVector.h"

using namespace treeop;
using namespace tb;

// The first push allocates ten slots and the eleventh no longer fits, so the limit goes from 10 to
// 20. push returns the new item's index, counted from 1.
TEST(TreeVectorTest, PushGrowsByTen) {
  treeVECTOR v;
  EXPECT_EQ(v.push(num(1)), 1);
  EXPECT_EQ(v.limit, 10);
  for (int i = 2; i <= 11; ++i) v.push(num(i));
  EXPECT_EQ(v.length, 11);
  EXPECT_EQ(v.limit, 20);
  EXPECT_EQ(v[11]->val, 11);
}

TEST(TreeVectorTest, RowsGrowByTheSystemRule) {
  treeVECTOR2 m;
  EXPECT_EQ(m.push(), 1);
  EXPECT_EQ(m.limit, 8);
  // Row 1 gets its tree before the array grows, so the later growth has to carry the row over.
  // Eight rows fit at first; the ninth push takes the limit to 18.
  m[1].push(var("u"));
  for (int i = 2; i <= 9; ++i) m.push();
  EXPECT_EQ(m.limit, 18);
  EXPECT_EQ(infix(m[1][1]), "u");  // the row moved with its tree
}

TEST(TreeVectorTest, ReleasesAndSecondCreate) {
  treeVECTOR v;
  v.create(2);
  Tree* kept = var("u");
  v[1] = kept;
  // release(false) drops the array but leaves the trees alive, so the test still has to free kept
  // itself. release(true) frees the trees as well.
  v.release(false);
  EXPECT_EQ(v.length, 0);
  EXPECT_EQ(v.items, nullptr);
  Free_Tree(&kept);
  v.create(1);
  v[1] = var("w");
  try {
    // create is allowed again after a release, but raises while an array is still held. The tree
    // in slot 1 stays with v until the release below.
    v.create(3);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: NEW treeVECTOR ALREADY ALLOCATED\n");
  }
  v.release(true);
  // A second release finds nothing left and must do no harm.
  v.release(true);
  treeVECTOR2 m;
  m.create(1);
  EXPECT_THROW(m.create(1), RTException);
  treeVECTOR3 c;
  c.create(1);
  EXPECT_THROW(c.create(1), RTException);
}

TEST(TreeVectorTest, ShorterLengthFreesTheTreesBeyond) {
  treeVECTOR v;
  for (int i = 1; i <= 4; ++i) v.push(num(i));
  v.resize(2);
  EXPECT_EQ(v.length, 2);
  // Reading past the length gives null. Growing back to 3 must also show an empty slot, not the
  // pointer of the tree that was freed.
  EXPECT_EQ(v[3], nullptr);
  v.resize(3);
  EXPECT_EQ(v[3], nullptr);
  v.set(3, num(7));
  v.set(9, nullptr);  // beyond the length: ignored
  EXPECT_EQ(v[3]->val, 7);
}

TEST(TreeVectorTest, CopiesAreDeepAndKeepTheirReferences) {
  PVector table;
  treeVECTOR v;
  Tree* t = add(mul(var("x"), var("y")), mul(var("x"), var("y")));
  // replace_common folds the repeated x*y into one definition and a reference to it; link_common
  // then enters it in the table, which gives the number shown as def#1 and ref#1.
  Tree::replace_common(t, t);
  Tree::link_common(t, table);
  v.push(t);
  v.push(nullptr);
  treeVECTOR w;
  w.copy(v);
  EXPECT_EQ(w.length, 2);
  EXPECT_NE(w[1], v[1]);
  // The copied reference points at the copy's own definition, not at the one in v. That is why w
  // still prints correctly after v and its trees are released.
  EXPECT_EQ(w[1]->right->left, w[1]->left);
  v.release(true);
  EXPECT_EQ(infix(w[1]), "(def#1(x*y))+(ref#1)");

  treeVECTOR2 m, n;
  m.create(2);
  m[2].push(var("u"));
  n.copy(m);
  EXPECT_EQ(infix(n[2][1]), "u");
  treeVECTOR3 c;
  c.resize(2);
  // take moves the rows instead of copying them, which leaves n empty. The row that was not
  // filled, C[1], prints with length 0.
  c[2].take(n);
  EXPECT_EQ(n.length, 0);
  EXPECT_EQ(captured([&](FILE* f) { c.print(f, "C"); }),
            "C[1] : 0\nC[1](0)\nC[2] : 2\nC[2](2)\nC[2][1](0)\nC[2][2](1)\n"
            "C[2][2][1]\n|        u\n----------------------------------------\n");
  table.release();
}

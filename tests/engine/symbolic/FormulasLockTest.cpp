// Parameter locking: constant arrays given element by element, gaps and non-constant
// elements, a constant array expression, regional scalars, locking once, matrices, and first
// uses from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <memory>
#include <vector>

#include "support/FnThread.h"
#include "support/Raised.h"
#include "support/SymbolicFixture.h"

using namespace treeop;
using namespace tb;

namespace {

// Exercises the reduction of parameter definitions to stored values: a test builds a parameter,
// calls a lock routine of the fixture's formulas, then reads the trees back from the same record.
// Arrays and matrices keep their elements in that record, while a regional scalar is read back
// through the parameter table by region. The constant flag is set by hand, so a test can also mark
// an array constant when it is not.
struct Lock : ::testing::Test {
  SymbolicFixture f;
  // An ARRAY parameter given element by element.
  ParamDef& individual(const char* n, std::vector<Tree*> elements, bool constant) {
    const int p = f.define(n, nullptr, ArrayNameId);
    ParamDef& e = *f.formulas.params.entry(p);
    e.individual = 1;
    e.constant_elements = constant ? 1 : 0;
    e.number = p;
    e.elements.create(static_cast<int>(elements.size()));
    // The C++ vector counts from 0 and the element list from 1, hence the shift. A null tree is
    // stored as it is and forms a gap.
    for (size_t i = 0; i < elements.size(); ++i) e.elements.set(static_cast<int>(i) + 1, elements[i]);
    return e;
  }
};

TEST_F(Lock, ConstantElementsBecomeValues) {
  const int c = f.define("c", num(3));
  // The second element refers to another parameter, so its definition must be looked up: 1+1 gives
  // 2, c gives 3 and 2*2.5 gives 5.
  ParamDef& a = individual("A", {add(num(1), num(1)), f.ref(c), mul(num(2), num(2.5))}, true);
  f.formulas.lock_array_param(a);
  ASSERT_EQ(a.elements.length, 3);
  const double values[] = {2, 3, 5};
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(a.elements[k]->op, realval) << k;
    EXPECT_EQ(a.elements[k]->val, values[k - 1]);
  }
  EXPECT_EQ(a.locked, 1);
  // A second call does nothing.
  const Tree* first = a.elements[1];
  f.formulas.lock_array_param(a);
  EXPECT_EQ(a.elements[1], first);
}

TEST_F(Lock, GapsAndVariablesAreRefused) {
  ParamDef& gap = individual("G", {num(1), nullptr, num(3)}, false);
  EXPECT_EQ(raised([&] { f.formulas.lock_array_param(gap); }),
            "category 100: Array G Element 2 Has No Definition.");
  // The flag claims constant elements although u is a variable, so the refusal has to come from
  // evaluating the tree.
  ParamDef& v = individual("V", {num(1), var("u")}, true);
  EXPECT_EQ(raised([&] { f.formulas.lock_array_param(v); }),
            "Error: expression is not constant\n");
}

TEST_F(Lock, ConstantArrayExpressionIsEvaluated) {
  ParamDef& b = individual("B", {num(1), num(2), num(3)}, false);
  f.formulas.lock_array_param(b);
  const int p = f.define("A2", nullptr, ArrayNameId);
  ParamDef& a = *f.formulas.params.entry(p);
  a.number = p;
  IDRecord& symbol = *a.symbol;
  // A2 has no elements of its own. Its length of 3 and its values 2, 4 and 6 must come from
  // doubling B.
  symbol.tree = mul(num(2), Tree::make(arrayref, b.number, name("B")));
  f.formulas.lock_array_param(a);
  ASSERT_EQ(a.elements.length, 3);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(a.elements[k]->op, realval);
    EXPECT_EQ(a.elements[k]->val, 2.0 * k);
  }
}

TEST_F(Lock, RegionalScalarGetsOneDefinitionPerRegion) {
  f.problem.region_count = 2;
  const int k = f.define("k", add(num(1), num(0)));
  // Only region 2 gets its own definition; entries 0 and 1 must both hold the default 1+0, folded
  // to 1.
  f.formulas.params.define(k, 2, 0, mul(num(5), coord(1)));
  f.formulas.params.entry(k)->regional = 1;
  f.formulas.lock_params();
  const Parameter& t = f.formulas.params;
  EXPECT_EQ(infix(t.compartment_definition(k, 0)), infix(Owned(num(1)).t));
  EXPECT_EQ(infix(t.compartment_definition(k, 1)), infix(Owned(num(1)).t));
  EXPECT_EQ(infix(t.compartment_definition(k, 2)), infix(Owned(mul(num(5), coord(1))).t));
}

TEST_F(Lock, MatrixElementsAndTheMissingOne) {
  const int p = f.define("M", nullptr, MatrixNameId);
  ParamDef& m = *f.formulas.params.entry(p);
  m.number = p;
  m.individual = 1;
  m.constant_elements = 1;
  m.matrix.create(1);
  m.matrix[1].create(2);
  m.matrix[1].set(1, add(num(2), num(2)));
  EXPECT_EQ(raised([&] { f.formulas.lock_matrix_param(m); }),
            "category 100: Matrix M Element [1,2] Has No Definition.");
  // Filling the gap after the refusal shows that a failed lock leaves the matrix open to another
  // attempt.
  m.matrix[1].set(2, num(7));
  f.formulas.lock_matrix_param(m);
  EXPECT_EQ(m.matrix[1][1]->val, 4);
  EXPECT_EQ(m.matrix[1][2]->val, 7);
}

TEST_F(Lock, FirstUsesFromEightThreadsAreSerialised) {
  std::vector<Tree*> elements;
  for (int k = 1; k <= 50; ++k) elements.push_back(mul(num(k), add(num(1), num(1))));
  ParamDef& a = individual("A", elements, true);
  const ThreadIndex before = f.formulas.thread;
  std::vector<std::unique_ptr<FnThread>> threads;
  for (int i = 0; i < 8; ++i)
    threads.push_back(std::make_unique<FnThread>([&] { f.formulas.lock_array_param(a); }));
  // All threads start before the first wait, so their calls can overlap on the one array.
  for (auto& t : threads) t->start();
  for (auto& t : threads) t->wait();
  EXPECT_EQ(f.formulas.thread, before);
  for (int k = 1; k <= 50; ++k) {
    ASSERT_EQ(a.elements[k]->op, realval);
    EXPECT_EQ(a.elements[k]->val, 2.0 * k);
  }
}

}  // namespace

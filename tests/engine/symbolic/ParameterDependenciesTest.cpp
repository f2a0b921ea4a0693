// Dependencies of parameter definitions: order, cycles, self-references, regional flags and
// the dependencies of tables.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "problem/Table.h"
#include "support/LogCapture.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Parameter.h"

using namespace treeop;
using namespace tb;

TEST(ParameterDependenciesTest, OrderPutsDefinitionsAfterWhatTheyUse) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int a = f.define("a", nullptr);
  const int b = f.define("b", num(2));
  const int c = f.define("c", nullptr);
  t.define(a, 0, 0, add(f.ref(b), num(1)));
  t.define(c, 0, 0, mul(f.ref(a), f.ref(b)));
  EXPECT_EQ(t.param_dependencies(), 0);
  EXPECT_EQ(t.entry(a)->dependencies.length, 1);
  EXPECT_EQ(t.entry(a)->dependencies.data[1], b);
  EXPECT_EQ(t.entry(c)->dependencies.length, 2);
  std::vector<int> order(t.order.data + 1, t.order.data + 1 + t.order.length);
  EXPECT_EQ(order, (std::vector<int>{b, a, c}));
}

TEST(ParameterDependenciesTest, CycleIsReportedWithItsChain) {
  LogCapture log(true);
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int a = f.define("a", nullptr);
  const int b = f.define("b", nullptr);
  const int c = f.define("c", nullptr);
  t.define(a, 0, 0, f.ref(b));
  t.define(b, 0, 0, f.ref(c));
  t.define(c, 0, 0, f.ref(a));
  try {
    t.param_dependencies();
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: Recursive definition of a\n->a\n\n");
  }
  EXPECT_NE(log.text().find("Recursive definition of a\n->a\n\n"), std::string::npos);
}

TEST(ParameterDependenciesTest, ArraySelfReferences) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  // A = array(1, A[1] + 1): element 2 uses element 1, no self-reference.
  const int A = f.define("A", nullptr, ArrayNameId);
  auto element = [&](int k) {
    Tree* ix = Tree::make(arrayix, A);
    ix->left = num(k);
    return ix;
  };
  t.entry(A)->elements.push(num(1));
  t.entry(A)->elements.push(add(element(1), num(1)));
  EXPECT_EQ(t.param_dependencies(), 0);
  // A[1] = A[1] is one.
  t.entry(A)->elements.set(1, element(1));
  EXPECT_EQ(t.param_dependencies(), A);
}

TEST(ParameterDependenciesTest, RegionalFlagsTravelAlongDependencies) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int k = f.define("k", num(1));
  t.define(k, 2, 0, num(3));
  const int m = f.define("m", mul(num(2), f.ref(k)));
  const int n = f.define("n", num(4));
  t.param_dependencies();
  EXPECT_EQ(t.entry(m)->regional, 1);
  EXPECT_EQ(t.entry(n)->regional, 0);
  // A self-reference in a region's definition is packed with its region.
  t.define(n, 3, 0, add(f.ref(n), num(1)));
  EXPECT_EQ(t.param_dependencies(), 3 * 65536 + n);
}

TEST(ParameterDependenciesTest, TablesAddTheirLastParameter) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int p1 = f.define("p1", num(1));
  const int p2 = f.define("p2", num(2));
  const int p3 = f.define("p3", f.ref(p2));
  auto* table = new Table;
  table->args[0] = static_cast<int16_t>(100 + p1);
  table->args[2] = static_cast<int16_t>(100 + p3);
  const int tab = t.add_table(table);
  t.param_dependencies();
  NVector set;
  Owned leaf(Tree::make(tableval, tab));
  t.mark_dependencies(leaf.t, set);
  std::vector<int> got(set.data + 1, set.data + 1 + set.length);
  EXPECT_EQ(got, (std::vector<int>{p2, p3}));
  set.release();
}

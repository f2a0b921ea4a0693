// Dependencies of parameter definitions: order, cycles, self-references, regional flags and
// the dependencies of tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "problem/Table.h"
#include "support/DependencyReference.h"
#include "support/LogCapture.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Parameter.h"

using namespace treeop;
using namespace tb;

namespace {

// A table whose parameter p (named "p1", "p2", ...) is defined by the sum of references to
// its direct set (1 when empty; members beyond the table are bare references), with a
// region 2 definition for the regional ones.
struct GraphTable {
  GraphTable(const std::vector<std::vector<int>>& sets, const std::vector<int>& regional) {
    Parameter& t = f.formulas.params;
    const int n = static_cast<int>(sets.size()) - 1;
    for (int p = 1; p <= n; ++p) f.define(("p" + std::to_string(p)).c_str(), nullptr);
    for (int p = 1; p <= n; ++p) {
      Tree* sum = nullptr;
      for (int q : sets[p]) {
        Tree* r = q <= n ? f.ref(q) : Tree::make(param, q);
        sum = sum ? add(sum, r) : r;
      }
      t.define(p, 0, 0, sum ? sum : num(1));
    }
    for (int p : regional) t.define(p, 2, 0, num(3));
  }
  std::vector<int> closure(int p) {
    NVector set;
    f.formulas.params.closed_dependencies(p, set);
    return std::vector<int>(set.begin(), set.end());
  }
  SymbolicFixture f;
};

}  // namespace

TEST(ParameterDependenciesTest, OrderPutsDefinitionsAfterWhatTheyUse) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int a = f.define("a", nullptr);
  const int b = f.define("b", num(2));
  const int c = f.define("c", nullptr);
  t.define(a, 0, 0, add(f.ref(b), num(1)));
  t.define(c, 0, 0, mul(f.ref(a), f.ref(b)));
  EXPECT_EQ(t.param_dependencies(), 0);
  NVector of_a, of_c;
  t.closed_dependencies(a, of_a);
  t.closed_dependencies(c, of_c);
  EXPECT_EQ(of_a.length, 1);
  EXPECT_EQ(of_a.data[1], b);
  EXPECT_EQ(of_c.length, 2);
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
  Table* table = &t.tables.add("t.tbl");
  table->args[0] = static_cast<int16_t>(100 + p1);
  table->args[2] = static_cast<int16_t>(100 + p3);
  const int tab = table->number;
  t.param_dependencies();
  NVector set;
  Owned leaf(Tree::make(tableval, tab));
  t.mark_dependencies(leaf.t, set);
  std::vector<int> got(set.data + 1, set.data + 1 + set.length);
  EXPECT_EQ(got, (std::vector<int>{p2, p3}));
  set.release();
}

TEST(ParameterDependenciesTest, ChainsDiamondsAndLoopsFollowThePlainRules) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> sets;  // [p]: the direct set of p
    std::vector<int> regional;           // parameters with a region definition
  };
  const Case cases[] = {
      {"chain", {{}, {}, {1}, {2}, {3}, {4}, {5}}, {3}},
      {"chain declared backward", {{}, {2}, {3}, {4}, {5}, {6}, {}}, {6}},
      {"diamond", {{}, {}, {1}, {1}, {2, 3}, {4}}, {2}},
      {"two diamonds, later numbers first", {{}, {2, 3}, {4}, {4}, {5, 6}, {}, {}}, {5}},
      {"a reference beyond the table", {{}, {}, {1, 9}, {2}}, {}},
      {"crossed", {{}, {6, 8}, {3}, {8}, {1, 5}, {}, {}, {}, {}}, {8}},
      {"loop of three", {{}, {2}, {3}, {1}}, {}},
      {"loop below a chain", {{}, {}, {1, 5}, {2}, {3}, {4}, {5}}, {1}},
      {"loop numbered high", {{}, {}, {1}, {1}, {5}, {4}}, {2}},
      {"loop reached from a regional member below it", {{}, {}, {}, {1, 4}, {3}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log(true);
    GraphTable g(c.sets, c.regional);
    Parameter& t = g.f.formulas.params;
    const DependencyReference ref(c.sets);
    const int n = ref.n;
    auto regional_before = [&](int p) {
      return std::find(c.regional.begin(), c.regional.end(), p) != c.regional.end();
    };
    // A parameter is regional when it or a member of its closure has a region definition.
    auto expected_regional = [&](int p) {
      bool r = regional_before(p);
      for (int q : ref.closure[p]) r = r || (q <= n && regional_before(q));
      return r;
    };
    if (!ref.looped) {
      EXPECT_EQ(t.param_dependencies(), 0);
      std::vector<int> order(t.order.begin(), t.order.end());
      EXPECT_EQ(order, ref.order());
    } else {
      std::string expected = "Recursive definition of p" + std::to_string(ref.looped) + "\n";
      for (int q : ref.chain()) expected += "->p" + std::to_string(q) + "\n";
      try {
        t.param_dependencies();
        ADD_FAILURE() << "no loop reported";
      } catch (const RTException& e) {
        EXPECT_EQ(std::string(e.message()), "Error: " + expected + "\n");
      }
      EXPECT_NE(log.text().find(expected + "\n"), std::string::npos);
    }
    for (int p = 1; p <= n; ++p) {
      SCOPED_TRACE("parameter " + std::to_string(p));
      EXPECT_EQ(g.closure(p), std::vector<int>(ref.closure[p].begin(), ref.closure[p].end()));
      // Flags are carried up to the reported loop's parameter (its own from members below it).
      if (!ref.looped || p < ref.looped) {
        EXPECT_EQ(t.entry(p)->regional != 0, expected_regional(p));
      } else if (p == ref.looped) {
        bool r = regional_before(p);
        for (int q : ref.chain()) r = r || (q < p && expected_regional(q));
        EXPECT_EQ(t.entry(p)->regional != 0, r);
      }
      // A reference adds the parameter and its closure.
      NVector marked;
      Owned leaf(g.f.ref(p));
      t.mark_dependencies(leaf.t, marked);
      std::set<int> expected(ref.closure[p]);
      expected.insert(p);
      EXPECT_EQ(std::vector<int>(marked.begin(), marked.end()), std::vector<int>(expected.begin(), expected.end()));
    }
  }
}

TEST(ParameterDependenciesTest, MarkedReferencesJoinTheSetInOrder) {
  GraphTable g({{}, {}, {1}, {}, {3}, {2}}, {});
  Parameter& t = g.f.formulas.params;
  t.param_dependencies();
  NVector set;
  set.insert_sorted(3);
  set.insert_sorted(9);
  // p5 + p4 reaches 5, 2, 1 and 4, 3.
  Owned tree(add(g.f.ref(5), g.f.ref(4)));
  t.mark_dependencies(tree.t, set);
  EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{1, 2, 3, 4, 5, 9}));
}

// The parameter table: definitions by place, lookups, and the listing of an entry.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Parameter.h"

using namespace treeop;
using namespace tb;

TEST(ParameterTest, DefinitionsByPlace) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int k = f.define("k", num(1));
  const int g = f.define("g", num(7));
  EXPECT_FALSE(t.define(k, 2, 0, num(2)));
  EXPECT_FALSE(t.define(k, 0, 1, num(3)));
  EXPECT_FALSE(t.define(k, 2, 1, num(4)));
  EXPECT_TRUE(t.define(k, 2, 0, num(5)));  // replaces the region-2 tree
  EXPECT_EQ(t.entry(k)->regional, 1);
  EXPECT_EQ(t.entry(k)->layered, 1);
  struct Case {
    int region, layer;
    double value;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 5}, {1, 1, 3}, {2, 1, 4}, {3, 2, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(t.get_definition(k, c.region, c.layer)->val, c.value) << c.region << c.layer;
  EXPECT_EQ(t.get_definition(g, 2, 1)->val, 7);
  EXPECT_EQ(t.is_global_only(g), 1);
  EXPECT_EQ(t.is_global_only(k), 0);
  EXPECT_EQ(t.is_global_only(9), 0);

  EXPECT_EQ(t.compartment_definition(k, 2)->val, 5);  // nothing locked: the region's tree
  t.store_locked(k, 0, num(10));
  t.store_locked(k, 1, num(11));
  EXPECT_EQ(t.compartment_definition(k, 1)->val, 11);
  EXPECT_EQ(t.compartment_definition(k, 0)->val, 10);
  EXPECT_EQ(t.compartment_definition(k, 2)->val, 5);
  EXPECT_EQ(t.name_width, 1);
  for (int bad : {0, 3}) {
    try {
      t.compartment_definition(bad, 0);
      FAIL();
    } catch (const RTException& e) {
      EXPECT_EQ(std::string(e.message()), "Error: UNDEFINED PARAM\n");
    }
  }
  EXPECT_THROW(t.define(3, 0, 0, nullptr), RTException);
}

TEST(ParameterTest, EntryListing) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int a = f.define("alpha", add(var("u"), num(1)));
  t.entry(a)->valclass = Tree::Scalar;
  t.define(a, 2, 0, num(3));
  t.store_locked(a, 0, add(mul(var("x"), var("y")), mul(var("x"), var("y"))));
  const std::string text = captured([&](FILE* file) { t.print_entry(t.entry(a), file, 5, false); });
  EXPECT_EQ(text, "    1  alpha       Scalar  (GLOBAL)               : u+ 1\n" +
                      std::string(49, ' ') + " => (def#1(x*y))+(ref#1)\n" +
                      std::string(25, ' ') + "(REGION   2)           :  3\n");
  int counter = 9;
  EXPECT_EQ(captured([&](FILE* file) {
              t.list_names(file, a, 4, counter);
              t.list_names(file, a, 4, counter);
            }),
            "        alpha\n            alpha");
  EXPECT_EQ(counter, 1);
}

TEST(ParameterTest, Summary) {
  SymbolicFixture f;
  Parameter& t = f.formulas.params;
  const int b = f.define("b", num(2));
  const int a = f.define("a", add(f.ref(b), num(1)));
  t.entry(a)->valclass = t.entry(b)->valclass = Tree::Scalar;
  t.param_dependencies();
  const std::string text = captured([&](FILE* file) { t.summarize(file, true); });
  EXPECT_EQ(text,
            "\n==========================\n SUMMARIZE PARAMETERS\n==========================\n"
            " Param     name     Type       Domain               Definition\n" +
                std::string(79, '-') +
                "\n    1  b       Scalar  (GLOBAL)               :  2\n"
                "    2  a       Scalar  (GLOBAL)               : b+ 1\n" +
                std::string(45, ' ') + " DEPENDS ON:   b\n\n\n");
}

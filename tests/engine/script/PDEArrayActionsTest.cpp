// Literal ARRAY and MATRIX definitions through whole scripts: the parameter entry's elements,
// CONST evaluation, declared sizes, LINE LIST paths through them, and the exact messages of
// lists that do not fit their declaration.
#include "script/PDEArrayActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/DomainRecords.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

std::string script(const std::string& definitions, const std::string& boundaries =
                                                        "REGION 1 START(0,0) LINE TO (1,0) TO CLOSE") {
  return "VARIABLES u\nDEFINITIONS\n" + definitions + "\nBOUNDARIES\n" + boundaries + "\nEND";
}

const ParamDef& entry(ScriptRun& s, const char* name) {
  return *s.problem.formulas->params.entry(s.record(name)->index);
}

// The joint positions of the domain, in order.
std::vector<std::pair<double, double>> joints(ScriptRun& s) {
  std::vector<std::pair<double, double>> out;
  const Domain& d = *s.problem.domain;
  for (int k = 1; k <= d.joints->count; ++k)
    out.emplace_back((*d.joints)[k].position.x, (*d.joints)[k].position.y);
  return out;
}

TEST(PDEArrayActions, LiteralArraysAndMatricesHoldTheirElements) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("k = 2\na = ARRAY(1, k, 3*k)\nc = CONST ARRAY[4](1, 2*3, 1 BY 1 TO 1.5)\n"
                         "m = MATRIX((1, 2, 3), (4, 5, k))")),
            "");
  ASSERT_NE(s.record("A"), nullptr);
  EXPECT_EQ(s.record("A")->kind, ArrayNameId);
  const ParamDef& a = entry(s, "A");
  ASSERT_EQ(a.elements.length, 3);
  EXPECT_EQ(infix(a.elements[1]), " 1");
  EXPECT_EQ(infix(a.elements[3]), " 3*K");
  // CONST evaluates every element when it is read.
  const ParamDef& c = entry(s, "C");
  ASSERT_EQ(c.elements.length, 4);
  EXPECT_EQ(infix(c.elements[2]), " 6");
  EXPECT_EQ(infix(c.elements[4]), " 1.50000");
  EXPECT_EQ(s.record("M")->kind, MatrixNameId);
  EXPECT_EQ(s.record("M")->size, 2);
  const ParamDef& m = entry(s, "M");
  ASSERT_EQ(m.matrix.length, 2);
  ASSERT_EQ(m.matrix[2].length, 3);
  EXPECT_EQ(infix(m.matrix[2][1]), " 4");
  EXPECT_EQ(infix(m.matrix[2][3]), "K");
}

TEST(PDEArrayActions, ListPathsGoThroughArraysAndMatrices) {
  ScriptRun arrays;
  ASSERT_EQ(arrays.run(script("xs = ARRAY(1, 1, 0)\nys = ARRAY(0, 2, 2)",
                              "REGION 1 START(0,0) LINE LIST(xs, ys) TO CLOSE")),
            "");
  EXPECT_EQ(joints(arrays),
            (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 2}, {0, 2}}));
  EXPECT_EQ(arrays.problem.domain->edges->count, 4);
  ScriptRun matrix;
  ASSERT_EQ(matrix.run(script("w = 3\np = MATRIX((w, w, 0), (0, 1, 1))",
                              "REGION 1 START(0,0) LINE LIST(p) TO CLOSE")),
            "");
  EXPECT_EQ(joints(matrix),
            (std::vector<std::pair<double, double>>{{0, 0}, {3, 0}, {3, 1}, {0, 1}}));
}

TEST(PDEArrayActions, MisfitListsGiveTheirMessage) {
  const struct {
    const char* definitions;
    const char* message;
  } cases[] = {
      {"a = ARRAY[3](1, 2)", "Line 3 Col 14: Incompatible ARRAY Length (3 : 2)"},
      {"m = MATRIX((1,2),(3))", "Line 3 Col 12: Incompatible Row Length (2 : 1)"},
      {"m = MATRIX[3,2]((1,2),(3,4))", "Line 3 Col 17: Incompatible Column Length (3 : 2)"},
      {"m = MATRIX[2,3]((1,2),(3,4))", "Line 3 Col 17: Incompatible Row Length (3 : 2)"},
      {"a = CONST ARRAY(1, x)", "Line 3 Col 17: A Constant value is required"},
      {"a = ARRAY[0]", "Line 3 Col 11: An ARRAY or MATRIX size must lie between 1 and 100000"},
      {"k = 1 k = ARRAY(1)", "Line 3 Col 7: Name has already been defined"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    s.run(script(c.definitions));
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.definitions;
  }
}

}  // namespace

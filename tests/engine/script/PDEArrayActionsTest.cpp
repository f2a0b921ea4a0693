// Literal ARRAY and MATRIX definitions through whole scripts: the parameter entry's elements,
// CONST evaluation, declared sizes, LINE LIST paths through them, and the exact messages of
// lists that do not fit their declaration.
#include "script/PDEArrayActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/DomainRecords.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

std::string script(const std::string& definitions, const std::string& boundaries =
                                                        "REGION 1 START(0,0) LINE TO (1,0) TO CLOSE") {
  return "VARIABLES u\nDEFINITIONS\n" + definitions + "\nBOUNDARIES\n" + boundaries + "\nEND";
}

// The name must already be defined and be given in upper case, as the record lookups here do even
// though the scripts use lower case. The lookup gives null for an unknown name, and this helper
// dereferences it unchecked. The result refers to the run's own parameter entry, so s must outlive
// it.
const ParamDef& entry(ScriptRun& s, const char* name) {
  return *s.problem.formulas->params.entry(s.record(name)->index);
}

// The joint positions of the domain, in order.
std::vector<std::pair<double, double>> joints(ScriptRun& s) {
  std::vector<std::pair<double, double>> out;
  const Domain& d = *s.problem.domain;
  // Joints are numbered from 1 to count inclusive, like the element and matrix lists below.
  for (int k = 1; k <= d.joints->count; ++k)
    out.emplace_back((*d.joints)[k].position.x, (*d.joints)[k].position.y);
  return out;
}

TEST(PDEArrayActions, LiteralArraysAndMatricesHoldTheirElements) {
  ScriptRun s;
  // The three definitions differ in when they are evaluated. In c the range 1 BY 1 TO 1.5 gives
  // two elements, 1 and the end value 1.5, because the next full step, 2, would overshoot. With 1
  // and 2*3 before it, that makes the declared four.
  ASSERT_EQ(s.run(script("k = 2\na = ARRAY(1, k, 3*k)\nc = CONST ARRAY[4](1, 2*3, 1 BY 1 TO 1.5)\n"
                         "m = MATRIX((1, 2, 3), (4, 5, k))")),
            "");
  ASSERT_NE(s.record("A"), nullptr);
  EXPECT_EQ(s.record("A")->kind, ArrayNameId);
  const ParamDef& a = entry(s, "A");
  ASSERT_EQ(a.elements.length, 3);
  EXPECT_EQ(infix(a.elements[1]), " 1");
  // Without CONST the element keeps its formula: k stays a name although its value 2 is known. The
  // infix text puts a blank before a leading number but not before a name, hence " 3*K" here and
  // "K" below.
  EXPECT_EQ(infix(a.elements[3]), " 3*K");
  // CONST evaluates every element when it is read.
  const ParamDef& c = entry(s, "C");
  ASSERT_EQ(c.elements.length, 4);
  EXPECT_EQ(infix(c.elements[2]), " 6");
  EXPECT_EQ(infix(c.elements[4]), " 1.50000");
  EXPECT_EQ(s.record("M")->kind, MatrixNameId);
  // For a matrix, size counts the rows: 2 for this 2 by 3 matrix.
  EXPECT_EQ(s.record("M")->size, 2);
  const ParamDef& m = entry(s, "M");
  ASSERT_EQ(m.matrix.length, 2);
  ASSERT_EQ(m.matrix[2].length, 3);
  EXPECT_EQ(infix(m.matrix[2][1]), " 4");
  EXPECT_EQ(infix(m.matrix[2][3]), "K");
}

TEST(PDEArrayActions, ListPathsGoThroughArraysAndMatrices) {
  ScriptRun arrays;
  // The two arrays are read in step as x and y: (1,0), (1,2), (0,2). The START point is not part
  // of the lists, so the path has four joints.
  ASSERT_EQ(arrays.run(script("xs = ARRAY(1, 1, 0)\nys = ARRAY(0, 2, 2)",
                              "REGION 1 START(0,0) LINE LIST(xs, ys) TO CLOSE")),
            "");
  EXPECT_EQ(joints(arrays),
            (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 2}, {0, 2}}));
  // Three edges come from the list and the fourth from TO CLOSE.
  EXPECT_EQ(arrays.problem.domain->edges->count, 4);
  ScriptRun matrix;
  // A single matrix serves as the path as well: its first row holds the x values and its second
  // the y values. The w entries must come out as 3 in the joints.
  ASSERT_EQ(matrix.run(script("w = 3\np = MATRIX((w, w, 0), (0, 1, 1))",
                              "REGION 1 START(0,0) LINE LIST(p) TO CLOSE")),
            "");
  EXPECT_EQ(joints(matrix),
            (std::vector<std::pair<double, double>>{{0, 0}, {3, 0}, {3, 1}, {0, 1}}));
}

TEST(PDEArrayActions, MisfitListsGiveTheirMessage) {
  const struct {
    const char* definitions;
    // In the length messages the first number is the expected length and the second the one found.
    // A declared [3,2] with two rows gives a column length of (3 : 2); without a declared size,
    // the first row sets the length for the rows after it.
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
    // A new run for each case keeps names and messages of one failing script out of the next.
    ScriptRun s;
    s.run(script(c.definitions));
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.definitions;
  }
}

// The values of an array's elements at (x, y).
std::vector<double> values(ScriptRun& s, const char* name, double x = 0, double y = 0) {
  ScriptEvaluator e(s.problem);
  std::vector<double> out;
  const ParamDef& a = entry(s, name);
  // Meant for arrays whose slots are all filled, since a slot that was declared but never defined
  // holds a null tree.
  for (int k = 1; k <= a.elements.length; ++k) out.push_back(e.at(a.elements[k], x, y));
  return out;
}

TEST(PDEArrayActions, ArraysByFormulaHoldOneElementPerRangeValue) {
  ScriptRun s;
  // FOR, VERSUS and VS all introduce a range here. Its values may be a stepped range, a list, a
  // named array in parentheses, or, with no parentheses, the array that has the range's own name,
  // as in d.
  ASSERT_EQ(s.run(script("k = 2\n"
                         "a = ARRAY FOR x(0 BY 0.5 TO 1) : x^2\n"
                         "b = ARRAY VERSUS t(1, 2, 3) : k*t + y\n"
                         "xs = ARRAY(1, 2, 4)\n"
                         "c = ARRAY VS r(xs) : r^2\n"
                         "d = ARRAY FOR xs : 2*xs")),
            "");
  // Constant elements are numbers, and an array of them is CONST.
  const ParamDef& a = entry(s, "A");
  ASSERT_EQ(a.elements.length, 3);
  // Here x names the range and not the coordinate, so x^2 becomes a plain number for each of 0,
  // 0.5 and 1.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(a.elements[k]->op, treeop::realval) << k;
  EXPECT_EQ(values(s, "A"), (std::vector<double>{0, 0.25, 1}));
  EXPECT_TRUE(a.constant_elements);
  EXPECT_EQ(s.record("A")->size, 3);
  // An element that depends on the point stays a formula: k*t + y with t replaced.
  const ParamDef& b = entry(s, "B");
  EXPECT_FALSE(b.constant_elements);
  // At y = 1 with k = 2 the elements are 2*1 + 1 = 3, 2*2 + 1 = 5 and 2*3 + 1 = 7.
  EXPECT_EQ(values(s, "B", 0, 1), (std::vector<double>{3, 5, 7}));
  // Ranges from a named array, and from the array of the range's own name.
  EXPECT_EQ(values(s, "C"), (std::vector<double>{1, 4, 16}));
  EXPECT_EQ(values(s, "D"), (std::vector<double>{2, 4, 8}));
  // The range names belong to their formula only.
  EXPECT_EQ(s.record("T"), nullptr);
  EXPECT_EQ(s.record("R"), nullptr);
  // Using xs as a range name in d must leave the array xs itself defined.
  EXPECT_EQ(s.record("XS")->kind, ArrayNameId);
  // t names the range here: reading it is not a use of time.
  EXPECT_FALSE(s.problem.time_dependent);
}

TEST(PDEArrayActions, MatricesByFormulaHaveRowsAndColumnsOfTheirRanges) {
  ScriptRun s;
  // The first range gives the rows and the second the columns. The formula 10*i + j makes a swap
  // of the two visible: element [2][3] is 23, while swapped indices would give 32.
  ASSERT_EQ(s.run(script("m = MATRIX FOR i(1, 2) VERSUS j(1 BY 1 TO 3) : 10*i + j\n"
                         "c = CONST MATRIX FOR x(1, 2) FOR y(3) : x*y")),
            "");
  const ParamDef& m = entry(s, "M");
  ASSERT_EQ(m.matrix.length, 2);
  ASSERT_EQ(m.matrix[2].length, 3);
  EXPECT_EQ(s.record("M")->size, 2);
  ScriptEvaluator e(s.problem);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(e.at(m.matrix[i][j]), 10 * i + j) << i << "," << j;
  // x and y are the ranges here, not the coordinates.
  const ParamDef& c = entry(s, "C");
  ASSERT_EQ(c.matrix.length, 2);
  ASSERT_EQ(c.matrix[1].length, 1);
  EXPECT_EQ(c.matrix[2][1]->op, treeop::realval);
  // Row 2 has x = 2 and the single column has y = 3, so the stored number is 6.
  EXPECT_EQ(c.matrix[2][1]->val, 6);
}

TEST(PDEArrayActions, ElementDefinitionsFillTheirSlots) {
  ScriptRun s;
  // A size without a list declares empty slots, which later definitions fill by index, in any
  // order and with gaps.
  ASSERT_EQ(s.run(script("a = ARRAY[3]\na[1] = 5\na[3] = x\na[3] = 2*x\n"
                         "m = MATRIX[2, 2]\nm[2, 1] = 7\nc = CONST ARRAY[2]\nc[2] = 3*4")),
            "");
  const ParamDef& a = entry(s, "A");
  ASSERT_EQ(a.elements.length, 3);
  EXPECT_EQ(infix(a.elements[1]), " 5");
  // The slot that no definition filled stays null instead of becoming zero.
  EXPECT_EQ(a.elements[2], nullptr);
  EXPECT_EQ(infix(a.elements[3]), " 2*X");  // the later definition replaces the earlier
  const ParamDef& m = entry(s, "M");
  EXPECT_EQ(infix(m.matrix[2][1]), " 7");
  EXPECT_EQ(m.matrix[1][1], nullptr);
  // A CONST array evaluates its elements as they are defined.
  EXPECT_EQ(entry(s, "C").elements[2]->op, treeop::realval);
  EXPECT_EQ(entry(s, "C").elements[2]->val, 12);
}

TEST(PDEArrayActions, BadFormulasAndElementsGiveTheirMessage) {
  const struct {
    const char* definitions;
    // Indices run from 1 to the declared size, so both 0 and 5 fail for ARRAY[4]. The w case shows
    // that a range name ends with its formula, and the x*y case that a coordinate which is not a
    // range still breaks CONST.
    const char* message;
  } cases[] = {
      {"m = MATRIX FOR x(1, 2) VERSUS x(3) : x", "Line 3 Col 31: Duplicate Table Coordinate Name"},
      {"a = ARRAY FOR x(q) : x", "Line 3 Col 17: Name is not an ARRAY"},
      {"a = ARRAY FOR x(1, y) : x", "Line 3 Col 17: A Constant value is required"},
      {"c = CONST MATRIX FOR x(1) VERSUS i(1) : x*y",
       "Line 3 Col 41: A Constant value is required"},
      {"a = ARRAY FOR w(1, 2) : w\nb = w", "Line 4 Col 5: Undefined Name: W\n"},
      {"a = ARRAY[4]\na[5] = 1", "Line 4 Col 3: Invalid ARRAY Index"},
      {"a = ARRAY[4]\na[0] = 1", "Line 4 Col 3: Invalid ARRAY Index"},
      {"a = ARRAY[4]\na[x] = 1", "Line 4 Col 3: A Constant value is required"},
      {"m = MATRIX[2,2]\nm[0,1] = 1", "Line 4 Col 1: Invalid MATRIX Index"},
      {"m = MATRIX[2,2]\nm[1,3] = 1", "Line 4 Col 1: Invalid MATRIX Index"},
      {"k = 1\nk[1] = 1", "Line 4 Col 1: Invalid ARRAY Identifier"},
      {"q[1] = 1", "Line 3 Col 1: Invalid ARRAY Identifier"},
      {"m = MATRIX[2,2]\nm[1] = 1", "Line 4 Col 1: Invalid ARRAY Identifier"},
      {"a = ARRAY[2]\na[1,1] = 1", "Line 4 Col 1: Invalid MATRIX Identifier"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    s.run(script(c.definitions));
    // The whole message is compared, position included, so the trailing newline in the undefined
    // name case is part of the expected text.
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.definitions;
  }
}

}  // namespace

// VARIABLES, EQUATIONS and CONSTRAINTS through whole scripts: variable records with their
// qualifiers, the ARRAY, COMPLEX and VECTOR forms, equation groups of THEN and FINALLY,
// iteration blocks, equations of complex and vector variables, constraints, and the messages
// of broken sections.
#include "script/PDEVariableActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "support/ScriptRun.h"
#include "text/symtab.h"

namespace {

// Runs the whole script text in its constructor, so a test builds one and then reads the inherited
// message, problem and records. An empty message means the script parsed; a failed one leaves its
// text there instead of throwing, which lets the tests compare broken scripts as plain strings.
class Script : public ScriptRun {
public:
  explicit Script(const char* text) { run(text); }
  // Copies the names in declaration order, counting from 1 as the variable list does. They come
  // back in upper case however the script spelled them.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int v = 1; v <= problem.variables.count(); ++v)
      out.push_back(problem.variables[v].name.c_str());
    return out;
  }
};

TEST(PDEVariableActions, QualifiersApplyToTheirVariable) {
  Script s("VARIABLES u(0.01) v(THRESHOLD=0.5, ORDER=2, QUADRATIC) w(ERRWEIGHT=3)\n"
           "GLOBAL VARIABLES g\n"
           "EQUATIONS u: u = 0 v: v = 0 w: w = 0 g: g = 1 BOUNDARIES END");
  ASSERT_EQ(s.message, "");
  const VariableList& v = s.problem.variables;
  EXPECT_EQ(s.names(), (std::vector<std::string>{"U", "V", "W", "G"}));
  // A bare number in the parentheses is the threshold: u(0.01) fills the same field as v's
  // THRESHOLD=0.5. W gives none, so its flag stays 0.
  EXPECT_EQ(v[1].threshold_flag, 1);
  EXPECT_EQ(v[1].threshold, 0.01);
  EXPECT_EQ(v[2].threshold, 0.5);
  EXPECT_EQ(v[2].order_qualifier, 2);
  EXPECT_EQ(v[2].basis_order, 2);
  EXPECT_EQ(v[3].threshold_flag, 0);
  EXPECT_EQ(v[3].error_weight, 3.0);
  EXPECT_EQ(v[4].type, 2);
  // G sits fourth in the variable list but is tallied apart: 3 ordinary variables and 1 global
  // make the 4 names above.
  EXPECT_EQ(s.problem.variable_count, 3);
  EXPECT_EQ(s.problem.global_count, 1);
  EXPECT_EQ(s.problem.gvaractive.size(), 1u);
  EXPECT_EQ(s.record("G")->kind, GlobalId);
  EXPECT_EQ(s.problem.equations[4]->definition->left->op, treeop::globalvar);
  EXPECT_EQ(s.problem.equations[4]->kind, GlobalEquation);
}

TEST(PDEVariableActions, ArrayComplexAndVectorForms) {
  Script s("VARIABLES u(0.1) = ARRAY[3] c = COMPLEX(cr, ci) p = VECTOR(px, py)\n"
           "EQUATIONS u_1: u_1 = 0 u[2]: u_2 = 0 u_3: u_3 = 0\n"
           " c: c = 1 p: p = VECTOR(1, 2) BOUNDARIES END");
  ASSERT_EQ(s.message, "");
  // The compound names C and P have records but no entry here; only their parts are numbered. U
  // takes 1 to 3, C's parts 4 and 5, P's parts 6 and 7, and the checks below rely on those
  // numbers.
  EXPECT_EQ(s.names(),
            (std::vector<std::string>{"U_1", "U_2", "U_3", "CR", "CI", "PX", "PY"}));
  IDRecord* u = s.record("U");
  EXPECT_EQ(u->kind, VariableArrayId);
  EXPECT_EQ(u->size, 3);
  EXPECT_EQ(u->index, 1);
  EXPECT_EQ(s.record("U_2")->kind, VariableId);
  EXPECT_EQ(s.problem.variables[2].threshold, 0.1);  // copied from element 1
  EXPECT_EQ(s.record("C")->kind, ComplexVariableId);
  const VariableList& v = s.problem.variables;
  // The real part CR (4) points to its imaginary part CI (5), and both carry 4 as their base, so
  // either one leads back to the pair.
  EXPECT_EQ(v[4].imaginary_part, 5);
  EXPECT_EQ(v[5].complex_base, 4);
  EXPECT_EQ(v[4].complex_base, 4);
  EXPECT_EQ(s.record("P")->kind, VectorVariableId);
  EXPECT_EQ(v[6].component, 1);
  EXPECT_EQ(v[7].component, 2);
  // Equations: u[2] names U_2; c gives Real and Imag parts; p one per component.
  const EquationList& e = s.problem.equations;
  // Three equations for the elements of u, two for c and two for p. Here each equation's number
  // equals that of its variable, because the script writes them in declaration order.
  ASSERT_EQ(e.count, 7);
  EXPECT_EQ(e[2]->variable, 2);
  EXPECT_EQ(e[4]->variable, 4);
  EXPECT_EQ(e[4]->definition->op, treeop::realpart);
  EXPECT_EQ(e[5]->variable, 5);
  EXPECT_EQ(e[5]->definition->op, treeop::imagpart);
  EXPECT_EQ(e[6]->variable, 6);
  EXPECT_EQ(e[6]->definition->op, 167);
  EXPECT_EQ(e[7]->variable, 7);
  EXPECT_EQ(e[7]->definition->op, 168);
}

// Constraint left sides: integrals, and sums and differences ending in an integral.
TEST(PDEVariableActions, IntegralSumsAreConstrainable) {
  auto leaf = [](int op) { return Tree::make(op); };
  auto pair = [](int op, Tree* a, Tree* b) {
    Tree* t = Tree::make(op);
    t->left = a;
    t->right = b;
    return t;
  };
  Tree* one = pair(treeop::addop, leaf(treeop::areaint), leaf(treeop::bdryint));
  // Takes a copy because each tree owns its branches: one is freed separately at the end, and
  // sharing it would free the same nodes twice.
  Tree* two = pair(treeop::subop, Tree::copy_tree(one), leaf(treeop::volint));
  // An integral on the left is not enough. The right branch is the constant 1.0, which is also
  // refused on its own below.
  Tree* bad = pair(treeop::addop, leaf(treeop::surfint), Tree::make(1.0));
  EXPECT_TRUE(PDEParserData::is_integral_sum(one));
  EXPECT_TRUE(PDEParserData::is_integral_sum(two));
  EXPECT_FALSE(PDEParserData::is_integral_sum(bad));
  EXPECT_FALSE(PDEParserData::is_integral_sum(bad->right));
  for (Tree* t : {one, two, bad}) Free_Tree(&t);
}

// Constraints are equations of their own kind, counted from 1 and named Cx1, Cx2, ... among
// the unknowns beyond the variables.
TEST(PDEVariableActions, ConstraintsAreNamedFromTheirCounter) {
  Script s("VARIABLES u EQUATIONS u: u = 0 CONSTRAINTS INTEGRAL(u) = 1, "
           "INTEGRAL(u) + INTEGRAL(2*u) = 3 BOUNDARIES END");
  ASSERT_EQ(s.message, "");
  EXPECT_EQ(s.problem.constraint_count, 2);
  ASSERT_EQ(s.problem.unknown_names.size(), 2u);
  EXPECT_STREQ(s.problem.unknown_names[0].c_str(), "Cx1");
  EXPECT_STREQ(s.problem.unknown_names[1].c_str(), "Cx2");
  ASSERT_EQ(s.problem.constraints.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // The constraint list holds equation numbers, not equations. The list itself is indexed from
    // 0, while the numbers in it index equations from 1.
    const int e = s.problem.constraints[k];
    EXPECT_EQ(s.problem.equations[e]->kind, ConstraintEquation);
    const Tree* t = s.problem.equations[e]->definition;
    ASSERT_NE(t, nullptr);
    // The equation is stored as left side minus right side, so INTEGRAL(u) = 1 becomes a
    // subtraction with the real value 1 as its right branch; the second constraint has 3 there.
    EXPECT_EQ(t->op, treeop::subop);
    EXPECT_EQ(t->right->op, treeop::realval);
    EXPECT_EQ(t->right->val, k == 0 ? 1.0 : 3.0);
  }
}

// A variable array longer than 65535 keeps its length in its record and its references, and
// the variable declared after it keeps its own number.
TEST(PDEVariableActions, LongVariableArraysKeepTheirLength) {
  // 70000 does not fit in 16 bits and would wrap to 4464. U covers variables 1 to 70000, so V must
  // get 70001.
  Script s("VARIABLES u = ARRAY[70000] v DEFINITIONS w = u[70000] + v BOUNDARIES END");
  EXPECT_EQ(s.message, "");
  const IDRecord* u = s.record("U");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->kind, VariableArrayId);
  EXPECT_EQ(u->index, 1);
  EXPECT_EQ(u->size, 70000);
  EXPECT_EQ(s.record("V")->index, 70001);
  EXPECT_EQ(s.problem.variables.count(), 70001);
}

TEST(PDEVariableActions, GroupsOfThenFinallyAndIterations) {
  // Equations are numbered through the whole script: 1 and 2 in the first group, 3 and 4 in the
  // THEN iteration, 5 under FINALLY and 6 among the initial equations.
  Script s("VARIABLES u v\n"
           "EQUATIONS u: u = 0 v: v = 0\n"
           "THEN START_ITERATION u: u = 1 u: u = 2 END_ITERATION\n"
           "FINALLY v: v = 3\n"
           "INITIAL EQUATIONS u: u = 4\n"
           "BOUNDARIES END");
  ASSERT_EQ(s.message, "");
  const PDEData& p = s.problem;
  ASSERT_EQ(p.groups.count, 4);
  EXPECT_EQ(p.groups[1].kind, 1);
  EXPECT_EQ(p.groups[2].kind, 2);
  ASSERT_EQ(p.groups[2].DoEqs.length, 2);
  EXPECT_EQ(p.groups[2].DoEqs[1], 3);
  EXPECT_EQ(p.groups[2].DoEqs[2], 4);
  EXPECT_EQ(p.groups[3].kind, 4);
  EXPECT_EQ(p.groups[4].kind, 8);
  // The iteration group 2 stays in the ordinary sequence as well as in its own list, while the
  // initial group 4 is kept out of that sequence.
  EXPECT_EQ(p.equation_groups, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p.initial_groups, (std::vector<int>{4}));
  EXPECT_EQ(p.iteration_groups, (std::vector<int>{2}));
  EXPECT_EQ(p.groups[p.equations[6]->group].kind, 8);
}

TEST(PDEVariableActions, BrokenSectionsGiveTheirMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"VARIABLES u (FAST)", "Line 1 Col 14: Illegal Qualifier"},
      {"VARIABLES u (SPEED = 2)", "Line 1 Col 14: Illegal Qualifier"},
      {"VARIABLES u = ARRAY[0]", "Line 1 Col 21: A variable ARRAY may hold 1 to 100000 elements"},
      {"VARIABLES u_2 u = ARRAY[2]", "Line 1 Col 15: Name has already been defined"},
      {"VARIABLES u v = COMPLEX(u, w)", "Line 1 Col 25: Name has already been defined"},
      {"VARIABLES u = MOVE(q)", "Line 1 Col 20: Coordinate Name Required"},
      {"VARIABLES u EQUATIONS THEN", "Line 1 Col 23: Empty Equation List"},
      {"VARIABLES u EQUATIONS u: u = 0 FINALLY FINALLY", "Line 1 Col 40: Empty Equation List"},
      {"VARIABLES u EQUATIONS u[1]: u = 0", "Line 1 Col 23: Variable Array name required"},
      {"VARIABLES u = ARRAY[2] EQUATIONS u[3]: u_1 = 0",
       "Line 1 Col 34: Undefined Name: U_3\n"},
      {"VARIABLES u CONSTRAINTS u = 1", "Line 1 Col 25: Only Integrals may be constrained"},
  };
  for (const auto& c : cases) {
    Script s(c.text);
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.text;
  }
  // THEN is refused only for eigenvalue problems, so that message must not appear for this script.
  Script eigen("VARIABLES u EQUATIONS u: u = 0 THEN u: u = 1");
  EXPECT_NE(eigen.message, "category 100: Line 1 Col 32: 'THEN' equations are illegal\n"
                           "in eigenvalue problems");
}

}  // namespace

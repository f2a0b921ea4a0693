// Built-in and user-defined function calls from script text: the trees of the call forms,
// the argument-count checks and the exact messages at their positions.
#include "script/PDECallActions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"

namespace {

// The right side of u's equation, with definitions before the equations.
class Call : public ScriptRun {
public:
  explicit Call(const std::string& right, const char* definitions = "") {
    run(std::string("VARIABLES u v w\nDEFINITIONS ") + definitions + "\nEQUATIONS u: u = " +
        right + "\n v: v = 0 w: w = 0 BOUNDARIES END");
  }
  const Tree* tree() const {
    return problem.equations.count ? problem.equations[1]->definition->right : nullptr;
  }
};

TEST(PDECallActions, TreesOfCallForms) {
  const struct {
    const char* text;
    const char* infix;
  } cases[] = {
      {"SIN(v)", "Sin(V)"},
      {"MAX(u, v)", "Max(U,V)"},
      {"MAX(u, v, w)", "Max(U,Max(V,W))"},
      {"MAX(u, v, w, 2)", "Max(Max(U,V),Max(W, 2))"},
      {"SWAGE(u, v, w, 2)", "Swage(fatan(U/ 2),V,W)"},
      {"RAMP(u, v, w, 2)", "Ramp(framp(U/ 2),V,W)"},
      {"EXPINT(v)", "EI(V)"},
      {"EXPINT(1+1, v)", "Eint(V)"},
      {"BESSJ(0, v)", "BesJ(V)"},
      {"FLOOR(v, 1, 2)", "Floor(V, 1, 2)"},
      {"DIV(v, w)", "DIV(vector(V,W, 0))"},
      {"GAMMAF(v, 2)", "Gamma(V, 2)"},
  };
  for (const auto& c : cases) {
    Call call(c.text);
    SCOPED_TRACE(c.text);
    ASSERT_EQ(call.message, "");
    EXPECT_EQ(infix(call.tree()), c.infix);
  }
}

TEST(PDECallActions, IndexWords) {
  Call expint("EXPINT(1+1, v)");
  ASSERT_EQ(expint.message, "");
  EXPECT_EQ(expint.tree()->op, treeop::expint);
  EXPECT_EQ(expint.tree()->index, 2);  // the constant order, not the folded 1
  Call swage("SWAGE(u, v, w, 2)");
  ASSERT_EQ(swage.message, "");
  EXPECT_EQ(swage.tree()->extra->op, treeop::fuzzop);
  EXPECT_EQ(swage.tree()->extra->index, 1);
  Call ramp("RAMP(u, v, w, 2)");
  EXPECT_EQ(ramp.tree()->extra->index, 0);
}

TEST(PDECallActions, Messages) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"MAX(v)", "Wrong Number of Arguments"},
      {"FLOOR(v, 1, 2, 3)", "Wrong Number of Arguments"},
      {"f(v, w)", "Wrong number of arguments"},
  };
  for (const auto& c : cases) {
    Call call(c.text, "f(a) = a");
    SCOPED_TRACE(c.text);
    EXPECT_NE(call.message.find(c.message), std::string::npos) << call.message;
  }
}

}  // namespace

// Functions of points through whole scripts: XCOMP and its kin, VAL (a FIT item at a
// constant point), EVAL and LOOKUP with a named point (evaluated later), DISTANCE, and the
// exact messages of broken calls.
#include "script/PDEPointActions.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"

namespace {

// The global definition of name after a script with the given definitions.
struct PointScript {
  ScriptRun s;
  explicit PointScript(const std::string& definitions) {
    s.run("VARIABLES u\nDEFINITIONS p = POINT(1, 2) " + definitions + "\nBOUNDARIES END");
  }
  const Tree* definition(const char* name) {
    IDRecord* r = s.record(name);
    return r ? s.problem.formulas->params.get_definition(r->index, 0, 0) : nullptr;
  }
};

TEST(PDEPointActions, ComponentsOfNamedPoints) {
  PointScript t("m = MOVABLE POINT(3, 4) a = XCOMP(p) b = YCOMP(p) c = XCOMP(m)");
  ASSERT_EQ(t.s.message, "");
  // A fixed point's component is its constant coordinate.
  EXPECT_EQ(infix(t.definition("A")), " 1");
  EXPECT_EQ(infix(t.definition("B")), " 2");
  // A movable point's stays a node naming the point (its position moves with the mesh).
  const Tree* c = t.definition("C");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->op, treeop::nodexyz);
  EXPECT_EQ(c->index, 1);
  EXPECT_EQ(c->kdat, t.s.record("M")->index);
  ASSERT_TRUE(c->left);
  EXPECT_EQ(c->left->op, treeop::movepoint);
}

TEST(PDEPointActions, ValuesAtPoints) {
  PointScript t("a = VAL(u, 1, 2) b = VAL(u, 1, 1+1) c = EVAL(u, p) d = LOOKUP(u, p) "
                "e = DISTANCE((0, 0), (3, 4))");
  ASSERT_EQ(t.s.message, "");
  // VAL: one FIT item for equal calls, keyed by the constant point.
  const Tree* a = t.definition("A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->op, treeop::valop);
  EXPECT_EQ(t.definition("B")->index, a->index);
  const FitItem* item = t.s.problem.fits ? t.s.problem.fits->item(a->index) : t.s.data.fit_list().item(a->index);
  ASSERT_TRUE(item);
  EXPECT_EQ(infix(item->tree), "U");
  for (const char* name : {"C", "D"}) {
    const Tree* e = t.definition(name);
    ASSERT_TRUE(e) << name;
    EXPECT_EQ(e->op, treeop::evalop) << name;
  }
  const Tree* e = t.definition("E");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->op, treeop::vecleng);
  EXPECT_TRUE(e->bitflags & DONTSIMPLIFY);
  EXPECT_EQ(e->left->op, treeop::subop);
}

TEST(PDEPointActions, BrokenCallsGiveTheirMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a = SIN(p)", "Line 2 Col 33: Illegal Argument"},
      {"a = LOOKUP(u, 1, 2)", "Line 2 Col 40: LOOKUP must reference a TABLE"},
      {"f(z) = VAL(z, 1, 2)", "Line 2 Col 40: Use EVAL here"},
  };
  for (const auto& c : cases) {
    PointScript t(c.text);
    EXPECT_EQ(t.s.message, std::string("category 100: ") + c.message) << c.text;
  }
}

}  // namespace

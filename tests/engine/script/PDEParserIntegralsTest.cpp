// regional_select: a new name defined inside a region block is never taken, but its value
// must still be a constant.
#include "script/PDEParserData.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "support/Raised.h"
#include "support/ScriptRun.h"

namespace {

TEST(PDEParserIntegrals, RegionalSelectNeedsAConstantAndTakesNothing) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u EQUATIONS u: div(grad(u)) = 0 BOUNDARIES END"), "");
  ParseValue name;
  name.location = TextLoc(nullptr, 4, 2, 4, 3);
  Tree* constant = Tree::make(2.0);
  EXPECT_FALSE(s.data.regional_select(name, nullptr, constant));
  EXPECT_EQ(constant->op, treeop::realval);  // the value stays the caller's
  Free_Tree(&constant);
  Tree* variable = Tree::make(static_cast<int>(treeop::varble), 1);
  EXPECT_EQ(raised([&] { s.data.regional_select(name, nullptr, variable); }),
            "category 100: Line 4 Col 2: A Constant value is required");
  Free_Tree(&variable);
}

}  // namespace

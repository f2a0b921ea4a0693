// The sideways drawing, the derivative-tag label and the one-line dumps.
#include <gtest/gtest.h>

#include <string>

#include "base/BString.h"
#include "expr/ThreadWorkspace.h"
#include "expr/Tree.h"
#include "expr/TreeSwitches.h"
#include "support/TreeBuild.h"
#include "text/BStringVector.h"

using namespace treeop;
using namespace tb;

namespace {
const std::string rule = "----------------------------------------\n";

// Each call starts with an empty string, so the result is just the prefix "." and whatever the
// codes add.
std::string dlabel(int dc1, int dc2, int dc3, int du1) {
  BString out;
  Tree::dlabel(out, ".", dc1, dc2, dc3, du1);
  return out.c_str();
}

// Binds a workspace with the given coordinate and variable names for one test.
struct Names {
  // The name lists are declared before the workspace that points to them, so they are destroyed
  // after it.
  BStringVector coords, vars;
  ThreadWorkspace ws;
  ThreadWorkspace* saved;
  Names(std::initializer_list<const char*> c, std::initializer_list<const char*> v) {
    for (const char* n : c) coords.push_text(n);
    for (const char* n : v) vars.push_text(n);
    ws.coord_names = &coords;
    ws.var_names = &vars;
    // The earlier workspace is kept and put back by the destructor; otherwise the thread would go
    // on using one that no longer exists.
    saved = ThreadWorkspace::install(&ws);
  }
  ~Names() { ThreadWorkspace::install(saved); }
};
}  // namespace

TEST(TreePrintTest, SumSidewaysInTwoLines) {
  Owned t(add(var("a"), var("b", 2)));
  // The tree lies on its side with the root at the left. The right operand b shares the root's
  // line and the left operand a comes below.
  EXPECT_EQ(drawing(t.t), "|       + |        b\n          |        a\n" + rule);
  EXPECT_EQ(captured([&](FILE* f) { Tree::print_tree(nullptr, f, "Heading"); }),
            "Heading\n|   (null)\n" + rule);
}

// Most leaf labels are right-aligned to nine columns after the bar, so u.X gets six blanks and
// u.DOT four, while ref#3 gets only two.
TEST(TreePrintTest, LeafLabels) {
  struct Case {
    Tree* t;
    const char* text;
  } cases[] = {
      {tagged(var("u"), XCoord), "|      u.X\n"},
      {Tree::make(vardot, 1, name("u")), "|    u.DOT\n"},
      {Tree::make(jump, 1, name("u")), "|   u.JUMP\n"},
      {num(2.5), "|  2.50000\n"},
      {leaf(realzero), "|    zero \n"},
      {Tree::make(tableval, 3), "|table#3\n"},
      {Tree::make(subref, 3), "|  ref#3\n"},
      {Tree::make(varble, 7), "|     var7\n"},
      {un(sinop, var("x")), "|   sinop |        x\n"},
      {tagged(un(deriv, var("u")), XCoord, YCoord), "|      DXY|        u\n"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(drawing(c.t), c.text + rule);
    Free_Tree(&c.t);
  }
}

TEST(TreePrintTest, DerivativeLabelsUseTheProblemsNames) {
  // With no names bound, the labels use built-in letters and Var with the number. A code of 0 adds
  // nothing.
  EXPECT_EQ(dlabel(1, 2, 0, 0), ".XY");
  EXPECT_EQ(dlabel(6, 0, 0, 2), ".TVar2");
  TreeSwitches::coord_suffix = true;
  EXPECT_EQ(dlabel(1, 2, 0, 0), ".X_1Y_2");
  // The suffix switch is global and has to be off before the bound names are tested, or numbers
  // would be added to them.
  TreeSwitches::coord_suffix = false;
  Names names({"x", "y", ""}, {"temp"});
  EXPECT_EQ(dlabel(1, 3, 0, 1), ".x_3temp");
  // Variable 2 lies beyond the single bound name, so only the prefix remains instead of the Var2
  // seen without names.
  EXPECT_EQ(dlabel(0, 0, 0, 2), ".");
}

TEST(TreePrintTest, AddressesWhenAsked) {
  Owned t(var("u"));
  TreeSwitches::tree_addresses = true;
  std::string text = drawing(t.t);
  // Switched off right after the drawing, before any expectation, so the second drawing below
  // shows the plain form.
  TreeSwitches::tree_addresses = false;
  char address[32];
  // The address is known only at run time, so the expected text is built with the same pointer
  // format.
  snprintf(address, sizeof address, "|%p", static_cast<void*>(t.t));
  EXPECT_EQ(text, std::string(address) + "        u\n" + rule);
  EXPECT_EQ(drawing(t.t), "|        u\n" + rule);
}

TEST(TreePrintTest, Dumps) {
  Owned t(add(var("u"), num(1)));
  t->rhsclass = Varex;
  // Names no known value class, so dump_valclass falls back to Unknown, while dump_row still
  // prints the number 42.
  t->valclass = 42;
  t->bitflags = DONTSIMPLIFY | RADIANS;
  EXPECT_EQ(captured([&](FILE* f) { Tree::dump_op(t.t, f, "end", false); }), "addop end");
  // The code is printed in hexadecimal, 300 being 12c, while its name comes from the clamped
  // lookup and so reads lastop.
  EXPECT_EQ(captured([&](FILE* f) { Tree::dump_code(300, f, "end"); }), "12c lastop end");
  EXPECT_EQ(captured([&](FILE* f) { Tree::dump_valclass(t.t, f, "end", false); }), "Unknown end");
  EXPECT_EQ(captured([&](FILE* f) { Tree::dump_flags(t.t, f, "end"); }),
            "DONTSIMPLIFY RADIANS end");
  EXPECT_EQ(captured([&](FILE* f) { Tree::dump_row(t.t, f, "node"); }),
            "node:\nop=113 group=2 nleaf=2 RHSClass=3 valueclass=42 Torder=0 Xorder=0\n"
            "Leaves=2 Group=2 Commute=1 OpName=addop TrapName=Add\n");
  EXPECT_EQ(std::string(Tree::group_name(9)), "BADGROUP");
  EXPECT_EQ(std::string(Tree::rhsclass_name(7)), "BADRHS");
  std::string layout = captured([&](FILE* f) { Tree::dump_layout(f, ""); });
  // Only the total is pinned, so reordering fields may pass, but a layout adding up to anything
  // other than 64 fails here.
  EXPECT_NE(layout.find("total 64\n"), std::string::npos);
}

// Searches through parameter definitions and items, and the targeted substitutions.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "support/SymbolicFixture.h"

using namespace treeop;
using namespace tb;

TEST(ModifierSearchTest, SearchesFollowDefinitions) {
  SymbolicFixture f;
  const int p = f.define("p", mul(num(2), leaf(Lambda)));
  Owned t(add(f.ref(p), num(1)));
  Tree* found = f.m.find_op(t.t, Lambda);
  ASSERT_NE(found, nullptr);
  // The search returns the node inside p's stored definition, not a copy: the right factor of
  // 2*Lambda. It belongs to the parameter table and must not be freed through found.
  EXPECT_EQ(found, f.formulas.params.compartment_definition(p, 0)->right);
  // The parameter node is itself tested, so searching for param stops at the reference instead of
  // moving on into its definition.
  EXPECT_EQ(f.m.find_op(t->left, param), t->left);
  EXPECT_EQ(f.m.find_table(t.t), nullptr);
  EXPECT_EQ(f.m.find_opix(t.t, Lambda, 0), found);

  const int item = f.fits.add(mul(num(3), leaf(Rlambda)));
  Owned fit(Tree::make(fitfun, item));
  EXPECT_NE(f.m.find_op(fit.t, Rlambda), nullptr);

  const int c = f.define("c", num(1));
  // A second definition for region 2 makes c regional. a+b reaches it only through the definition
  // of b, so the search has to follow nested definitions.
  f.formulas.params.define(c, 2, 0, num(2));
  const int b = f.define("b", mul(f.ref(c), num(2)));
  Owned ab(add(var("a"), f.ref(b)));
  EXPECT_TRUE(f.m.find_regional_param(ab.t));
  Owned plain(add(var("a"), f.ref(p)));
  EXPECT_FALSE(f.m.find_regional_param(plain.t));

  const int o = f.define("o", num(5));
  f.formulas.params.entry(o)->optimizer = 1;
  const int q = f.define("q", add(f.ref(o), num(1)));
  Owned uses(mul(var("u"), f.ref(q)));
  // Called with the tree alone, find_opix gives the index of an optimizer parameter, here reached
  // as u*q with q = o+1.
  EXPECT_EQ(f.m.find_opix(uses.t), o);
}

TEST(ModifierSearchTest, ReplaceOpix) {
  SymbolicFixture f;
  Owned replacement(add(var("a"), num(1)));
  // Only a child matches: it is replaced in place, the answer is no.
  Owned tree(mul(Tree::make(param, 4), var("w")));
  Tree* child = tree->left;
  EXPECT_FALSE(f.m.replace_opix(tree.t, param, 4, replacement.t));
  // The child's node keeps its address while its content becomes a+1, so pointers to it stay
  // valid.
  EXPECT_EQ(tree->left, child);
  EXPECT_EQ(infix(tree.t), "(a+ 1)*w");
  Owned top(Tree::make(param, 4));
  EXPECT_TRUE(f.m.replace_opix(top.t, param, 4, replacement.t));
  EXPECT_EQ(infix(top.t), "a+ 1");
}

TEST(ModifierSearchTest, Substitutions) {
  SymbolicFixture f;
  Tree* t = add(mul(leaf(Rlambda), var("u")), leaf(Rlambda));
  t = f.m.substitute(t, Rlambda, 2.0);
  Owned s(t);
  EXPECT_EQ(infix(s.t), "( 2*u)+ 2");

  Tree* dtu = tagged(un(deriv, var("u", 1)), TimeCoord);
  Tree* dtv = tagged(un(deriv, var("v", 2)), TimeCoord);
  Owned rep(mul(num(3), var("w", 3)));
  // Only the time derivative of variable 1 gives way to 3*w; that of variable 2 stays.
  Owned d(f.m.floatdt(add(dtu, dtv), 1, rep.t));
  EXPECT_EQ(infix(d.t), "( 3*w)+(DT(v))");

  const BString* names[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, name("xm"), name("ym")};
  // motion is indexed by coordinate and holds variable numbers: x becomes variable 5, named xm,
  // and y becomes variable 6, ym. The zero for coordinate 3 leaves z unchanged.
  const int motion[4] = {0, 5, 6, 0};
  Owned m(f.m.motion_convert(add(add(coord(1), coord(2)), coord(3)), motion, 3, names));
  EXPECT_EQ(infix(m.t), "(xm+ym)+z");
  EXPECT_EQ(m->left->left->op, varble);
  EXPECT_EQ(m->left->left->index, 5);

  Owned d2(f.m.dimensionalize(add(add(tagged(var("u"), ZCoord), tagged(var("u"), XCoord)),
                                  Tree::make(var("a"), var("b"), var("c"))), 2));
  EXPECT_EQ(infix(d2.t), "( 0+u.X)+c");
  Tree* two = Tree::make(var("a"), var("b"), nullptr);
  // With two leaves there is no third component to select, unlike the vector (a,b,c) above, which
  // gave c. After the error the tree is still whole, so the handler frees it.
  two->nleaf = 2;
  try {
    Tree* r = f.m.dimensionalize(two, 1);
    Free_Tree(&r);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: Illegal Leaf Selector\n");
    Free_Tree(&two);
  }

  Owned cb(f.m.complex_branch(add(un(realpart, bin(complexval, var("a"), var("b"))),
                                  un(imagpart, bin(complexval, var("c"), var("d"))))));
  EXPECT_EQ(infix(cb.t), "a+d");
}

TEST(ModifierSearchTest, FluxVector) {
  SymbolicFixture f;
  Owned t(sub(tagged(un(bintegral, var("F")), XCoord), tagged(un(bintegral, var("G")), YCoord)));
  // The direction tag chooses the component, and the minus sign in front of the second integral
  // goes along with it: F in x, -(G) in y.
  Owned flux(f.m.find_gflux(t.t));
  EXPECT_EQ(infix(flux.t), "vector(F,-(G))");
  Owned bad(add(tagged(un(bintegral, var("F")), XCoord), var("u")));
  try {
    f.m.find_gflux(bad.t);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()),
              "Error: Expression Analyzer has encountered\nan ILLEGAL OPERATOR (Variable)\n");
  }
}

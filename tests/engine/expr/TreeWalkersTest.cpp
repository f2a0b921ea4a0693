// Walkers of the equation analysis: time-term isolation, coefficients, derivative factors
// and leaf substitutions.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "support/TreeBuild.h"

using namespace treeop;
using namespace tb;

namespace {
// A basis leaf with index 4, which infix prints as tri3. The argument is its first derivative tag,
// with 0 for none.
Tree* basis(int dc1 = 0) { return tagged(Tree::make(febasis, 4), dc1); }
// Takes a plain function pointer, so only lambdas without captures can be passed. A body that
// raises nothing yields "(none)", which then fails the caller's text comparison.
std::string message_of(void (*body)()) {
  try {
    body();
  } catch (const RTException& e) {
    return e.message();
  }
  return "(none)";
}
}  // namespace

TEST(TreeWalkersTest, BasisTimeTerms) {
  // a + dt(basis)*b
  Owned t(add(var("a"), mul(basis(TimeCoord), var("b", 2))));
  // The walker rewrites the tree in place: the term without a time derivative becomes 0, and
  // dt(basis) becomes W/Dt times the basis.
  EXPECT_EQ(Tree::basis_time_terms(t.t), 1);
  EXPECT_EQ(infix(t.t), " 0+((W/Dt*tri3)*b)");
  Owned s(add(mul(var("a"), basis()), mul(basis(TimeCoord), var("b", 2))));
  // The counterpart of the call above: the plain basis term stays, and the one with dt(basis)
  // becomes 0.
  EXPECT_EQ(Tree::basis_steady_terms(s.t), 1);
  EXPECT_EQ(infix(s.t), "(a*tri3)+ 0");
}

TEST(TreeWalkersTest, TimeTaggedVariablesBecomeDtLeaves) {
  Owned t(add(tagged(var("u"), TimeCoord, XCoord), mul(basis(), tagged(var("v", 2), 0))));
  // Puts the time tag of v in the second derivative slot, so that the walker has to look at both
  // slots. The tagged variable turns into the leaf v.T.
  t->right->right->dc2 = TimeCoord;
  EXPECT_EQ(Tree::basis_steady_terms(t.t), 1);
  EXPECT_EQ(infix(t.t), " 0+(tri3*v.T)");
  Owned dt(add(tagged(var("u"), TimeCoord), Tree::make(vardot, 2, name("w"))));
  // Stripping turns dt(u) into u and the vardot leaf into 0.
  EXPECT_EQ(Tree::strip_time_derivative(dt.t), 1);
  EXPECT_EQ(infix(dt.t), "u+ 0");
}

TEST(TreeWalkersTest, TimeErrors) {
  EXPECT_EQ(message_of([] {
              Owned t(tagged(var("u"), TimeCoord, TimeCoord));
              Tree::basis_time_terms(t.t);
            }),
            "Error: Illegal Second Time Derivative\n");
  // With a time derivative in both factors, no single one can be taken out of the product, so the
  // walker raises.
  EXPECT_EQ(message_of([] {
              Owned t(mul(tagged(var("u"), TimeCoord), tagged(var("v", 2), TimeCoord)));
              Tree::strip_time_derivative(t.t);
            }),
            "Error: Illegal Product of Time Derivatives\n");
}

TEST(TreeWalkersTest, CoefficientOf) {
  // -(3*dx(u)) / 2 + v
  Owned t(add(dvd(un(negateop, mul(num(3), tagged(var("u"), XCoord))), num(2)), var("v", 2)));
  // Each match of variable 1 with the tags XCoord and 0 becomes 1, and a term without one becomes
  // 0. So -(3*dx(u))/2 + v turns into -(3*1)/2 + 0.
  EXPECT_EQ(Tree::coefficient_of(t.t, 1, XCoord, 0), 1);
  EXPECT_EQ(infix(t.t), "(-( 3* 1)/ 2)+ 0");
  Owned none(add(var("u"), var("v", 2)));
  // The untagged u does not match dx(u). With no match at all the result is 0 and the tree stays
  // as it was, rather than being zeroed.
  EXPECT_EQ(Tree::coefficient_of(none.t, 1, XCoord, 0), 0);
  EXPECT_EQ(infix(none.t), "u+v");
}

TEST(TreeWalkersTest, DerivativeFactor) {
  Tree* d = tagged(un(deriv, var("u")), XCoord);
  Owned t(mul(mul(var("k"), d), var("w")));
  // The result is the node inside the tree, not a copy, so it still belongs to t.
  EXPECT_EQ(Tree::derivative_factor(t.t, 1), d);
  Tree* dx = tagged(un(deriv, var("v", 2)), XCoord);
  Tree* du = tagged(un(deriv, var("u")), YCoord);
  dx->Xorder = du->Xorder = 1;
  Owned both(mul(dx, du));
  // Both factors are derivatives; the one of variable 2 is passed over although it comes first.
  EXPECT_EQ(Tree::derivative_factor(both.t, 1), du);
  Owned none(mul(var("a"), var("b")));
  // Without a matching factor the root itself is overwritten with zero and returned, so the caller
  // gets a usable node but the product a*b is gone.
  Tree* zero = Tree::derivative_factor(none.t, 1);
  EXPECT_EQ(zero, none.t);
  EXPECT_EQ(none->op, realzero);
}

TEST(TreeWalkersTest, LeafSubstitutions) {
  Owned t(add(add(leaf(Rlambda), leaf(Ilambda)), add(leaf(Lambda), leaf(stageval))));
  // Rlambda and Lambda become 1 and Ilambda becomes 0, while the stageval leaf is left for
  // set_stage_value, which puts 3 there.
  Tree::unit_eigenvalue(t.t);
  EXPECT_EQ(Tree::set_stage_value(t.t, 3), t.t);
  EXPECT_EQ(infix(t.t), "( 1+ 0)+( 1+ 3)");
  Owned b(add(basis(), basis(XCoord)));
  // The plain basis becomes 1 and its derivative becomes 0, as for a constant function.
  Tree::unit_basis(b.t);
  EXPECT_EQ(infix(b.t), " 1+ 0");
}

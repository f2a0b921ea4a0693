// The value classification and its exact messages.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Classifier.h"

using namespace treeop;
using namespace tb;

namespace {
// Builds a new tree on every call, so an expression can hold two vectors without sharing nodes
// that would then be freed twice.
Tree* vec() { return Tree::make(var("a"), var("b"), var("c")); }
Tree* cplx() { return bin(complexval, num(1), num(2)); }
}  // namespace

TEST(ClassifierValueTest, Classes) {
  SymbolicFixture f;
  // Multiplying two vectors gives a Tensor, while the dot product and the square give a Scalar. A
  // scalar added to a vector or complex value takes the class of the other operand.
  struct Case {
    Tree* t;
    int expected;
  } cases[] = {
      {add(vec(), num(1)), Tree::Vector},
      {mul(vec(), vec()), Tree::Tensor},
      {add(num(1), cplx()), Tree::Complex},
      {un(grad, var("u")), Tree::Vector},
      {un(vdiv, vec()), Tree::Scalar},
      {bin(vdot, vec(), vec()), Tree::Scalar},
      {un(square, vec()), Tree::Scalar},
      {un(vecleng, vec()), Tree::Scalar},
      {tri(pointval, num(1), num(2), num(3)), Tree::Point},
      {Tree::make(treestring, name("s")), Tree::String},
      {nullptr, Tree::Unknown},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Classifier::classify_value(f.m, c.t, Tree::Scalar), c.expected) << infix(c.t);
    Free_Tree(&c.t);
  }
  // A basis node has no class of its own and takes the one passed as the last argument, here
  // Vector.
  Owned basis(Tree::make(febasis, 4));
  EXPECT_EQ(Classifier::classify_value(f.m, basis.t, Tree::Vector), Tree::Vector);
}

TEST(ClassifierValueTest, Errors) {
  // Messages are compared whole, so the trailing newlines count, and they differ between errors.
  // Pairs are named in operand order: the gradient of a vector is a Tensor, hence (Tensor,Vector)
  // for its product with a vector.
  struct Case {
    Tree* t;
    const char* message;
  } cases[] = {
      {add(vec(), cplx()), "Error: The Add Operation is undefined for the pair (Vector,Complex)\n\n"},
      {mul(un(grad, vec()), vec()),
       "Error: The Multiply Operation is undefined for the pair (Tensor,Vector)\n\n"},
      {bin(mulmulop, num(1), num(2)),
       "Error: Version 6 and later allow only ^ as the exponentiation operator.\n"},
      {tri(ifthen, num(1), num(2), vec()), "Error: RESULT IS NOT SCALAR\n"},
      {tri(ifthen, num(1), vec(), num(1)),
       "Error: The If Operation is undefined for the pair (Scalar,Vector)\n\n"},
      {bin(modop, vec(), num(2)), "Error: RESULT IS NOT SCALAR\n"},
      {tri(pointval, num(1), vec(), num(3)), "Error: Scalar Argument Required\n"},
      {tri(cylspec, tri(pointval, num(1), num(2), num(3)), num(1), num(2)),
       "Error: Cylinder arguments must be points or coordinates\n"},
      {bin(muladdop, num(1), num(2)),
       "Error: Expression Classifier has encountered\nan ILLEGAL OPERATOR (Dot Product)\n"},
  };
  for (Case& c : cases) {
    // A new fixture for each case keeps whatever a thrown error leaves in the classifier's state
    // away from the next case.
    SymbolicFixture f;
    try {
      Classifier::classify_value(f.m, c.t, Tree::Scalar);
      ADD_FAILURE() << "no error for " << infix(c.t);
    } catch (const RTException& e) {
      EXPECT_EQ(std::string(e.message()), c.message);
    }
    // The tree still belongs to the test after the error, so it is freed on both paths.
    Free_Tree(&c.t);
  }
}

// Definition classes are remembered between classifications; every change to a definition
// the classifier has read must still show in the classes of the definitions that use it.
TEST(ClassifierValueTest, ChangedDefinitionsAreSeenAfterTheirClassIsRemembered) {
  SymbolicFixture f;
  // The chain is c = b + 1 and b = a * 2, so the class of a passes through two definitions before
  // it reaches the tree being classified.
  const int a = f.define("a", num(1));
  const int b = f.define("b", nullptr);
  f.formulas.params.define(b, 0, 0, mul(f.ref(a), num(2)));
  const int c = f.define("c", nullptr);
  f.formulas.params.define(c, 0, 0, add(f.ref(b), num(1)));
  Owned use(f.ref(c));
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Scalar);
  // The repeat must give the same answer when the classes are already remembered.
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Scalar);

  // A new global definition two links down the chain.
  f.formulas.params.define(a, 0, 0, vec());
  // With a now a vector, a * 2 is a Vector and so is the sum with 1. A class kept for b or c from
  // the earlier calls would still say Scalar.
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Vector);

  // A regional definition holds in its own compartment only.
  f.formulas.params.define(a, 2, 0, cplx());
  f.m.compartment = 2;
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Complex);
  // Going back to compartment 1 must bring back the global vector, so the Complex class found in
  // compartment 2 may not be reused here.
  f.m.compartment = 1;
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Vector);

  // A locked definition stored by the analysis.
  f.formulas.params.store_locked(a, 0, num(3));
  // The locked definition replaces the global vector for compartment 1, which is still the current
  // one, and the whole chain becomes Scalar again.
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Scalar);
}

TEST(ClassifierValueTest, ADefinitionGivenAfterItsUseWasClassifiedIsSeen) {
  SymbolicFixture f;
  const int a = f.define("a", nullptr);
  const int b = f.define("b", nullptr);
  f.formulas.params.define(b, 0, 0, add(f.ref(a), num(1)));
  Owned use(f.ref(b));
  // At this point a has no definition and counts as Scalar. That result must not stick to b,
  // because the next line gives a a vector.
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Scalar);
  f.formulas.params.define(a, 0, 0, vec());
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Vector);

  // Closing the loop is still a recursive definition, not a remembered class.
  f.formulas.params.define(a, 0, 0, mul(f.ref(b), num(2)));
  try {
    Classifier::classify_value(f.m, use.t, Tree::Scalar);
    ADD_FAILURE() << "no error for a definition that uses itself";
  } catch (const RTException& e) {
    // Classification enters the loop at b, goes on to a and meets b again, so b is the name
    // reported.
    EXPECT_EQ(std::string(e.message()), "Error: Recursive definition of b\n\n");
  }
}

TEST(ClassifierValueTest, TheBasisClassOfAClassificationReachesDefinitionsUsingTheBasis) {
  SymbolicFixture f;
  // The class of e depends on the basis class requested, not on its definition alone.
  const int e = f.define("e", mul(Tree::make(febasis, 4), num(2)));
  Owned use(f.ref(e));
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Scalar);
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Vector), Tree::Vector);
  // Asking for Scalar again after Vector shows that the class remembered for one basis class is
  // not returned for another.
  EXPECT_EQ(Classifier::classify_value(f.m, use.t, Tree::Scalar), Tree::Scalar);
}

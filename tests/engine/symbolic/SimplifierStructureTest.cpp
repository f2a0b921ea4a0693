// Vector, tensor and complex structure rules.
#include <gtest/gtest.h>

#include "support/SimplifyCase.h"

using namespace treeop;
using namespace tb;

namespace {
// Variables numbered by their letter, so that different names never compare equal.
Tree* w(const char* n) { return var(n, n[0]); }
Tree* v(const char* p, const char* q, const char* r) { return Tree::make(w(p), w(q), w(r)); }
Tree* v2(const char* p, const char* q) {
  Tree* t = Tree::make(w(p), w(q), nullptr);
  t->nleaf = 2;
  return t;
}
Tree* tens2() { return tri(tensor, v2("a", "b"), v2("c", "d"), Tree::make(nullvector)); }
Tree* tens() { return tri(tensor, v("a", "b", "c"), v("d", "e", "f"), v("g", "h", "i")); }
}  // namespace

TEST(SimplifierStructureTest, Rules) {
  const SimplifyCase cases[] = {
      {[] { return bin(vdot, v("a", "b", "c"), v("d", "e", "f")); }, "(c*f)+((b*e)+(a*d))"},
      {[] { return bin(vcross, v2("a", "b"), v2("c", "d")); }, "(a*d)-(b*c)"},
      {[] { return bin(vcross, v("a", "b", "c"), v("d", "e", "f")); },
       "vector((b*f)-(c*e),(c*d)-(a*f),(a*e)-(b*d))"},
      {[] { return bin(vmul, v("a", "b", "c"), v("d", "e", "f")); }, "vector(a*d,b*e,c*f)"},
      {[] { return un(vycomp, v("a", "b", "c")); }, "b"},
      {[] { return un(vxcomp, Tree::make(nullvector)); }, " 0"},
      {[] { return un(txycomp, tens()); }, "b"},
      {[] { return un(tzxcomp, tens()); }, "g"},
      // A zero row (TENSOR of two rows gives one) simplifies to the null vector: its
      // components are 0.
      {[] { return un(tzycomp, tri(tensor, v("a", "b", "c"), v("d", "e", "f"),
                                  Tree::make(0.0, 0.0, 0.0))); }, " 0"},
      {[] { return un(tyxcomp, tri(tensor, v("a", "b", "c"), Tree::make(nullvector),
                                  v("g", "h", "i"))); }, " 0"},
      {[] { return un(vecleng, mul(w("k"), v("a", "b", "c"))); },
       "Sqrt((Sqr(k*a)+Sqr(k*b))+Sqr(k*c))"},
      {[] { return bin(vdot, tens(), v("x", "y", "z")); },
       "vector((z*c)+((y*b)+(x*a)),(z*f)+((y*e)+(x*d)),(z*i)+((y*h)+(x*g)))"},
      // A tensor of two rows of two components (TENSOR((a,b),(c,d)) of a 2D script, its third
      // row the null vector) is filled out with zeros, and so is a vector of two components.
      {[] { return bin(vdot, tens2(), v("x", "y", "z")); },
       "vector((y*b)+(x*a),(y*d)+(x*c), 0)"},
      {[] { return bin(vdot, tens2(), v2("x", "y")); }, "vector((y*b)+(x*a),(y*d)+(x*c), 0)"},
      {[] { return bin(vdot, v2("x", "y"), tens2()); }, "vector((y*c)+(x*a),(y*d)+(x*b), 0)"},
      {[] { return un(txycomp, bin(vdot, tens2(), tens2())); }, "(b*d)+(a*b)"},
      {[] { return un(tyxcomp, bin(vdot, tens2(), tens2())); }, "(d*c)+(c*a)"},
      {[] { return un(tzzcomp, bin(vdot, tens2(), tens2())); }, " 0"},
      {[] { return bin(vcross, tens(), v("x", "y", "z")); },
       "Error: tensor <cross> vector is not implemented.\n", true, false},
      {[] { return bin(vmul, v("x", "y", "z"), tens()); },
       "Error: vector <cross> tensor is not implemented.\n", true, false},
      {[] { return bin(vcross, tens(), tens()); },
       "Error: tensor <cross> tensor is not implemented.\n", true, false},
  };
  run_simplify_cases(cases, std::size(cases));
}

TEST(SimplifierStructureTest, NestedComplexValuesAreRejected) {
  SymbolicFixture f;
  Owned t(bin(complexval, bin(complexval, var("a"), var("b", 2)), var("c", 3)));
  try {
    t.t = Simplifier::complexify(f.m, t.t);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()),
              "Error: Expression Simplifier has encountered\nan ILLEGAL OPERATOR (Complex Value)\n");
  }
}

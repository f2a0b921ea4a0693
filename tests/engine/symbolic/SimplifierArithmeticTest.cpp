// Arithmetic rules of the simplifier as one table of input to exact infix text.
#include <gtest/gtest.h>

#include "support/SimplifyCase.h"

using namespace treeop;
using namespace tb;

namespace {
Tree* x() { return coord(1); }
Tree* a() { return var("a", 1); }
Tree* b() { return var("b", 2); }
Tree* c() { return var("c", 3); }
Tree* d() { return var("d", 4); }
Tree* pair(Tree* p, Tree* q) {
  Tree* t = Tree::make(p, q, nullptr);
  t->nleaf = 2;
  return t;
}
Tree* ipow(Tree* base, int n) {
  Tree* p = Tree::make(intpower, n);
  p->left = base;
  return p;
}
}  // namespace

TEST(SimplifierArithmeticTest, Rules) {
  const SimplifyCase cases[] = {
      {[] { return un(negateop, num(3)); }, " -3"},
      {[] { return un(negateop, sub(a(), b())); }, "b-a"},
      {[] { return un(negateop, mul(a(), sub(b(), c()))); }, "a*(c-b)"},
      {[] { return mul(un(negateop, a()), un(negateop, b())); }, "a*b"},
      {[] { return dvd(un(negateop, a()), b()); }, "-(a/b)"},
      {[] { return mul(num(2), mul(num(3), x())); }, " 6*x"},
      {[] { return mul(mul(x(), num(3)), num(2)); }, "x* 6"},
      {[] { return mul(num(1), x()); }, "x"},
      {[] { return mul(num(-1), x()); }, "-(x)"},
      {[] { return mul(num(2), add(a(), b())); }, " 2*(a+b)", false},
      {[] { return mul(x(), dvd(num(1), x())); }, " 1"},
      {[] { return mul(x(), dvd(a(), ipow(x(), 3))); }, "a/Sqr(x)"},
      {[] { return mul(ipow(x(), -2), a()); }, "a/Sqr(x)"},
      {[] { return mul(a(), a()); }, "Sqr(a)"},
      {[] { return mul(a(), b()); }, "a*b", false},
      {[] { return dvd(num(6), num(3)); }, " 2"},
      {[] { return dvd(num(1), num(1e-301)); }, " 1.e+300"},
      {[] { return dvd(num(5), num(0)); }, " 5/ 0"},
      {[] { return dvd(x(), num(4)); }, "x* 0.25000"},
      {[] { return dvd(num(0), num(0)); }, " 0"},
      {[] { return dvd(mul(a(), b()), b()); }, "a"},
      {[] { return dvd(add(a(), b()), add(a(), b())); }, " 1"},
      {[] { return dvd(x(), x()); }, "x/x", false},
      {[] { return add(mul(a(), x()), mul(a(), coord(2))); }, "a*(x+y)"},
      {[] { return add(mul(a(), c()), mul(b(), c())); }, "(a+b)*c"},
      {[] { return add(dvd(a(), c()), dvd(b(), c())); }, "(a/c)+(b/c)", false},
      {[] { return add(un(negateop, a()), b()); }, "b-a"},
      {[] { return add(a(), un(negateop, b())); }, "a-b"},
      {[] { return sub(a(), a()); }, " 0"},
      {[] { return sub(mul(a(), b()), mul(a(), b())); }, " 0"},
      {[] { return sub(sub(a(), b()), a()); }, "-(b)"},
      {[] { return sub(a(), sub(a(), b())); }, "b"},
      {[] { return add(Tree::make(a(), b(), c()), Tree::make(d(), a(), b())); }, "vector(a+d,b+a,c+b)"},
      {[] { return sub(Tree::make(nullvector), Tree::make(a(), b(), c())); }, "vector(-(a),-(b),-(c))"},
      {[] { return mul(bin(complexval, a(), b()), bin(complexval, c(), d())); },
       "Complex((a*c)-(b*d),(c*b)+(a*d))"},  // the Complex operand moves left first
      {[] { return mul(num(2), bin(complexval, a(), b())); }, "Complex( 2*a, 2*b)"},
      {[] { return add(pair(a(), b()), Tree::make(c(), d(), a())); },
       "Error: Incompatible vector dimensions\n"},
      {[] { return sub(pair(a(), b()), Tree::make(c(), d(), a())); },
       "Error: Incompatible vector dimensions\n"},
      {[] { return dvd(a(), num(0)); }, "Error: DIVIDE BY ZERO!\n"},
  };
  run_simplify_cases(cases, std::size(cases));
}

TEST(SimplifierArithmeticTest, FactoringFollowsTheSelectors) {
  const SimplifyCase off[] = {
      {[] { return add(mul(a(), x()), mul(a(), coord(2))); }, "(a*x)+(a*y)", false},
  };
  run_simplify_cases(off, std::size(off), 3, false, false);
  const SimplifyCase divdiv[] = {
      {[] { return add(dvd(a(), c()), dvd(b(), c())); }, "(a+b)/c"},
      {[] { return add(dvd(a(), x()), dvd(b(), x())); }, "(a/x)+(b/x)", false},
  };
  run_simplify_cases(divdiv, std::size(divdiv), 3, true, true);
}

TEST(SimplifierArithmeticTest, DimensionErrorsOfSumsAreParseErrorsOfDifferencesInternal) {
  TextFile* file = reinterpret_cast<TextFile*>(&file);  // any file marks a script position
  for (int op : {addop, subop}) {
    SymbolicFixture f;
    Tree* t = bin(op, pair(a(), b()), Tree::make(c(), d(), a()));
    t->where.set(TextLoc(file, 3, 5, 3, 9));
    try {
      Simplifier::simplify(f.m, t);
      ADD_FAILURE();
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), op == addop ? stop_parse : stop_exec);
    }
    Free_Tree(&t);
  }
  const SimplifyCase tensors[] = {
      {[] {
         Tree* two = tri(tensor, Tree::make(a(), b(), c()), Tree::make(a(), b(), c()), nullptr);
         two->nleaf = 2;
         return add(tri(tensor, Tree::make(a(), b(), c()), Tree::make(a(), b(), c()),
                        Tree::make(a(), b(), c())),
                    two);
       },
       "Error: Incompatible tensor dimensions\n", true, false},
  };
  run_simplify_cases(tensors, std::size(tensors));
}

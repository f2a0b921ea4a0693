// Differentiator: exact texts of simplified derivatives of standard forms, every rule of
// unary and binary operators against central differences, the leaves (tags, Jacobian
// leaves, globals, tables, cylinder coordinates, Edge Distance, fits, integrals outside their
// regions) and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "base/RTException.h"
#include "problem/Table.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using namespace tb;

namespace {

// Builds small expression trees, differentiates them and checks the outcome as infix text, as node
// fields or as a number. The table-driven tests go through derivative_text, which classifies,
// differentiates, prints and frees, and which turns a raised RTException into its message so that
// results and errors share one expected column. The code a says what to differentiate by: a
// positive one is a coordinate, a negative one a variable, so 1 is x and -2 is variable 2.
// Differentiator::differentiate takes over the tree it is given, so callers keep only the returned
// tree or pass a copy. Table rows get a SymbolicFixture of their own, so settings do not leak
// between them.
Tree* x() { return coord(1); }
Tree* y() { return coord(2); }
// index carries the operator's integer parameter, such as the exponent of intpower or the order of
// a Bessel function: fn(intpower, x(), 3) is x cubed. Operators without one leave it at 0.
Tree* fn(int op, Tree* a, int index = 0) {
  Tree* n = un(op, a);
  n->index = index;
  return n;
}

// The derivative's infix text, or the error text.
std::string derivative_text(SymbolicFixture& f, Tree* t, int a) {
  try {
    Classifier::classify_rhs(f.m, t);
    Classifier::classify_value(f.m, t, Tree::Scalar);
    // If this throws, the assignment does not happen, so t still points to the input and the
    // handler can free it. On success t holds the result, and the input must not be used again.
    t = Differentiator::differentiate(f.m, t, a);
    std::string s = infix(t);
    Free_Tree(&t);
    return s;
  } catch (const RTException& e) {
    // The errors tested here are raised before the tree is touched.
    Free_Tree(&t);
    // The text keeps its "Error: " prefix and closing newline, so expected strings must spell out
    // both.
    return e.message();
  }
}

// build is a function rather than a finished tree because the test uses up the tree it makes, and
// because the tree should be made after the fixture of its own case.
struct TextCase {
  std::function<Tree*()> build;
  int a;
  const char* expected;
};

TEST(Differentiator, StandardFormsAfterSimplification) {
  // The texts pin the simplifier and the printer as well as the rules. Numbers print with a
  // leading blank, and fractions with five decimals, so 1/ln(10) shows as 0.43429. The power rule
  // divides by the base instead of lowering the exponent: at x = 4, x^2.5 gives 32*2.5/4 = 20, the
  // same as 2.5*4^1.5. The x/x in the derivative of x^x is not cancelled. Mod passes on the
  // derivative of its first operand, here with y constant in x.
  const TextCase cases[] = {
      {[] { return fn(sinop, x()); }, 1, "Cos(x)"},
      {[] { return fn(cosop, x()); }, 1, "-(Sin(x))"},
      {[] { return fn(tanop, x()); }, 1, " 1/Sqr(Cos(x))"},
      {[] { return fn(expop, mul(num(2), x())); }, 1, "Exp( 2*x)* 2"},
      {[] { return fn(intpower, x(), 3); }, 1, " 3*Sqr(x)"},
      {[] { return fn(square, x()); }, 1, " 2*x"},
      {[] { return fn(treeop::sqrt, x()); }, 1, " 0.50000/Sqrt(x)"},
      {[] { return fn(besjop, x(), 0); }, 1, "-(BesJ(x))"},
      {[] { return fn(besiop, x(), 0); }, 1, "BesI(x)"},
      {[] { return bin(minop, x(), fn(square, x())); }, 1, "if(x<Sqr(x)) then( 1) else( 2*x)"},
      {[] { return bin(modop, fn(square, x()), y()); }, 1, " 2*x"},
      {[] { return bin(atan2op, y(), x()); }, 1, "-(y/(Sqr(y)+Sqr(x)))"},
      {[] { return bin(powerop, x(), num(2.5)); }, 1, "((x^ 2.50000)* 2.50000)/x"},
      {[] { return bin(powerop, x(), y()); }, 1, "((x^y)*y)/x"},
      {[] { return bin(powerop, x(), x()); }, 1, "(x^x)*((x/x)+Ln(x))"},
      {[] { return fn(treeop::abs, x()); }, 1, "Sign(x)"},
      {[] { return fn(signop, x()); }, 1, " 0"},
      {[] { return fn(log10op, x()); }, 1, " 0.43429/x"},
      {[] { return fn(vecleng, Tree::make(x(), y(), nullptr)); }, 1, "x/Sqrt(Sqr(x)+Sqr(y))"},
      {[] { return bin(upulsef, sub(x(), num(1)), sub(x(), num(2))); }, 1, "Upulse(x- 1,x- 2)"},
      {[] { return bin(upulsef, num(1), num(2)); }, 1, " 0"},
      {[] { return fn(cotop, x()); }, 1, "Error: Can't Differentiate This Function\n"},
      {[] { return fn(grad, x()); }, 1, "Error: Can't Differentiate This Function\n"},
      {[] { return x(); }, 1, " 1"},
      {[] { return y(); }, 1, " 0"},
      {[] { return x(); }, 6, " 0"},
  };
  for (const TextCase& c : cases) {
    SymbolicFixture f;
    Tree* t = c.build();
    // The input text has to be taken now, since derivative_text frees the tree before the failure
    // message is composed.
    const std::string input = infix(t);
    EXPECT_EQ(derivative_text(f, t, c.a), c.expected) << input;
  }
}

// Operand u(x) = 0.4 + 0.3*x + 0.1*Sqr(x), a second v(x) = 1.3 - 0.2*x: each rule meets an
// inner derivative that is neither 0 nor 1.
Tree* u() { return add(add(num(0.4), mul(num(0.3), x())), mul(num(0.1), fn(square, x()))); }
// On [-1, 1] u rises from 0.2 to 0.8 while v falls from 1.5 to 1.1. So u stays within the domains
// of asin, ln and sqrt, v stays clear of the kink of abs, and u < v throughout, which means min
// follows u and max follows v at every sample. Changing a coefficient can break these conditions
// for several rows at once.
Tree* v() { return sub(num(1.3), mul(num(0.2), x())); }

// The interval belongs to the rule: it must keep the operand in the rule's domain and away from
// poles, with room for the small step taken to either side of each sample.
struct RuleCase {
  const char* name;
  std::function<Tree*()> build;
  double lo, hi;  // sample interval of x
};

// Every unary and binary rule, evaluated at random points against central differences.
TEST(Differentiator, RulesAgreeWithCentralDifferences) {
  // Rows named for a branch stay on it over their interval. For x in [0, 1] u lies between 0.4 and
  // 0.8, so mod 5 does not wrap, u and u - 3 have opposite signs for "upulse inside", and u - 3
  // and u - 4 are both negative for "upulse outside".
  const RuleCase cases[] = {
      {"negate", [] { return fn(negateop, u()); }, -1, 1},
      {"passive", [] { return fn(passive, u()); }, -1, 1},
      {"intpower 0", [] { return fn(intpower, u(), 0); }, -1, 1},
      {"intpower 1", [] { return fn(intpower, u(), 1); }, -1, 1},
      {"intpower 2", [] { return fn(intpower, u(), 2); }, -1, 1},
      {"intpower 3", [] { return fn(intpower, u(), 3); }, -1, 1},
      {"intpower 5", [] { return fn(intpower, u(), 5); }, -1, 1},
      {"intpower -2", [] { return fn(intpower, u(), -2); }, 0, 1},
      {"square", [] { return fn(square, u()); }, -1, 1},
      {"sqrt", [] { return fn(treeop::sqrt, u()); }, 0, 1},
      {"abs", [] { return fn(treeop::abs, v()); }, -1, 1},
      {"asin", [] { return fn(asinop, u()); }, -0.5, 0.5},
      {"acos", [] { return fn(acosop, u()); }, -0.5, 0.5},
      {"atan", [] { return fn(atanop, u()); }, -1, 1},
      {"sin", [] { return fn(sinop, u()); }, -1, 1},
      {"cos", [] { return fn(cosop, u()); }, -1, 1},
      {"tan", [] { return fn(tanop, u()); }, -1, 1},
      {"sinh", [] { return fn(sinhop, u()); }, -1, 1},
      {"cosh", [] { return fn(coshop, u()); }, -1, 1},
      {"tanh", [] { return fn(tanhop, u()); }, -1, 1},
      {"sech", [] { return fn(sechop, u()); }, -1, 1},
      {"coth", [] { return fn(cothhop, u()); }, 0, 1},
      {"csch", [] { return fn(cschop, u()); }, 0, 1},
      {"besj 0", [] { return fn(besjop, u(), 0); }, 0, 1},
      {"besj 1", [] { return fn(besjop, u(), 1); }, 0, 1},
      {"besj 3", [] { return fn(besjop, u(), 3); }, 0, 1},
      {"besy 0", [] { return fn(besyop, u(), 0); }, 0, 1},
      {"besy 1", [] { return fn(besyop, u(), 1); }, 0, 1},
      {"besy 3", [] { return fn(besyop, u(), 3); }, 0, 1},
      {"besi 0", [] { return fn(besiop, u(), 0); }, 0, 1},
      {"besi 1", [] { return fn(besiop, u(), 1); }, 0, 1},
      {"besi 3", [] { return fn(besiop, u(), 3); }, 0, 1},
      {"besk 0", [] { return fn(beskop, u(), 0); }, 0, 1},
      {"besk 1", [] { return fn(beskop, u(), 1); }, 0, 1},
      {"besk 3", [] { return fn(beskop, u(), 3); }, 0, 1},
      {"erf", [] { return fn(erfop, u()); }, -1, 1},
      {"erfc", [] { return fn(erfcop, u()); }, -1, 1},
      {"exp", [] { return fn(expop, u()); }, -1, 1},
      {"log10", [] { return fn(log10op, u()); }, 0, 1},
      {"ln", [] { return fn(logop, u()); }, 0, 1},
      {"recip", [] { return fn(recipop, u()); }, 0, 1},
      {"add", [] { return add(u(), v()); }, -1, 1},
      {"subtract", [] { return sub(u(), v()); }, -1, 1},
      {"multiply", [] { return mul(u(), v()); }, -1, 1},
      {"divide", [] { return dvd(u(), v()); }, -1, 1},
      {"mod", [] { return bin(modop, u(), num(5)); }, 0, 1},
      {"power, constant exponent", [] { return bin(powerop, u(), num(2.7)); }, 0, 1},
      {"power, variable exponent", [] { return bin(powerop, u(), v()); }, 0, 1},
      {"atan2", [] { return bin(atan2op, u(), v()); }, -1, 1},
      {"atan2pi", [] { return bin(atan2piop, u(), v()); }, -1, 1},
      {"min", [] { return bin(minop, u(), v()); }, -1, 1},
      {"max", [] { return bin(maxop, u(), v()); }, -1, 1},
      {"uramp on", [] { return bin(urampf, u(), sub(u(), num(2))); }, 0, 1},
      {"uramp off", [] { return bin(urampf, fn(negateop, u()), v()); }, 0, 1},
      {"upulse inside", [] { return bin(upulsef, u(), sub(u(), num(3))); }, 0, 1},
      {"upulse outside", [] { return bin(upulsef, sub(u(), num(3)), sub(u(), num(4))); }, 0, 1},
      {"if", [] { return tri(ifthen, u(), v(), bin(ltnop, x(), num(0))); }, -1, 1},
      {"swage inside", [] { return tri(swageif, u(), v(), mul(num(0.1), x())); }, -1, 1},
  };
  // One generator with a fixed seed serves the whole table, so the points repeat from run to run.
  // Adding or moving a row shifts the points of the rows after it.
  std::mt19937 rng(23);
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolicFixture f;
    Tree* t = c.build();
    Classifier::classify_rhs(f.m, t);
    Classifier::classify_value(f.m, t, Tree::Scalar);
    // The copy is needed because differentiate uses up its argument, while t itself is still
    // evaluated for the differences below.
    Tree* d = Differentiator::differentiate(f.m, Tree::copy_tree(t), 1);
    std::uniform_real_distribution<double> pick(c.lo, c.hi);
    for (int i = 0; i < 5; ++i) {
      // With h = 1e-5 the truncation error is of order h squared, about 1e-10, and round-off about
      // 1e-16/h = 1e-11. Both lie well under the tolerance of 1e-6; a much smaller h would let
      // round-off grow.
      const double at = pick(rng), h = 1e-5;
      f.evaluator.coords[1] = at + h;
      const double up = f.evaluator.eval(t);
      f.evaluator.coords[1] = at - h;
      const double down = f.evaluator.eval(t);
      // The coordinate still stands at the lower point, so it must return to the centre before the
      // derivative is evaluated there.
      f.evaluator.coords[1] = at;
      const double exact = f.evaluator.eval(d);
      const double numeric = (up - down) / (2 * h);
      // The tolerance is absolute for slopes up to 1 and relative above: a slope of 50 may differ
      // by 5e-5.
      EXPECT_NEAR(exact, numeric, 1e-6 * std::max(1.0, std::fabs(numeric)))
          << c.name << " at x = " << at << ": " << infix(d);
    }
    Free_Tree(&t);
    Free_Tree(&d);
  }
}

struct TagCase {
  int a;
  uint8_t dc1, dc2, dc3, du1;
};

// Coordinate derivatives push onto the tags; one variable derivative; a fourth raises.
TEST(Differentiator, TagsOfVariables) {
  SymbolicFixture f;
  Tree* t = var("u", 1);
  // The steps build on one another, since t is carried through the loop. The newest code goes into
  // dc1 and the older ones move up: after 1, 2 and 3 the tags read 3, 2, 1.
  const TagCase steps[] = {{1, 1, 0, 0, 0}, {2, 2, 1, 0, 0}, {3, 3, 2, 1, 0}};
  for (const TagCase& s : steps) {
    t = Differentiator::differentiate(f.m, t, s.a);
    ASSERT_EQ(t->op, varble);
    // tags() packs one code per byte, with dc1 lowest. The tags of a fresh node supply whatever
    // the untouched fields hold, so the comparison also shows that no other tag changed.
    EXPECT_EQ(t->tags(), Tree(0).tags() | s.dc1 | s.dc2 << 8 | s.dc3 << 16);
  }
  // All three coordinate slots are full by now. The handler in derivative_text frees t, so there
  // is no Free_Tree for it here.
  EXPECT_EQ(derivative_text(f, t, 1), "Error: TOO MANY DERIVATIVES\n");
  Tree* g = tagged(Tree::make(treeop::febasis, 2), 1);
  // tag_deriv works on the node in place and stores the variable's number without its sign. There
  // is a single slot for a variable, so the second one raises even though coordinate slots are
  // still free.
  Differentiator::tag_deriv(g, -3);
  EXPECT_EQ(g->du1, 3);
  EXPECT_THROW(Differentiator::tag_deriv(g, -4), RTException);
  Free_Tree(&g);

  // A Derivative node's recorded codes are reproduced with the new code on top.
  Tree* dn = un(deriv, var("u", 1));
  dn->dc1 = 1;
  dn->dc2 = 2;
  // The wrapper disappears and the variable inside takes its codes: 1, 2 with 3 on top become 3,
  // 1, 2, so the recorded order is kept.
  dn = Differentiator::differentiate(f.m, dn, 3);
  ASSERT_EQ(dn->op, varble);
  EXPECT_EQ(dn->dc1, 3);
  EXPECT_EQ(dn->dc2, 1);
  EXPECT_EQ(dn->dc3, 2);
  Free_Tree(&dn);
}

struct LeafCase {
  std::function<Tree*()> build;
  int a;
  const char* expected;
};

TEST(Differentiator, JacobianLeavesGlobalsAndEdges) {
  // A variable differentiates to its basis leaf only when a names that same variable; a global
  // gives plain 1 instead. Time-derivative leaves gain the factor W/Dt. Edge distance gives (-Ny,
  // Nx), the normal turned by a quarter circle, which is the direction along the edge. A basis
  // leaf raises for a variable and also for a = 0.
  const LeafCase cases[] = {
      {[] { return var("u", 2); }, -2, "tri10"},
      {[] { return var("u", 2); }, -1, " 0"},
      {[] { return leaf(vardot, 2); }, -2, "tri10*W/Dt"},
      {[] { return leaf(globalvar, 1); }, -1, " 1"},
      {[] { return leaf(globalvar, 1); }, 1, " 0"},
      {[] { return leaf(globaldot, 1); }, -1, "W/Dt"},
      {[] { return leaf(febasis, 1); }, -1, "Error: BASIS.U\n"},
      {[] { return leaf(febasis, 1); }, 0, "Error: BASIS.U\n"},
      {[] { return leaf(Edgedistop, 1); }, 1, "-(Ny)"},
      {[] { return leaf(Edgedistop, 1); }, 2, "Nx"},
      {[] { return leaf(Edgedistop, 1); }, 3, "Tz"},
      {[] { return leaf(Edgedistop, 1); }, 4, " 0"},
      {[] { return leaf(cellsize); }, 1, " 0"},
      {[] { return leaf(mode); }, 1, "Error: Can't Differentiate This Function\n"},
  };
  for (const LeafCase& c : cases) {
    SymbolicFixture f;
    // The vector is indexed by variable number with entry 0 unused, so variable 2 gets basis 7.
    f.problem.basis_slot = {0, 0, 7};
    Tree* t = c.build();
    const std::string input = infix(t);
    EXPECT_EQ(derivative_text(f, t, c.a), c.expected) << input;
  }
  SymbolicFixture f;
  f.problem.basis_slot = {0, 0, 7};
  // The text tri10 does not show the stored index, so operator and index are checked on the node
  // itself.
  Tree* b = Differentiator::differentiate(f.m, var("u", 2), -2);
  EXPECT_EQ(b->op, febasis);
  EXPECT_EQ(b->index, 7);
  Free_Tree(&b);
  // Code 6 stays on the global as a tag, whereas coordinate 1 made the same leaf 0 in the table
  // above.
  Tree* g = Differentiator::differentiate(f.m, leaf(globalvar, 1), 6);
  EXPECT_EQ(g->op, globalvar);
  EXPECT_EQ(g->dc1, 6);
  Free_Tree(&g);
}

struct CylinderCase {
  char axis;
  int code, a;
  const char* expected;
};

TEST(Differentiator, CylinderRadiusAndAngle) {
  // Code 4 is the radius and code 5 the angle. About x, c_4 squared is c_2 squared plus c_3
  // squared: with c_2 = 3 and c_3 = 4 the radius is 5, its derivative by 2 is 0.6 and the angle's
  // is -4/25 = -0.16. About y, coordinate 1 takes the place of 2. Along the axis, without an axis,
  // or by a variable the result is 0.
  const CylinderCase cases[] = {
      {'x', 4, 2, "c_2/c_4"},         {'x', 4, 3, "c_3/c_4"},          {'x', 4, 1, " 0"},
      {'x', 5, 2, "-(c_3/Sqr(c_4))"}, {'x', 5, 3, "c_2/Sqr(c_4)"},     {'y', 4, 1, "c_1/c_4"},
      {'y', 5, 1, "-(c_3/Sqr(c_4))"}, {'y', 5, 3, "c_1/Sqr(c_4)"},     {'y', 4, 2, " 0"},
      {0, 4, 2, " 0"},            {0, 5, 3, " 0"},             {'x', 4, -1, " 0"},
  };
  for (const CylinderCase& c : cases) {
    SymbolicFixture f;
    f.problem.cylinder_axis = c.axis;
    EXPECT_EQ(derivative_text(f, coord(c.code), c.a), c.expected) << c.axis << c.code << c.a;
  }
}

TEST(Differentiator, TablesByTheChainRule) {
  SymbolicFixture f;
  Table* table = &f.formulas.params.tables.add("t.tbl");
  table->args[0] = 1;      // X
  // Variables are stored with an offset of 4, which keeps them apart from the coordinate codes:
  // variable 2 becomes 6.
  table->args[1] = 4 + 2;  // variable 2
  const int k = table->number;
  f.problem.first_basis = 5;
  // The argument is x itself, so its inner derivative is 1 and the product reduces to the tagged
  // table leaf.
  Tree* by_x = Differentiator::differentiate(f.m, leaf(tableval, k), 1);
  ASSERT_EQ(by_x->op, tableval);
  EXPECT_EQ(by_x->dc1, 1);
  Free_Tree(&by_x);
  // Only the second argument varies with variable 2, so the table's slope along it, tagged 2, is
  // multiplied by the basis leaf. That leaf's index is first_basis here, as no basis_slot is set.
  Tree* by_u = Differentiator::differentiate(f.m, leaf(tableval, k), -2);
  ASSERT_EQ(by_u->op, mulop);
  EXPECT_EQ(by_u->left->op, tableval);
  EXPECT_EQ(by_u->left->dc1, 2);
  EXPECT_EQ(by_u->right->op, febasis);
  EXPECT_EQ(by_u->right->index, 5);
  Free_Tree(&by_u);
  // A table leaf already holding two derivative tags gives 0 for a third, where a variable would
  // accept one more.
  EXPECT_EQ(derivative_text(f, tagged(leaf(tableval, k), 1, 2), 1), " 0");
}

TEST(Differentiator, FitItemsKeepTheirDerivativeTerms) {
  SymbolicFixture f;
  f.problem.variable_count = f.problem.var_global_count = 2;
  f.problem.basis_slot = {0, 0, 7};
  const int k = f.fits.add(mul(fn(square, x()), var("u", 2)));
  // The leaf stays a fit value and is only tagged with the variable. The differentiated integrand
  // is kept in the item, in fitjterms under the variable's number: x squared times u gives x
  // squared times the basis.
  Tree* d = Differentiator::differentiate(f.m, leaf(valop, k), -2);
  EXPECT_EQ(d->op, valop);
  EXPECT_EQ(d->du1, 2);
  Free_Tree(&d);
  FitItem* item = f.fits.item(k);
  EXPECT_TRUE(item->has_jacobian);
  ASSERT_GE(item->fitjterms[0].length, 2);
  EXPECT_EQ(infix(item->fitjterms[0][2]), "Sqr(x)*tri10");
  d = Differentiator::differentiate(f.m, leaf(valop, k), 1);
  EXPECT_EQ(d->dc1, 1);
  Free_Tree(&d);
  EXPECT_EQ(item->dvalues.size(), 7u);
  // Coordinate derivatives have their own terms, here by the product rule: x squared times u.X,
  // plus 2*x times u.
  EXPECT_EQ(infix(item->fitdterms[0][1]), "(Sqr(x)*u.X)+( 2*(x*u))");
  // A derivative that is zero replaces the leaf.
  const int flat = f.fits.add(fn(square, x()));
  EXPECT_EQ(derivative_text(f, leaf(valop, flat), 2), " 0");
}

// An integral over some regions does not vary with the unknowns of a compartment outside
// them: its derivative there is 0, in the fit rule and while integral Jacobians are built.
TEST(Differentiator, IntegralsAreConstantOutsideTheirRegions) {
  struct Case {
    const char* name;
    int op, compartment;
    bool integral_jacobian, zero;
  } cases[] = {
      {"volume, own region", volint, 2, false, false},
      {"volume, other region", volint, 1, false, true},
      {"volume, third region", volint, 3, false, true},
      {"volume, global context", volint, 0, false, false},
      {"volume, other region, integral Jacobian", volint, 1, true, true},
      {"volume, own region, integral Jacobian", volint, 2, true, false},
      {"surface, other region", surfint, 1, false, true},
      {"boundary, other region, integral Jacobian", bdryint, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolicFixture f;
    f.problem.variable_count = f.problem.var_global_count = 1;
    f.problem.region_count = 3;
    f.problem.basis_slot = {0, 5};
    // The integrand u*u has the derivative 2*u times the basis, so a 0 can only come from the
    // region test.
    const int k = f.fits.add(mul(var("u"), var("u")));
    FitItem* item = f.fits.item(k);
    item->region_set.resize(3, 3);
    item->region_set.clear();
    // The integral covers region 2 alone, which puts compartments 1 and 3 outside it. Compartment
    // 0 names no region and keeps the derivative.
    item->region_set.set(2);
    f.m.compartment = c.compartment;
    f.problem.integral_jacobian = c.integral_jacobian;
    Tree* d = Differentiator::differentiate(f.m, leaf(c.op, k), -1);
    if (c.zero) {
      EXPECT_EQ(infix(d), " 0");
    } else {
      EXPECT_NE(infix(d), " 0");
      // While integral Jacobians are built the derivative moves under the integral sign, so the
      // fit leaf becomes an integral or bintegral node. Otherwise the operator stays as it was.
      EXPECT_EQ(d->op, c.integral_jacobian ? (c.op == volint ? integral : bintegral) : c.op);
    }
    Free_Tree(&d);
  }
  // An item that lists no region reaches every compartment.
  SymbolicFixture f;
  f.problem.variable_count = f.problem.var_global_count = 1;
  f.problem.basis_slot = {0, 5};
  const int k = f.fits.add(var("u"));
  f.m.compartment = 4;
  Tree* d = Differentiator::differentiate(f.m, leaf(volint, k), -1);
  EXPECT_EQ(d->op, volint);
  Free_Tree(&d);
}

TEST(Differentiator, Gradient3AndCurvature) {
  SymbolicFixture f;
  Tree* s = add(fn(square, x()), fn(square, y()));
  // Unlike differentiate, gradient3 and gradient3_vector leave their argument alone, so s, g and c
  // are three separate trees and each needs its own Free_Tree.
  Tree* g = Differentiator::gradient3(f.m, s);
  EXPECT_EQ(infix(g), "vector( 2*x, 2*y, 0)");
  Tree* c = Differentiator::gradient3_vector(f.m, g);
  // The components read as the second derivatives xx, xy and yy. The diagonal xx, yy, zz would
  // print 2, 2, 0 for this function.
  EXPECT_EQ(infix(c), "vector( 2, 0, 2)");
  Free_Tree(&s);
  Free_Tree(&g);
  Free_Tree(&c);
}

}  // namespace

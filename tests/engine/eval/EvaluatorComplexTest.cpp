// Complex values against hand results: arithmetic of complex and real operands, the complex
// functions, eigenvalues at the current mode, REAL, IMAG, CABS and CARG through the scalar
// dispatcher, the conditional, common subexpressions, and division by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "support/ValueBench.h"

using namespace treeop;
using tb::num;

namespace {

constexpr int C = Tree::Complex;
// The arccosine of -1 gives pi to double precision, matching the CEXP, CLOG and CARG expectations,
// which are compared to about 1e-15.
const double pi = std::acos(-1.0);

Tree* cx(double re, double im) { return ValueBench::bin(complexval, num(re), num(im), C); }
// The operands keep their own class, so a plain num() beside a complex node exercises the mixed
// real and complex paths, as in 2/(1+i).
Tree* cbin(int op, Tree* a, Tree* b) { return ValueBench::bin(op, a, b, C); }
Tree* cun(int op, Tree* a) { return ValueBench::un(op, a, C); }

}  // namespace

TEST(EvaluatorComplexTest, HandResults) {
  ValueBench b;
  // Modes count from 1 and entry 0 is padding: the LAMBDA row expects 19.5 - i, entry 1, before
  // the test changes current_mode.
  b.slot->eigen_real = {0, 19.5, 49.25};
  b.slot->eigen_imag = {0, -1, 2};
  struct Case {
    const char* what;
    // A builder rather than a tree, so that each tree is allocated only when its row runs and is
    // then owned by the loop's Owned.
    std::function<Tree*()> tree;
    // Worked by hand, for example (1+2i)/(3-i) = (1+2i)(3+i)/10 = (1+7i)/10. With a zero divisor,
    // 0/0 gives 0, while (1+2i)/0 gives each numerator part times 1.0e37f.
    double re, im;
  } cases[] = {
      {"(1+2i)(3-i)", [] { return cbin(mulop, cx(1, 2), cx(3, -1)); }, 5, 5},
      {"(1+2i)/(3-i)", [] { return cbin(divop, cx(1, 2), cx(3, -1)); }, 0.1, 0.7},
      {"2/(1+i)", [] { return cbin(divop, num(2), cx(1, 1)); }, 1, -1},
      {"(2+4i)/2", [] { return cbin(divop, cx(2, 4), num(2)); }, 1, 2},
      {"2 - (1+2i)", [] { return cbin(subop, num(2), cx(1, 2)); }, 1, -2},
      {"(1+2i) + 3", [] { return cbin(addop, cx(1, 2), num(3)); }, 4, 2},
      {"(1+2i) - (1+i)", [] { return cbin(subop, cx(1, 2), cx(1, 1)); }, 0, 1},
      {"3 (1+2i)", [] { return cbin(mulop, num(3), cx(1, 2)); }, 3, 6},
      {"(1+2i)^2", [] { return cun(treeop::square, cx(1, 2)); }, -3, 4},
      {"-(1+2i)", [] { return cun(negateop, cx(1, 2)); }, -1, -2},
      {"CEXP(i pi)", [] { return cun(cexpop, cx(0, pi)); }, -1, 0},
      {"CEXP(0, pi/2)", [] { return cbin(cexpop2, num(0), num(pi / 2)); }, 0, 1},
      {"CSQRT(-4)", [] { return cun(csqrtop, cx(-4, 0)); }, 0, 2},
      {"CSQRT(3, 4)", [] { return cbin(csqrtop2, num(3), num(4)); }, 2, 1},
      {"CLOG(-1)", [] { return cun(clogop, cx(-1, 0)); }, 0, pi},
      {"CLOG(0, 1)", [] { return cbin(clog2, num(0), num(1)); }, 0, pi / 2},
      {"CONJ(1+2i)", [] { return cun(conjg, cx(1, 2)); }, 1, -2},
      {"COMPLEX0", [] { return ValueBench::of(tb::leaf(complex0), C); }, 0, 0},
      {"LAMBDA", [] { return ValueBench::of(tb::leaf(Lambda), C); }, 19.5, -1},
      {"0/0", [] { return cbin(divop, cx(0, 0), cx(0, 0)); }, 0, 0},
      {"(1+2i)/0", [] { return cbin(divop, cx(1, 2), num(0)); }, 1.0e37f * 1.0, 2 * static_cast<double>(1.0e37f)},
      {"IF 1", [] { return ValueBench::of(tb::tri(ifthen, cx(1, 2), cx(3, 4), num(1)), C); }, 1, 2},
      {"IF 0", [] { return ValueBench::of(tb::tri(ifthen, cx(1, 2), cx(3, 4), num(0)), C); }, 3, 4},
  };
  for (const Case& c : cases) {
    tb::Owned t(c.tree());
    // Nonzero start values, so rows expecting 0 pass only if the evaluator really writes both
    // parts.
    double z[2] = {9, 9};
    EXPECT_EQ(b.ev.eval_complex(z, t.t), Tree::Complex) << c.what;
    // The tolerance is absolute up to magnitude 1 and relative above it; the 1e37 row could not
    // meet a fixed 1e-15.
    EXPECT_NEAR(z[0], c.re, 1e-15 * std::max(1.0, std::fabs(c.re))) << c.what;
    EXPECT_NEAR(z[1], c.im, 1e-15 * std::max(1.0, std::fabs(c.im))) << c.what;
    // Through the scalar dispatcher.
    const double parts[4] = {c.re, c.im, std::hypot(c.re, c.im), std::atan2(c.im, c.re)};
    // Same order as parts: the index k pairs each operator with its expected value.
    const int ops[4] = {realpart, imagpart, cabsop, cargop};
    for (int k = 0; k < 4; ++k) {
      // The first three passes borrow the tree that t owns; the last works on a copy, which is
      // freed together with s.
      Tree* arg = k == 3 ? Tree::copy_tree(t.t) : t.t;
      Tree* s = tb::un(ops[k], arg);
      const double v = b.ev.eval(s);
      EXPECT_NEAR(v, parts[k], 1e-15 * std::max(1.0, std::fabs(parts[k]))) << c.what << " " << Tree::op_name(ops[k]);
      // Detaches the borrowed operand before Free_Tree, otherwise t would release the same nodes a
      // second time.
      s->left = k == 3 ? s->left : nullptr;
      Free_Tree(&s);
    }
  }
  // The eigenvalue of the current mode.
  b.slot->current_mode = 2;
  tb::Owned lambda(ValueBench::of(tb::leaf(Lambda), C));
  double z[2];
  b.ev.eval_complex(z, lambda.t);
  EXPECT_EQ(z[0], 49.25);
  EXPECT_EQ(z[1], 2);
  // A real argument of REAL and CABS is its own complex value.
  tb::Owned real(tb::un(cabsop, num(-3)));
  EXPECT_EQ(b.ev.eval(real.t), 3);
  // A null tree returns 0 instead of a value class.
  EXPECT_EQ(b.ev.eval_complex(z, nullptr), 0);
}

// The unmarked IF evaluates the chosen branch only; the marked IF checks both and rejects
// branches of different moduli.
TEST(EvaluatorComplexTest, AnIfEvaluatesOneBranchUnlessMarked) {
  ValueBench b;
  double z[2];
  // The third operand is the condition; 1 picks the first branch, leaving the logarithm of zero in
  // the branch not taken.
  tb::Owned one(ValueBench::of(tb::tri(ifthen, cx(1, 2), cun(clogop, cx(0, 0)), num(1)), C));
  b.ev.eval_complex(z, one.t);
  EXPECT_EQ(z[0], 1);
  EXPECT_EQ(z[1], 2);
  tb::Owned same(ValueBench::of(tb::tri(ifthen, cx(3, 4), cx(5, 0), num(0)), C));
  // A nonzero index is the mark. The moduli agree, |3+4i| = |5| = 5, so different values still
  // pass, and condition 0 yields the second branch.
  same->index = 1;
  b.ev.eval_complex(z, same.t);
  EXPECT_EQ(z[0], 5);
  tb::Owned differ(ValueBench::of(tb::tri(ifthen, cx(3, 4), cx(1, 0), num(0)), C));
  // Here the moduli are 5 and 1, so the check raises.
  differ->index = 1;
  EXPECT_EQ(raised([&] { b.ev.eval_complex(z, differ.t); }), "Error: Discontinuous conditional in Jacobian\n");
}

TEST(EvaluatorComplexTest, CommonSubexpressionsAndBadInput) {
  ValueBench b;
  double z[2];
  Tree* def = cun(subdef, cx(1, 2));
  // The index names the slot that the subref below reads back.
  def->index = 3;
  tb::Owned d(def);
  EXPECT_EQ(b.ev.eval_complex(z, d.t), C);
  tb::Owned ref(ValueBench::of(tb::leaf(subref, 3), C));
  // Cleared so that 1 and 2 must come from the stored slot, not from the evaluation of the
  // definition.
  z[0] = z[1] = 0;
  b.ev.eval_complex(z, ref.t);
  EXPECT_EQ(z[0], 1);
  EXPECT_EQ(z[1], 2);
  tb::Owned beyond(ValueBench::of(tb::leaf(subref, 40), C));
  EXPECT_EQ(raised([&] { b.ev.eval_complex(z, beyond.t); }), "Error: Illegal common subexpression reference\n");
  // A real constant is accepted as an operand of complex arithmetic, but not as the root passed to
  // eval_complex.
  tb::Owned real(num(1));
  EXPECT_NE(raised([&] { b.ev.eval_complex(z, real.t); }).find("ILLEGAL OPERATOR"), std::string::npos);
  // The complex class alone is not enough: the operator itself must have a complex form here, and
  // sinop is rejected.
  tb::Owned sine(cun(sinop, cx(1, 2)));
  EXPECT_NE(raised([&] { b.ev.eval_complex(z, sine.t); }).find("ILLEGAL OPERATOR"), std::string::npos);
  // With the trap set, a zero divisor raises instead of returning the scaled numerator expected in
  // HandResults.
  b.slot->DIVTRAP = 1;
  tb::Owned zero(cbin(divop, cx(1, 2), cx(0, 0)));
  EXPECT_EQ(raised([&] { b.ev.eval_complex(z, zero.t); }), "Error: Divide by Zero\n");
}

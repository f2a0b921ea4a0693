// Weak forms: the distribution of terms to the volume, flux and upwind accumulators, the
// pull-up of derivatives, the combination of fluxes and the finishing rewrites; and the
// identity that the divergence of the flux plus the volume part gives back the term.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "support/Raised.h"
#include "support/SymbolicFixture.h"

using namespace treeop;
using namespace tb;

namespace {

Tree* D(int k, Tree* t) {
  Tree* d = un(deriv, t);
  d->dc1 = static_cast<uint8_t>(k);
  return d;
}

// The three accumulators of one distribution.
struct Accumulators {
  Owned G{Tree::make(integral, 3)};
  Owned P{Tree::make(kkkxyz)};
  Owned U{Tree::make(integral, 2)};
};

struct Weak : ::testing::Test {
  SymbolicFixture f;
  std::string text(Tree* t) { return infix(Owned(t).t); }
  std::string shown(const Tree* t) { return t ? infix(t) : "(empty)"; }
};

TEST_F(Weak, TermsGoWhereTheirOrderSends) {
  Tree* const none = nullptr;
  struct Case {
    const char* what;
    Tree* term;
    bool first_order;
    Tree* G;   // expected volume content
    Tree* P1;  // expected flux along x
  };
  // Order-0 factors are coordinates.
  Case cases[] = {
      {"u*c", mul(var("u"), coord(2)), false, add(nullptr, mul(var("u"), coord(2))), none},
      {"D1(k*D1(u))", D(1, mul(coord(2), D(1, var("u")))), false, none,
       add(nullptr, mul(coord(2), D(1, var("u"))))},
      {"D1(u)*c", mul(D(1, var("u")), coord(2)), true,
       sub(nullptr, mul(var("u"), D(1, coord(2)))), add(nullptr, mul(var("u"), coord(2)))},
      {"c*D1(u)", mul(coord(2), D(1, var("u"))), true,
       sub(nullptr, mul(var("u"), D(1, coord(2)))), add(nullptr, mul(var("u"), coord(2)))},
      {"D1(u)/c", dvd(D(1, var("u")), coord(2)), true,
       sub(nullptr, mul(var("u"), D(1, un(recipop, coord(2))))),
       add(nullptr, dvd(var("u"), coord(2)))},
      {"D1(u)*D1(v)", mul(D(1, var("u")), D(1, var("v", 2))), false,
       add(nullptr, mul(D(1, var("u")), D(1, var("v", 2)))), none},
      {"D1(u)", D(1, var("u")), false, add(nullptr, D(1, var("u"))), none},
      {"D1(u) first parts", D(1, var("u")), true, none, add(nullptr, var("u"))},
      {"-(D1(u)*c)", un(negateop, mul(D(1, var("u")), coord(2))), true,
       add(nullptr, mul(var("u"), D(1, coord(2)))), sub(nullptr, mul(var("u"), coord(2)))},
  };
  for (Case& k : cases) {
    Accumulators a;
    const std::string term = infix(k.term);
    const bool parted = k.P1 != nullptr;
    f.m.galerkinize(k.term, a.G.t, a.P.t, a.U.t, k.first_order);
    EXPECT_EQ(shown(a.G->left), k.G ? text(k.G) : "(empty)") << k.what;
    EXPECT_EQ(shown(a.P->left), k.P1 ? text(k.P1) : "(empty)") << k.what;
    EXPECT_EQ(a.P->right, nullptr) << k.what;
    if (parted) {
      // The upwind accumulator holds a copy of the whole term, under the term's sign.
      EXPECT_NE(a.U->left, nullptr) << k.what;
    } else {
      EXPECT_EQ(a.U->left, nullptr) << k.what << " " << term;
    }
  }
}

TEST_F(Weak, UpwindGetsACopyOfThePartedTerm) {
  Accumulators a;
  Owned expected(D(1, mul(coord(2), D(1, var("u")))));
  f.m.galerkinize(Tree::copy_tree(expected.t), a.G.t, a.P.t, a.U.t, false);
  ASSERT_NE(a.U->left, nullptr);
  EXPECT_EQ(a.U->left->op, addop);
  EXPECT_EQ(infix(a.U->left->right), infix(expected.t));
}

TEST_F(Weak, PullupMovesTagsAndMergesEqualDerivatives) {
  Owned u(f.m.pullup(tagged(var("u"), 1, 2)));
  ASSERT_EQ(u->op, deriv);
  EXPECT_EQ(u->dc1, 1);
  EXPECT_EQ(u->left->op, varble);
  EXPECT_EQ(u->left->dc1, 2);
  EXPECT_EQ(u->left->dc2, 0);
  Owned merged(f.m.pullup(add(D(1, var("u")), D(1, var("v", 2)))));
  EXPECT_EQ(infix(merged.t), text(D(1, add(var("u"), var("v", 2)))));
  // -(D a) becomes D(-a); a second derivative loses its innermost tag to a new node.
  Owned negated(f.m.pullup(un(negateop, D(2, var("u")))));
  EXPECT_EQ(infix(negated.t), text(D(2, un(negateop, var("u")))));
  Tree* second = D(1, var("u"));
  second->dc2 = 2;
  Owned split(f.m.pullup(second));
  EXPECT_EQ(split->dc2, 0);
  ASSERT_EQ(split->left->op, deriv);
  EXPECT_EQ(split->left->dc1, 2);
  // In a product the factor of highest order comes outermost: c*(D1(u)*d) -> D1(u)*(c*d).
  Owned product(f.m.pullup(mul(coord(2), mul(D(1, var("u")), coord(3)))));
  ASSERT_EQ(product->op, mulop);
  EXPECT_EQ(product->left->op, deriv);
}

TEST_F(Weak, CombineXyzInTwoDimensions) {
  f.problem.dimension = 2;
  Owned P1(tri(kkkxyz, var("a"), var("b"), var("c")));
  Owned P2(tri(kkkxyz, var("d"), var("e"), var("g")));
  Owned sum(f.m.combine_xyz(P1.t, P2.t, integral, 1));
  ASSERT_EQ(sum->op, addop);
  for (int k = 1; k <= 2; ++k) {
    const Tree* term = sum->child(k);
    ASSERT_EQ(term->op, integral);
    EXPECT_EQ(term->index, 1);
    EXPECT_EQ(term->dc1, k);
    EXPECT_EQ(infix(term->left), text(add(var(k == 1 ? "a" : "b"), var(k == 1 ? "d" : "e"))));
  }
}

TEST_F(Weak, StripUpwindAndNegateIntoIntegral) {
  // Integral[3](a) + Integral[2](b).
  Tree* form = add(un(integral, var("a")), un(integral, var("b")));
  form->left->index = 3;
  form->right->index = 2;
  Owned result(f.m.strip_upwind(form));
  ASSERT_EQ(result->op, integral);
  EXPECT_EQ(result->index, 1);
  EXPECT_EQ(infix(result->left), text(var("a")));
  Owned n(f.m.negate_into_integral(un(negateop, un(bintegral, var("a")))));
  ASSERT_EQ(n->op, bintegral);
  EXPECT_EQ(infix(n->left), text(un(negateop, var("a"))));
  Owned kept(f.m.negate_into_integral(un(negateop, var("a"))));
  EXPECT_EQ(kept->op, negateop);
}

// Values of trees whose only variable is u(x, y) = sin(x) + x*y*y; derivatives by central
// differences of their operand.
struct Field {
  double x = 0, y = 0;
  double value(const Tree* t) {
    if (!t) return 0;
    switch (t->op) {
      case realval: return t->val;
      case coordop: return t->index == 1 ? x : y;
      case varble: return std::sin(x) + x * y * y;
      case addop: return value(t->left) + value(t->right);
      case subop: return value(t->left) - value(t->right);
      case mulop: return value(t->left) * value(t->right);
      case divop: return value(t->left) / value(t->right);
      case negateop: return -value(t->left);
      case recipop: return 1 / value(t->left);
      case deriv: {
        const double h = 1e-4;
        double& c = t->dc1 == 1 ? x : y;
        const double saved = c;
        c = saved + h;
        const double up = value(t->left);
        c = saved - h;
        const double down = value(t->left);
        c = saved;
        return (up - down) / (2 * h);
      }
      default: ADD_FAILURE() << "op " << int(t->op); return 0;
    }
  }
};

TEST_F(Weak, DivergenceOfTheFluxPlusTheVolumePartIsTheTerm) {
  std::mt19937 random(7);
  auto factor = [&](int depth) {
    // A small order-0 expression of the coordinates.
    std::function<Tree*(int)> build = [&](int d) -> Tree* {
      const int pick = static_cast<int>(random() % (d > 0 ? 4 : 2));
      if (pick == 0) return coord(1 + static_cast<int>(random() % 2));
      if (pick == 1) return num(1 + static_cast<int>(random() % 3));
      // Operands built in a fixed order, so that every compiler draws the same trees.
      Tree* left = build(d - 1);
      Tree* right = build(d - 1);
      return pick == 2 ? add(left, right) : mul(left, right);
    };
    return build(depth);
  };
  for (int trial = 0; trial < 12; ++trial) {
    const int k = 1 + trial % 2;
    auto F = [&] { return mul(var("u"), factor(1)); };
    Tree* term = nullptr;
    switch (trial % 3) {
      case 0: term = mul(D(k, F()), factor(2)); break;
      case 1: term = dvd(D(k, F()), add(num(2), mul(coord(1), coord(1)))); break;
      default: term = sub(D(k, mul(factor(1), D(3 - k, var("u")))), mul(var("u"), factor(1)));
    }
    Owned original(Tree::copy_tree(term));
    Accumulators a;
    f.m.galerkinize(term, a.G.t, a.P.t, a.U.t, true);
    Field field;
    for (double px : {0.3, -1.1}) {
      for (double py : {0.7, 2.0}) {
        field.x = px;
        field.y = py;
        double rebuilt = field.value(a.G->left);
        for (int c = 1; c <= 2; ++c) {
          Owned divergence(D(c, a.P->child(c) ? Tree::copy_tree(a.P->child(c)) : num(0)));
          rebuilt += field.value(divergence.t);
        }
        const double exact = field.value(original.t);
        EXPECT_NEAR(rebuilt, exact, 1e-6 * std::max(1.0, std::fabs(exact)))
            << trial << " " << infix(original.t);
      }
    }
  }
}

TEST_F(Weak, IllegalOperatorsInPullup) {
  Owned call(Tree::make(treeop::function, 1));
  EXPECT_NE(raised([&] { f.m.pullup(call.t); }).find("ILLEGAL OPERATOR"), std::string::npos);
}

}  // namespace

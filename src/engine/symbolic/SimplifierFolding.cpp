// Simplifier constant folding: the values of functions at constant arguments, relations and
// logical operators, integer and general powers.
#include <cmath>
#include <cstdio>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "math/NumericHelpers.h"
#include "math/SpecialFunctions.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace Simplifier {

namespace {
// Floor for the arguments of logarithms: at or below it they yield log(1e-300), about -690.78, or
// -300 in base 10, instead of an infinity or NaN.
constexpr double tiny = 1e-300;
constexpr double big = 1e300;
// The natural logarithm of big, so the cut-off in expop meets the exponential where it reaches
// 1e300.
constexpr double max_exp = 690.7755279;
constexpr double ln10 = 2.302585092994046;
constexpr double inverse_tolerance = 1.00001;

// Expects a constant node; a realzero counts as 0 without its val being read.
double value(const Tree* t) { return t->op == realzero ? 0.0 : t->val; }

// Rewrites the node in place and reports the change through flag, so a rule can return the result
// directly.
Tree* constant(Tree* node, double x, uint8_t& flag) {
  Tree::make_constant(node, x);
  flag = 1;
  return node;
}

}  // namespace

// Extends the root to negative arguments as an odd function: -9 gives -3.
double funeval_sqrt(double x) { return x >= 0 ? std::sqrt(x) : -std::sqrt(-x); }

double funeval(const Tree* node, double x) {
  switch (node->op) {
    case square: return x * x;
    case treeop::sqrt: return funeval_sqrt(x);
    case treeop::abs: return std::fabs(x);
    case asinop:
    case acosop:
      if (std::fabs(x) > inverse_tolerance)
        Parse_Error(node, node->op == asinop ? "ASIN Argument Out of Range"
                                             : "ACOS Argument Out of Range");
      // Rounding may leave an argument just outside the domain: 1.000005 passes the check above
      // and is clamped to 1, where std::asin would otherwise return NaN.
      x = std::fmax(-1.0, std::fmin(1.0, x));
      return node->op == asinop ? std::asin(x) : std::acos(x);
    case atanop: return std::atan(x);
    case sinop: return std::sin(x);
    case cosop: return std::cos(x);
    case tanop: return std::tan(x);
    case sinhop: return std::sinh(x);
    case coshop: return std::cosh(x);
    case tanhop: return std::tanh(x);
    case sechop: return 1 / std::cosh(x);
    case cothhop: return std::cosh(x) / std::sinh(x);
    case cschop: return 1 / std::sinh(x);
    case erfcop: return Erfc(x);
    case erfop: return 1 - Erfc(x);
    case expop: return x < -max_exp ? 0 : x > max_exp ? big : std::exp(x);
    case logop: return x > tiny ? std::log(x) : std::log(tiny);
    case log10op: return (x > tiny ? std::log(x) : std::log(tiny)) / ln10;
    case recipop: return 1 / x;
    // Zero counts as positive here and in the step below: both give 1.
    case signop: return x < 0 ? -1 : 1;
    case ustepf: return x < 0 ? 0 : 1;
    // This call must not return, as no value follows it.
    default: Tree::illegal_operator(node, "Expression Simplifier");
  }
}

double funeval2(const Tree* node, double x, double y) {
  switch (node->op) {
    // The result takes the sign of x: -5 and 3 give -2.
    case modop: return std::fmod(x, y);
    case atan2op: return std::atan2(x, y);
    case minop: return x < y ? x : y;
    case maxop: return x > y ? x : y;
    // The quotient is reached only with x >= 0 and y < 0, so its divisor is positive: x = 1, y =
    // -3 gives 0.25.
    case urampf: return x < 0 ? 0 : y < 0 ? x / (x - y) : 1;
    case upulsef: {
      // Half-width of the smoothed edges, 1% of x - y: x = 1, y = -1 gives 0.02. The first edge's
      // Half_erfc argument runs from 4 at x = -w to -4 at x = w. With w = 0 neither division is
      // reached, and x < y gives 0.
      const double w = 0.01 * (x - y);
      if (x < -w || y > w) return 0;
      if (x < w) return Half_erfc(-4 * x / w);
      if (y > -w) return Half_erfc(4 * y / w);
      return 1;
    }
    default: Tree::illegal_operator(node, "Expression Simplifier");
  }
}

Tree* relations(Modifier&, Tree* node, uint8_t& flag) {
  Tree* l = node->left;
  Tree* r = node->right;
  if (is_constant(l) && is_constant(r)) {
    const double a = value(l), b = value(r);
    bool truth = false;
    switch (node->op) {
      case ltnop: truth = a < b; break;
      case leqop: truth = a <= b; break;
      case equop: truth = a == b; break;
      case neqop: truth = a != b; break;
      case geqop: truth = a >= b; break;
      case gtrop: truth = a > b; break;
      // An operand is true only when greater than 0, so a negative one counts as false.
      case logor: truth = a > 0 || b > 0; break;
      default: truth = a > 0 && b > 0; break;
    }
    return constant(node, truth ? 1 : 0, flag);
  }
  if (l->op == negateop && r->op == negateop) {
    node->left = keep(r, 1);
    node->right = keep(l, 1);
    flag = 1;
    return node;
  }
  // Equal indices mean one value on both sides, so a comparison is settled without knowing it.
  if ((l->op == subdef || l->op == subref) && r->op == subref && l->index == r->index) {
    switch (node->op) {
      case leqop: case equop: case geqop: return constant(node, 1, flag);
      case ltnop: case neqop: case gtrop: return constant(node, 0, flag);
      default: return node;  // Or and And of one value: left for the evaluator
    }
  }
  return node;
}

Tree* intpowers(Modifier&, Tree* node, uint8_t& flag) {
  Tree* base = node->left;
  const int n = node->index;
  if (base->op == realzero) return constant(node, 0, flag);
  if (base->op == realval) {
    const double v = int_power(n, base->val);
    // An overflowing power, such as 1e200 squared, stays unfolded and leaves flag alone.
    if (!std::isfinite(v)) return node;
    return constant(node, v, flag);
  }
  if (n == 0) return constant(node, 1, flag);
  if (n == 1) {
    flag = 1;
    return keep(node, 1);
  }
  if (n == 2) {
    Tree::set_op(node, square, 0);
    flag = 1;
    return node;
  }
  return node;
}

Tree* powerfuns(Modifier& m, Tree* node, uint8_t& flag) {
  // A negative constant to a constant fractional power other than 0.5 has no real value:
  // the script stops at the power with the evaluator's report, rather than running on with
  // the value the evaluator tolerates (0) or with a NaN.
  const Tree* base = node->left;
  const Tree* exponent = node->right;
  // Stops (-8)^1.5 but lets (-8)^2 and (-4)^0.5 through. Being outside the try, this report cannot
  // be replaced by the general message of the catch.
  if (base->op == realval && base->val < 0 && exponent->op == realval && exponent->val != 0.5 &&
      exponent->val != std::trunc(exponent->val)) {
    char text[128];
    snprintf(text, sizeof text, Evaluator::fractional_text, exponent->val, base->val);
    Parse_Error(node, text);
  }
  try {
    Tree* b = node->left;
    Tree* e = node->right;
    if (b->op == realval) {
      if (e->op == realval || e->op == realzero) {
        // For (-4)^0.5 pow returns NaN, and the next test turns that into -2.
        const double v = std::pow(b->val, value(e));
        // x^0.5 is Sqrt(x) for every base, so a negative base takes the square root's
        // value (-Sqrt(-x)), as Sqrt(x) and x^0.5 of a definition do.
        if (!std::isfinite(v) && value(e) == 0.5) return constant(node, funeval_sqrt(b->val), flag);
        // An overflow is left for the evaluator.
        if (!std::isfinite(v)) return node;
        return constant(node, v, flag);
      }
      if (b->val == 1) {
        flag = 1;
        return keep(node, 1);
      }
    }
    // Precedes the classification, so a complex base to the power 0 also becomes 1.
    if (e->op == realzero) return constant(node, 1, flag);
    // A complex power is rewritten as exp(e * log(b)). The old node becomes the product, with the
    // exponent on its left and the logarithm, which now holds b, on its right. Whole exponents of
    // complex bases take this route too, because it comes before the exponent tests.
    if (Classifier::classify_value(m, b, Tree::Scalar) == Tree::Complex) {
      Tree* log = Tree::new_unop(b, clogop);
      node->left = e;
      node->right = log;
      Tree::set_op(node, mulop);
      Tree* exp = Tree::new_unop(node, cexpop);
      exp->valclass = Tree::Complex;
      flag = 1;
      return exp;
    }
    if (e->op == realval) {
      const double x = e->val;
      if (x == 1) {
        flag = 1;
        return keep(node, 1);
      }
      if (x == 0.5) {
        // The square root has a single operand, so the exponent is released before the operator
        // changes.
        Free_Tree(&node->right);
        Tree::set_op(node, treeop::sqrt);
        flag = 1;
        return node;
      }
      // A whole exponent within the integer powers' range (a larger one would not convert).
      if (std::fabs(x) <= 2147483647.0 && x == std::trunc(x)) {
        Free_Tree(&node->right);
        Tree::set_op(node, intpower, static_cast<int>(x));
        // Set here because intpowers leaves flag alone for an exponent such as 3, although the
        // node has already changed; an exponent of 2 goes on to become square.
        flag = 1;
        return intpowers(m, node, flag);
      }
    }
    return node;
  } catch (const RTException&) {
    Parse_Error(node, "Illegal Power Function");
  }
}

}  // namespace Simplifier

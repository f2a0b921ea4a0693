// Scalar unary and binary operators of the evaluator and the power with its domain rules.
// Domain violations are reported at the expression being evaluated; a few are tolerated and
// replaced by defined values (near-zero divisors, tiny logarithm arguments, the first five
// fractional powers of negative numbers).
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/ProgramLog.h"
#include "expr/Tree.h"
#include "math/NumericHelpers.h"
#include "math/RANTABLE.h"
#include "math/SpecialFunctions.h"
#include "eval/EvaluatorStore.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "eval/BasisPoint.h"
#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

using namespace treeop;

namespace {

constexpr double exp_limit = 690.7755279;  // ln 1e300
// Floor for logarithms: arguments from 0 up to it give ln(1e-300), about -690.8, or -300 for
// log10.
constexpr double tiny_argument = 1e-300;
// 1e37 and 1e-37 rounded to single precision, the clamp of divisions and hyperbolic poles.
constexpr double big = static_cast<double>(1.0e37f);
constexpr double small = static_cast<double>(1.0e-37f);
constexpr const char* illegal_argument_text = "Illegal Function Argument";
constexpr const char* index_range_text = "Index out of range";

// The range test comes first because a cast of a value outside int is undefined; NaN fails it too.
// So 3.0 passes, while 2.5 and 3e9 do not.
bool is_integer(double y) {
  return y >= -2147483648.0 && y <= 2147483647.0 && y == static_cast<double>(static_cast<int>(y));
}

// Orders 0 and 1 have routines of their own; others go to the general one. The default stands for
// beskop, the one remaining op that eval_unop passes.
double bessel(int op, int n, double x) {
  switch (op) {
    case besjop: return n == 0 ? Bessj0(x) : n == 1 ? Bessj1(x) : Bessj(n, x);
    case besyop: return n == 0 ? Bessy0(x) : n == 1 ? Bessy1(x) : Bessy(n, x);
    case besiop: return n == 0 ? Bessi0(x) : n == 1 ? Bessi1(x) : Bessi(n, x);
    default: return n == 0 ? Bessk0(x) : n == 1 ? Bessk1(x) : Bessk(n, x);
  }
}

}  // namespace

// x is the operand's value, already computed; node supplies the op, its index and the place for
// error messages.
double Evaluator::eval_unop(const Tree* node, double x) {
  char text[160];
  switch (node->op) {
    case negateop: return -x;
    case intpower: return int_power(node->index, x);
    case treeop::square: return x * x;
    case treeop::sqrt:
      if (x >= 0) return std::sqrt(x);
      // Tolerated as -sqrt(-x), logged once per use of the evaluator.
      if (!sqrt_logged) {
        // The flag keeps a loop over many points from filling the log. The result is the same each
        // time: -4 gives -2.
        sqrt_logged = 1;
        log_line("SQRT of negative number (%g) taken as -SQRT(%g)\n", x, -x);
      }
      return -std::sqrt(-x);
    // Rounds half up: floor(x + 0.5), checked to fit a 32-bit integer.
    case treeop::round: return checked_int(node, std::floor(x + 0.5));
    case treeop::abs: return std::fabs(x);
    case asinop: case acosop:
      // Rounding may push an argument slightly past 1. Up to 1.00001 it is accepted and clamped,
      // so 1.000005 is taken as 1.
      if (std::fabs(x) > 1.00001) {
        snprintf(text, sizeof text, node->op == asinop ? "ASIN Argument Out of Range (%g)" : "ACOS Argument Out of Range (%g)", x);
        report(node, text);
      }
      x = x < -1 ? -1 : x > 1 ? 1 : x;
      return node->op == asinop ? std::asin(x) : std::acos(x);
    case atanop: return std::atan(x);
    case sinop: return std::sin(x);
    case cosop: return std::cos(x);
    case tanop: return std::tan(x);
    // The shifted tangent avoids a division by tan(x), which is zero at x = 0.
    case cotop: return std::tan(M_PI / 2 - x);
    case sinhop: return std::sinh(x);
    case coshop: return std::cosh(x);
    case tanhop: return std::tanh(x);
    case sechop: return 1 / std::cosh(x);
    // Next to the pole the defined value is 0, not a huge number; cschop does the same.
    case cothhop: return std::fabs(x) > small ? std::cosh(x) / std::sinh(x) : 0;
    case cschop: return std::fabs(x) > small ? 1 / std::sinh(x) : 0;
    case besjop: case besyop: case besiop: case beskop: return bessel(node->op, node->index, x);
    case erfcop: return Erfc(x);
    case erfop: return 1 - Erfc(x);
    case expop:
      // Far below the limit the result is set to 0; above it the argument is reported, which keeps
      // results within about 1e300.
      if (x < -exp_limit) return 0;
      if (x > exp_limit) {
        snprintf(text, sizeof text, "Argument of EXP is too large(%g)\nMaximum allowed is %g", x, exp_limit);
        report(node, text);
      }
      return std::exp(x);
    case log10op: case logop:
      if (x > tiny_argument) return node->op == logop ? std::log(x) : std::log10(x);
      if (x < 0) {
        snprintf(text, sizeof text, node->op == logop ? "Log of negative number (%g)" : "Log10 of negative number (%g)", x);
        report(node, text);
      }
      // NaN fails both comparisons above and would otherwise get the value meant for zero.
      if (std::isnan(x)) report(node, illegal_argument_text);
      return node->op == logop ? std::log(tiny_argument) : -300;
    case recipop:
      if (x == 0) report(node, "Reciprocal of Zero");
      return 1 / x;
    // Zero counts as positive here and in the step below, so both give 1.
    case signop: return x < 0 ? -1 : 1;
    case ustepf: return x < 0 ? 0 : 1;
    case passive: return x;
    case treeop::gamma:
      // Written as a negation so that NaN is refused along with zero and negatives.
      if (!(x > 0)) report(node, illegal_argument_text);
      return Gammaf(x);
    case eifun:
      if (!(x > 0)) report(node, illegal_argument_text);
      return Ei(x);
    case expint:
      if (!(x > 0)) report(node, illegal_argument_text);
      return Expint(node->index, x);
    case randomf: {
      PDEData* p = pde();
      // The operand scales the random number; without a generator the result is 0.
      return p && p->random ? x * p->random->ranf() : 0;
    }
    case varrayix: {
      // The operand counts from 1 and index is the first variable of the array: index 5 with
      // operand 2 reads variable 6.
      const int v = checked_int(node, x) + node->index - 1;
      PDEData* p = pde();
      const bool marked = point->side != 0 || point->vertex != 0;
      // A variable that is not active in the region reads as 0, except at a point marked with a
      // side or vertex, where it is read regardless.
      if (!(marked || !p || p->activity(v, region()) == 1)) return 0;
      // A temporary leaf for the chosen variable, with the derivative codes copied so that
      // derivatives of an indexed variable work as well.
      Tree leaf(static_cast<int>(varble), v);
      leaf.dc1 = node->dc1;
      leaf.dc2 = node->dc2;
      leaf.dc3 = node->dc3;
      return eval_leafop(&leaf);
    }
    case garrayix: {
      PDEData* p = pde();
      const int v = checked_int(node, x) + node->index - 1;
      // Global variables are numbered after the field variables: with 4 of those, variable 6 is
      // global value 2.
      const int at = v - (p ? p->variable_count : 0);
      if (!solution) return 0;
      return at >= 1 && at <= solution->global_values.length ? solution->global_values[at] : 0;
    }
    case arrayix: {
      PDEData* p = pde();
      ParamDef* def = p && p->formulas ? p->formulas->params.entry(node->index) : nullptr;
      if (!def) return 0;
      const int i = checked_int(node, x);
      const int r = region();
      const treeVECTOR* list = &def->elements;
      // A region's own list replaces the common one when it has elements; otherwise the common
      // list stays.
      if (r > 0 && def->regional && r <= def->elements_by_region.length && def->elements_by_region[r].length > 0)
        list = &def->elements_by_region[r];
      if (list->length == 0) return 0;
      // An empty list has returned 0 by now; a bad index into a filled one is an error.
      if (i < 1 || i > list->length) report(node, index_range_text);
      return eval((*list)[i]);
    }
    default: illegal_op(node);
  }
}

// Both operands are already evaluated, so logor and logand do not skip their right side.
// Comparisons give 1 or 0.
double Evaluator::eval_binop(const Tree* node, double l, double r) {
  switch (node->op) {
    case addop: return l + r;
    case subop: return l - r;
    case mulop: return l * r;
    case divop: {
      // A zero numerator gives 0 whatever the divisor, also for 0/0.
      if (l == 0) return 0;
      const double q = l / r;
      // Relative test: the divisor counts as zero when the quotient would reach about 1e300. 1 /
      // 1e-301 is still finite and returned as such; 1 / 0 gives about 1e37 and -2 / 0 about
      // -2e37.
      if (std::fabs(r) <= std::fabs(l) * 1e-300) {
        PDEData* p = pde();
        if (p && p->DIVTRAP) report(node, "Divide by Zero");
        // A quotient that is still a finite number is the answer; otherwise 1e37 L, its sign
        // flipped for a negative divisor, and never beyond the largest finite number.
        if (std::isfinite(q)) return q;
        double c = big * l;
        if (std::isinf(c)) c = std::copysign(std::numeric_limits<double>::max(), l);
        return r < 0 || (r == 0 && std::signbit(r)) ? -c : c;
      }
      return q;
    }
    case modop: return std::fmod(l, r);
    case powerop: return check_powerop(node, l, r);
    case atan2op: return std::atan2(l, r);
    case atan2piop: return Atan2pi(l, r);
    case minop: return std::isnan(l) || std::isnan(r) ? r : (l < r ? l : r);
    case maxop: return std::isnan(l) || std::isnan(r) ? l : (l > r ? l : r);
    // The ramp rises from 0 where l crosses zero to 1 where r does: l = 1 and r = -3 give 1/4.
    case urampf: return l < 0 ? 0 : r >= 0 ? 1 : l / (l - r);
    case upulsef: return upulse(node, l, r);
    case ltnop: return l < r;
    case leqop: return l <= r;
    case equop: return l == r;
    case neqop: return l != r;
    case geqop: return l >= r;
    case gtrop: return l > r;
    // Truth means greater than zero, so negative values count as false.
    case logor: return l > 0 || r > 0;
    case logand: return l > 0 && r > 0;
    case gammai:
      if (!(l > 0)) report(node, illegal_argument_text);
      return Gammai(l, r > 0 ? r : 0);
    case matrixix: {
      PDEData* p = pde();
      ParamDef* def = p && p->formulas ? p->formulas->params.entry(node->index) : nullptr;
      if (!def) return 0;
      const int i = checked_int(node, l), j = checked_int(node, r);
      const int reg = region();
      const treeVECTOR2* m = &def->matrix;
      if (reg > 0 && def->regional && def->matrix_by_region.length > 0) {
        // Once matrices by region exist, a region beyond them reads 0 and does not fall back to
        // the common matrix.
        if (reg > def->matrix_by_region.length) return 0;
        m = &def->matrix_by_region[reg];
      }
      if (m->length == 0) return 0;
      // The row is tested before the column, because the column limit is read from row i.
      if (i < 1 || i > m->length || j < 1 || j > (*m)[i].length) report(node, index_range_text);
      return eval((*m)[i][j]);
    }
    default: illegal_op(node);
  }
}

// Pulse that is 1 while l is positive and r negative, with edges smoothed over d, a hundredth of l
// - r, on either side of zero. With l = 1 and r = -1, d is 0.02. A nonzero dc1 asks for the
// derivative.
double Evaluator::upulse(const Tree* node, double l, double r) {
  const double d = 0.01 * (l - r);
  if (node->dc1 == 0) {
    if (l < -d || r > d) return 0;
    if (l < d) return Half_erfc(-4 * l / d);
    if (r > -d) return Half_erfc(4 * r / d);
    return 1;
  }
  if (l < -d || r > d) return 0;
  const double c = 2 / std::sqrt(M_PI);
  // Holds the derivatives of the two arguments, left for l and right for r; without it the
  // derivative is 0.
  const Tree* chain = node->extra;
  if (l < d) {
    const double u = 4 * l / d;
    // Chain rule on the rising edge: the slope of Half_erfc(-4 l / d), with d held constant, times
    // the derivative of l. The falling edge has the opposite sign.
    return c * std::exp(-u * u) * (2 / d) * (chain ? eval(chain->left) : 0);
  }
  if (r > -d) {
    const double u = 4 * r / d;
    return -c * std::exp(-u * u) * (2 / d) * (chain ? eval(chain->right) : 0);
  }
  return 0;
}

// Positive bases go straight to pow. For the rest, integer exponents are computed, a negative
// power of zero is an error, and a fractional power of a negative base is tolerated as 0 five
// times.
double Evaluator::check_powerop(const Tree* node, double x, double y) {
  if (x > 0) return std::pow(x, y);
  const bool integer = is_integer(y);
  if (y < 0) {
    if (x == 0) Parse_Error(node, "Negative Power of Zero");
    if (integer) return std::pow(x, y);
  } else {
    // Covers exponent 0 as well, so 0^0 is 1, while 0^0.5 falls to the next line and is 0.
    if (integer) return std::pow(x, y);
    if (x == 0) return 0;
  }
  log_line("Fractional Power(%g) of Negative Number(%g)\n", y, x);
  ++power_warnings;
  // The sixth case goes to fractional_power, which is then past its own limit and reports.
  if (power_warnings > 5) fractional_power(node, x, y);
  return 0;
}

// Counts on the same counter as check_powerop, so tolerated cases from both paths share the limit
// of five.
void Evaluator::fractional_power(const Tree* node, double x, double y) {
  ++power_warnings;
  if (power_warnings <= 5) return;
  char text[128];
  snprintf(text, sizeof text, fractional_text, y, x);
  report(node, text);
}

// Element rules of array and matrix values. The plain functions share the scalar operator's
// arithmetic (so SECH, COTH and CSCH keep its guard at tiny arguments); the functions with a
// domain raise here with the element in the message instead of tolerating bad input.
#include "eval/ElementRules.h"

#include <cmath>
#include <cstdio>

#include "expr/Tree.h"
#include "math/SpecialFunctions.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"

using namespace treeop;

namespace element_rules {

namespace {

constexpr double exp_limit = 690.7755279;  // ln 1e300
// Logarithms treat arguments from 0 up to this value as if they were this value.
constexpr double tiny_argument = 1e-300;

// Puts the offending value in parentheses after the text, then the tail. A message longer than the
// buffer is cut.
[[noreturn]] void raise_with(const Tree* at, const char* text, double x, const char* tail = "") {
  char message[160];
  snprintf(message, sizeof message, "%s(%g)%s", text, x, tail);
  Parse_Error(at, message);
}

}  // namespace

bool is_integer(double y) {
  // The range tests come first because converting a double outside the int range is undefined.
  // They also reject NaN, so the cast sees only values that fit.
  return y >= -2147483648.0 && y <= 2147483647.0 && y == static_cast<double>(static_cast<int>(y));
}

// Callers should ask this first: unary does not refuse other operators but passes them on to the
// scalar evaluator.
bool unary_applies(int op) {
  switch (op) {
    case negateop: case treeop::square: case treeop::abs: case intpower: case treeop::sqrt: case asinop:
    case acosop: case atanop: case sinop: case cosop: case tanop: case sinhop: case coshop: case tanhop:
    case sechop: case cothhop: case cschop: case besjop: case besyop: case besiop: case beskop: case erfcop:
    case erfop: case expop: case log10op: case logop: case recipop: case signop: case ustepf:
    case treeop::gamma: case eifun: case expint:
      return true;
    default: return false;
  }
}

double unary(Evaluator& eval, const Tree* node, double x) {
  switch (node->op) {
    case treeop::sqrt:
      if (x < 0) raise_with(node, "Square Root of Negative Number ", x);
      return std::sqrt(x);
    case asinop: case acosop:
      // Rounding may push an argument slightly past 1. Up to 1.00001 it is accepted and clamped
      // below, so ACOS of 1.000005 gives 0; 1.1 raises the error.
      if (std::fabs(x) > 1.00001)
        Parse_Error(node, node->op == asinop ? "ASIN Argument Out of Range" : "ACOS Argument Out of Range");
      x = x < -1 ? -1 : x > 1 ? 1 : x;
      return node->op == asinop ? std::asin(x) : std::acos(x);
    case expop:
      // Very negative arguments give exactly 0, while large positive ones raise an error before
      // the result can overflow.
      if (x < -exp_limit) return 0;
      if (x > exp_limit) raise_with(node, "Argument of EXP is too large ", x, "\nMaximum allowed is 690");
      return std::exp(x);
    case log10op: case logop:
      if (x > tiny_argument) return node->op == logop ? std::log(x) : std::log10(x);
      if (x < 0) raise_with(node, node->op == logop ? "Log of Negative Number " : "Log10 of Negative Number ", x);
      if (std::isnan(x)) raise_with(node, node->op == logop ? "Log of Negative Number " : "Log10 of Negative Number ", x);
      // Only 0 and positive values up to 1e-300 get here, since negative numbers and NaN have
      // raised above. The result is the logarithm at the limit, about -690.78 or exactly -300.
      return node->op == logop ? std::log(tiny_argument) : -300;
    case recipop:
      if (x == 0) Parse_Error(node, "Reciprocal of Zero");
      return 1 / x;
    case treeop::gamma:
      // Written as a negated comparison so that NaN is rejected along with zero and negative
      // arguments.
      if (!(x > 0)) Parse_Error(node, "GAMMA Argument Out of Range");
      return Gammaf(x);
    case eifun:
      if (!(x > 0)) Parse_Error(node, "EXPINT Argument Out of Range");
      return Ei(x);
    case expint:
      if (!(x > 0)) Parse_Error(node, "EXPINT Argument Out of Range");
      return Expint(node->index, x);
    default:
      // Negation, powers, the trigonometric, hyperbolic, Bessel and error functions, the
      // signs: the scalar operator's own arithmetic.
      return eval.eval_unop(node, x);
  }
}

// This is the only place where array and matrix forms differ: binary evaluates the operators of
// both, so callers must check the form here first.
bool binary_applies(int op, Form form) {
  switch (op) {
    case addop: case subop: case mulop: case divop: case modop: case powerop: case atan2op: case minop:
    case maxop:
      return true;
    case urampf: case gammai: return form == Form::array;
    case atan2piop: return form == Form::matrix;
    default: return false;
  }
}

// Works on a single pair; checking that the operands match in size is left to the caller.
double binary(int op, double a, double b, const Tree* at) {
  switch (op) {
    case addop: return a + b;
    case subop: return a - b;
    case mulop: return a * b;
    case divop:
      if (b == 0) Parse_Error(at, divide_by_zero);
      return a / b;
    // The remainder takes the sign of a, so -7 and 3 give -1.
    case modop: return std::fmod(a, b);
    case powerop:
      // A negative base takes integer exponents only, in every form.
      if (a < 0 && !is_integer(b)) Parse_Error(at, fractional_power);
      // A base of -2 with exponent 3 gives -8, while exponent 0.5 has raised the error above.
      return std::pow(a, b);
    case atan2op: return std::atan2(a, b);
    case atan2piop: return Atan2pi(a, b);
    case minop: return a < b ? a : b;
    case maxop: return a > b ? a : b;
    // Gives 0 for negative a and 1 when neither is negative. Otherwise it is the fraction a / (a -
    // b), so a = 1 and b = -3 give 0.25. The divisor cannot be zero there, because a is at least 0
    // and b is below 0.
    case urampf: return a < 0 ? 0 : b < 0 ? a / (a - b) : 1;
    case gammai:
      if (!(a > 0)) Parse_Error(at, "GAMMA Argument Out of Range");
      // A negative second argument is treated as 0.
      return Gammai(a, b > 0 ? b : 0);
    default: Parse_Error(at, illegal_array);
  }
}

}  // namespace element_rules

// The complex value of a tree: eigenvalues, complex arithmetic with complex and real
// operands, the complex functions (exponential, logarithm, square root, conjugate), the
// conditional and common subexpressions. A complex value is two doubles, real part first.
#include <cmath>
#include <limits>

#include "base/TraceGuard.h"
#include "base/ThreadTable.h"
#include "eval/EvaluatorStore.h"
#include "eval/EvaluatorTexts.h"
#include "expr/Tree.h"
#include "math/ComplexHelpers.h"
#include "math/DComplex.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

using namespace treeop;

namespace {

constexpr const char* discontinuous_text = "Discontinuous conditional in Jacobian";
// 1e37 rounded to single precision: the scale of a quotient by (near) zero, as for reals.
constexpr double big = static_cast<double>(1.0e37f);

DComplex pair(const double z[2]) { return {z[0], z[1]}; }
void put(double out[2], const DComplex& z) {
  out[0] = z.re;
  out[1] = z.im;
}

// big x, never beyond the largest finite number; 0 stays 0.
double scaled_big(double x) {
  if (x == 0) return 0;
  const double c = big * x;
  return std::isinf(c) ? std::copysign(std::numeric_limits<double>::max(), x) : c;
}

}  // namespace

int Evaluator::eval_complex_in(double out[2], const Tree* tree) {
  const Tree* saved = context;
  context = tree;
  struct Restore {
    Evaluator& e;
    const Tree* saved;
    ~Restore() { e.context = saved; }
  } restore{*this, saved};
  return eval_complex(out, tree);
}

void Evaluator::complex_operand(double out[2], const Tree* node) {
  if (node && node->valclass == Tree::Scalar) {
    out[0] = eval(node);
    out[1] = 0;
    return;
  }
  eval_complex(out, node);
}

// z / w with the scalar division's rule for a (near) zero divisor: 0 / w is 0; a divisor
// below 1e-300 of the dividend is an error under DIVTRAP, else the quotient when it is finite
// and 1e37 z otherwise. Never NaN.
void Evaluator::complex_quotient(double out[2], const Tree* node, const double z[2], const double w[2]) {
  if (z[0] == 0 && z[1] == 0) {
    out[0] = out[1] = 0;
    return;
  }
  const DComplex a = pair(z), b = pair(w);
  DComplex q = a / b;
  if (modulus(b) <= modulus(a) * 1e-300) {
    PDEData* p = pde();
    if (p && p->DIVTRAP) report(node, "Divide by Zero");
    if (!std::isfinite(q.re) || !std::isfinite(q.im)) q = {scaled_big(a.re), scaled_big(a.im)};
  }
  put(out, q);
}

int Evaluator::eval_complex(double out[2], const Tree* tree) {
  TraceGuard trace(find_thread_record(-1), "Evaluator::eval_complex");
  out[0] = out[1] = 0;
  if (!tree) return 0;
  CurrentNode keep(*this, tree);
  if (tree->valclass != Tree::Complex) illegal_op(tree);
  const Tree *L = tree->left, *R = tree->right;
  switch (tree->group) {
    case leafops:
      switch (tree->op) {
        case Lambda: {
          PDEData* p = pde();
          if (!p) return Tree::Complex;
          const size_t m = p->current_mode > 0 ? static_cast<size_t>(p->current_mode) : 1;
          out[0] = m < p->eigen_real.size() ? p->eigen_real[m] : 0;
          out[1] = m < p->eigen_imag.size() ? p->eigen_imag[m] : 0;
          return Tree::Complex;
        }
        case param: case stageparam: {
          // A complex definition, for the current region.
          PDEData* p = pde();
          int k = tree->index;
          if (tree->op == stageparam && p && p->stage > 0) k += p->stage - 1;
          const Tree* def = p && p->formulas ? p->formulas->params.compartment_definition(k, region()) : nullptr;
          if (def && def != tree) return eval_complex(out, def);
          break;
        }
        default: break;
      }
      break;
    case unops: {
      if (tree->op != negateop && tree->op != treeop::square && tree->op != passive) break;
      double z[2];
      if (!L || L->valclass != Tree::Complex) illegal_op(tree);
      eval_complex(z, L);
      if (tree->op == negateop) put(out, -pair(z));
      else if (tree->op == treeop::square) put(out, ::square(pair(z)));
      else put(out, pair(z));
      return Tree::Complex;
    }
    case binops: {
      const int op = tree->op;
      if (op != addop && op != subop && op != mulop && op != divop) break;
      const bool lz = L && L->valclass == Tree::Complex, rz = R && R->valclass == Tree::Complex;
      const bool ls = L && L->valclass == Tree::Scalar, rs = R && R->valclass == Tree::Scalar;
      if (!((lz && (rz || rs)) || (ls && rz))) break;
      double a[2], b[2];
      complex_operand(a, L);
      complex_operand(b, R);
      switch (op) {
        case addop: put(out, pair(a) + pair(b)); break;
        case subop: put(out, pair(a) - pair(b)); break;
        case mulop: put(out, pair(a) * pair(b)); break;
        default: complex_quotient(out, tree, a, b); break;
      }
      return Tree::Complex;
    }
    case complexops: {
      double z[2];
      switch (tree->op) {
        case complex0: return Tree::Complex;
        case complexval:
          out[0] = eval(L);
          out[1] = eval(R);
          return Tree::Complex;
        case cexpop:
          complex_operand(z, L);
          Complex_exp(out, z[0], z[1]);
          return Tree::Complex;
        case cexpop2: {
          const double r = eval(L), theta = eval(R);
          Complex_exp(out, r, theta);
          return Tree::Complex;
        }
        case conjg:
          complex_operand(z, L);
          out[0] = z[0];
          out[1] = -z[1];
          return Tree::Complex;
        case clogop: case csqrtop:
          complex_operand(z, L);
          break;
        case clog2: case csqrtop2:
          z[0] = eval(L);
          z[1] = eval(R);
          break;
        default: illegal_op(tree);
      }
      if (z[0] == 0 && z[1] == 0 && (tree->op == clogop || tree->op == clog2)) report(tree, "Log of Zero");
      if (tree->op == clogop || tree->op == clog2) Complex_log(out, z[0], z[1]);
      else Complex_sqrt(out, z[0], z[1]);
      return Tree::Complex;
    }
    case weirdops:
      switch (tree->op) {
        case ifthen: return complex_if(out, tree);
        case subdef: {
          const int c = eval_complex(out, L);
          const int k = tree->index;
          if (k < 1) Exec_Error(eval_texts::illegal_cse_index);
          grow_store(store->work_points, k, 8);
          store->work_points[k] = DPoint3{out[0], out[1], 0};
          return c;
        }
        case subref: {
          const int k = tree->index;
          if (k < 1 || k > store->work_points.length) Exec_Error(eval_texts::illegal_cse_reference);
          out[0] = store->work_points[k].x;
          out[1] = store->work_points[k].y;
          return Tree::Complex;
        }
        default: break;
      }
      break;
    default: break;
  }
  illegal_op(tree);
}

// Unmarked: the branch the condition chooses, the other never evaluated (a NaN condition
// takes THEN). Marked for the Jacobian's discontinuity check: both, and branches whose moduli
// differ, or whose classes differ, are an error at the IF.
int Evaluator::complex_if(double out[2], const Tree* node) {
  const double c = eval(node->extra);
  if (node->index == 0) return eval_complex(out, c != 0 ? node->left : node->right);
  double e[2];
  const int t = eval_complex(out, node->left);
  const int ec = eval_complex(e, node->right);
  if (branches_differ(modulus(pair(out)), modulus(pair(e))) || t != ec) Parse_Error(node, discontinuous_text);
  if (c != 0) return t;
  out[0] = e[0];
  out[1] = e[1];
  return ec;
}

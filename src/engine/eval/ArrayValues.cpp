// Array values of expression trees: ARRAY parameters, element-wise functions and arithmetic
// with arrays and scalars, matrix ** array and array // matrix.
#include <cmath>

#include "dense/DMatrix.h"
#include "eval/ElementRules.h"
#include "eval/EvaluatorStore.h"
#include "eval/EvaluatorTexts.h"
#include "eval/Matrices.h"
#include "eval/PooledWork.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "vector/DVector.h"
#include "vector/LVector.h"

using namespace treeop;
using namespace element_rules;

namespace {

constexpr const char* array_evaluator = "Array Evaluator";
constexpr const char* inverse_failed = "Matrix inverse failed";

using WorkArray = PooledWork<DVector>;


// The elements of an ARRAY parameter for the current region, or its definition as an array.
void parameter_array(DVector& out, const Tree* node, Evaluator& eval) {
  // A null result means the leaf names no parameter, which ends in an error before any field is
  // read.
  const ParamDef* def = Matrices::parameter_of(node, eval);
  if (!def) Tree::illegal_operator(node, array_evaluator);
  const treeVECTOR* list = &def->elements;
  const int r = eval.region();
  // The region's own list wins only for a regional parameter with a non-empty list for that
  // region. Region 0 and regions past the table use the common elements.
  if (r > 0 && def->regional && r <= def->elements_by_region.length && def->elements_by_region[r].length > 0)
    list = &def->elements_by_region[r];
  if (list->length == 0) {
    PDEData* p = eval.pde();
    const Tree* d = p && p->formulas ? p->formulas->params.compartment_definition(def->number, r) : nullptr;
    // A definition that is this very node would send eval_array back here without end, so it is
    // refused like a missing one.
    if (!d || d == node) Tree::illegal_operator(node, array_evaluator);
    arrays::eval_array(out, d, eval);
    return;
  }
  const int n = list->length;
  out.resize(n, n);
  // Each element is an expression of its own, evaluated in the evaluator's present state, so the
  // same parameter can give other values at another point.
  for (int i = 1; i <= n; ++i) out[i] = eval.eval((*list)[i]);
}

// A class that array and matrix operands may not be mixed with.
[[noreturn]] void illegal_operand(const Tree* at) { Parse_Error(at, illegal_array); }

}  // namespace

namespace arrays {

// Fills out and returns Tree::Array, or 0 when the tree is null or scalar. A null tree leaves out
// as it was; a scalar gives one element. Operators recurse through array_unop and array_binop,
// which call back here for their operands.
int eval_array(DVector& out, const Tree* tree, Evaluator& eval) {
  if (!tree) return 0;
  CurrentNode keep(eval, tree);
  // An ARRAY reference, or a parameter leaf of an array (an unclassified tree's parameter
  // counts as one when it has elements).
  if (tree->group == leafops && (tree->op == arrayref || tree->op == param)) {
    // Parameter leaves are settled before the class tests, since an unclassified one would be
    // refused by them.
    const ParamDef* def = Matrices::parameter_of(tree, eval);
    if (def && (tree->op == arrayref || tree->valclass == Tree::Array || def->elements.length > 0)) {
      parameter_array(out, tree, eval);
      return Tree::Array;
    }
  }
  if (tree->valclass == Tree::Scalar) {
    const double v = eval.eval(tree);
    out.resize(1, 1);
    out[1] = v;
    return 0;
  }
  if (tree->valclass != Tree::Array) Tree::illegal_operator(tree, array_evaluator);
  switch (tree->group) {
    case unops: array_unop(out, tree, eval); return Tree::Array;
    case binops:
      if (array_binop(out, tree, eval) == Tree::Unknown) Tree::illegal_operator(tree, array_evaluator);
      return Tree::Array;
    case weirdops:
      if (tree->op == ifthen) {
        // One branch only: a NaN condition takes the THEN branch.
        const double c = eval.eval(tree->extra);
        eval_array(out, c != 0 ? tree->left : tree->right, eval);
        return Tree::Array;
      }
      break;
    default: break;
  }
  Tree::illegal_operator(tree, array_evaluator);
}

// The point and the zero compartment stay set in the evaluator after the return.
int eval_array(DVector& out, const Tree* tree, Evaluator& eval, const DPoint3& at) {
  eval.place_point(at);
  eval.compartment = 0;
  return eval_array(out, tree, eval);
}

int array_unop(DVector& out, const Tree* node, Evaluator& eval) {
  if (node->valclass != Tree::Array) return 0;
  if (!unary_applies(node->op)) Parse_Error(node, illegal_array);
  eval_array(out, node->left, eval);
  // The operand was evaluated straight into out, so each element is replaced in place and no work
  // array is needed.
  for (int i = 1; i <= out.length; ++i) out[i] = unary(eval, node, out[i]);
  return Tree::Array;
}

// Chooses the case by the operand classes, with a missing operand counted as Unknown. In each case
// the left operand is evaluated before the right. Unknown is returned when no case fits, and
// eval_array turns that into an error.
int array_binop(DVector& out, const Tree* node, Evaluator& eval) {
  const Tree *A = node->left, *B = node->right;
  const int a = A ? int{A->valclass} : int{Tree::Unknown}, b = B ? int{B->valclass} : int{Tree::Unknown};
  EvaluatorStore& s = *eval.store;
  if (a == Tree::Matrix) {
    // out = M v
    if (b != Tree::Array) Parse_Error(node, "unimplemented");
    if (node->op != mulmulop) Parse_Error(B, illegal_array);
    WorkMatrix M(s);
    Matrices::eval_matrix(M.m, A, eval);
    // The operand needs its own vector because out takes the row count: a 2 by 3 matrix wants 3
    // elements and gives 2.
    WorkArray v(s.array_vectors, s.array_vectors_used);
    eval_array(v.v, B, eval);
    if (v.v.length != M.m.J) Parse_Error(B, length_mismatch);
    out.resize(M.m.I, M.m.I);
    for (int i = 1; i <= M.m.I; ++i) {
      long double sum = 0;
      // Each product is formed in double and only the sum is carried in long double, so moving the
      // cast inside the product could change the last digits.
      for (int j = 1; j <= M.m.J; ++j) sum += static_cast<long double>(M.m(i, j) * v.v[j]);
      out[i] = static_cast<double>(sum);
    }
    return Tree::Array;
  }
  if (a == Tree::Array) {
    if (b == Tree::Matrix) {
      // out = M^-1 out, by LU factors with partial pivoting.
      if (node->op != divdivop) Parse_Error(B, illegal_array);
      // out first holds the right-hand side and is then overwritten by the solution.
      eval_array(out, A, eval);
      WorkMatrix M(s);
      Matrices::eval_matrix(M.m, B, eval);
      // Once the matrix is known to be square, comparing the row count alone with the array length
      // is enough.
      if (M.m.I != M.m.J) Parse_Error(B, must_be_square);
      if (M.m.I != out.length) Parse_Error(B, length_mismatch);
      WorkArray scales(s.array_vectors, s.array_vectors_used);
      PooledWork<LVector> pivots(s.pivot_vectors, s.pivot_vectors_used);
      // A zero result stops the evaluation before the factors are used; the pivots filled here
      // must go to the solve with the same factors.
      if (M.m.LUDecompose(scales.v, pivots.v) == 0) Parse_Error(node, inverse_failed);
      M.m.LUSolve(out, out, pivots.v);
      return Tree::Array;
    }
    // This one test serves both the array and the scalar right operand below.
    if (!binary_applies(node->op, Form::array)) Parse_Error(B, illegal_array);
    if (b == Tree::Array) {
      eval_array(out, A, eval);
      WorkArray w(s.array_vectors, s.array_vectors_used);
      eval_array(w.v, B, eval);
      // Lengths must match exactly: a one-element array is not spread over a longer one, only a
      // scalar is.
      if (w.v.length != out.length) Parse_Error(B, length_mismatch);
      for (int i = 1; i <= out.length; ++i) out[i] = binary(node->op, out[i], w.v[i], B);
      return Tree::Array;
    }
    if (b != Tree::Scalar) illegal_operand(B);
    eval_array(out, A, eval);
    // The scalar is evaluated once, not for each element.
    const double x = eval.eval(B);
    for (int i = 1; i <= out.length; ++i) out[i] = binary(node->op, out[i], x, B);
    return Tree::Array;
  }
  if (b == Tree::Array) {
    if (a != Tree::Scalar) illegal_operand(A);
    if (!binary_applies(node->op, Form::array)) Parse_Error(B, illegal_array);
    const double x = eval.eval(A);
    eval_array(out, B, eval);
    // The scalar stays on the left, which matters for operators such as minus where the order
    // changes the result.
    for (int i = 1; i <= out.length; ++i) out[i] = binary(node->op, x, out[i], B);
    return Tree::Array;
  }
  // Reached when neither operand is an array and the left one is not a matrix, for example two
  // scalars.
  return Tree::Unknown;
}

}  // namespace arrays

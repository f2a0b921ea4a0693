// Matrix values of expression trees: MATRIX parameters, element-wise functions and
// arithmetic with matrices and scalars, products (**), solves (//), TRANSPOSE and INVERSE.
#include "eval/Matrices.h"

#include "dense/DMatrix.h"
#include "dense/MathWork.h"
#include "eval/ElementRules.h"
#include "eval/EvaluatorStore.h"
#include "eval/EvaluatorTexts.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

using namespace treeop;
using namespace element_rules;

namespace {

constexpr const char* matrix_evaluator = "Matrix Evaluator";
constexpr const char* inverse_failed_unary = "Matrix inverse failed.";
constexpr const char* inverse_failed = "Matrix inverse failed";
constexpr const char* rows_differ = "MATRIX rows differ in length";

// The rows of a MATRIX parameter for the current region, or its definition as a matrix.
void parameter_matrix(DMatrix& out, const Tree* node, Evaluator& eval) {
  const ParamDef* def = Matrices::parameter_of(node, eval);
  if (!def) Tree::illegal_operator(node, matrix_evaluator);
  const treeVECTOR2* m = &def->matrix;
  const int r = eval.region();
  if (r > 0 && def->regional && r <= def->matrix_by_region.length && def->matrix_by_region[r].length > 0)
    m = &def->matrix_by_region[r];
  const int rows = m->length, columns = rows > 0 ? (*m)[1].length : 0;
  if (rows == 0) {
    PDEData* p = eval.pde();
    const Tree* d = p && p->formulas ? p->formulas->params.compartment_definition(def->number, r) : nullptr;
    if (!d || d == node) Tree::illegal_operator(node, matrix_evaluator);
    Matrices::eval_matrix(out, d, eval);
    return;
  }
  for (int i = 2; i <= rows; ++i)
    if ((*m)[i].length != columns) Parse_Error(node, rows_differ);
  if (out.I != rows || out.J != columns) out.Resize(rows, columns, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) out(i, j) = eval.eval((*m)[i][j]);
}

bool same_shape(const DMatrix& a, const DMatrix& b) { return a.I == b.I && a.J == b.J; }

// out = a b, formed in a work matrix (out may be a or b).
void product(DMatrix& out, const DMatrix& a, const DMatrix& b, EvaluatorStore& s) {
  WorkMatrix p(s);
  p.m.Resize(a.I, b.J, 0);
  for (int i = 1; i <= a.I; ++i)
    for (int j = 1; j <= b.J; ++j) {
      long double sum = 0;
      for (int k = 1; k <= a.J; ++k) sum += static_cast<long double>(a(i, k) * b(k, j));
      p.m(i, j) = static_cast<double>(sum);
    }
  out.Copy(p.m);
}

}  // namespace

namespace Matrices {

const ParamDef* parameter_of(const Tree* leaf, Evaluator& eval) {
  if (!leaf || (leaf->op != arrayref && leaf->op != matrixref && leaf->op != param)) return nullptr;
  PDEData* p = eval.pde();
  if (!p || !p->formulas) return nullptr;
  return p->formulas->params.entry(leaf->index);
}

int eval_matrix(DMatrix& out, const Tree* tree, Evaluator& eval) {
  if (!tree) return 0;
  CurrentNode keep(eval, tree);
  // A MATRIX reference, or a parameter leaf of a matrix (an unclassified tree's parameter
  // counts as one when it has rows).
  if (tree->group == leafops && (tree->op == matrixref || tree->op == param)) {
    const ParamDef* def = parameter_of(tree, eval);
    if (def && (tree->op == matrixref || tree->valclass == Tree::Matrix || def->matrix.length > 0)) {
      parameter_matrix(out, tree, eval);
      return Tree::Matrix;
    }
  }
  if (tree->valclass == Tree::Scalar) {
    const double v = eval.eval(tree);
    out.Resize(1, 1, 0);
    out(1, 1) = v;
    return 0;
  }
  if (tree->valclass != Tree::Matrix) Tree::illegal_operator(tree, matrix_evaluator);
  switch (tree->group) {
    case unops: return matrix_unop(out, tree, eval);
    case binops:
      if (matrix_binop(out, tree, eval) != Tree::Matrix) Tree::illegal_operator(tree, matrix_evaluator);
      return Tree::Matrix;
    case weirdops:
      if (tree->op == ifthen) {
        // One branch only: a NaN condition takes the THEN branch.
        const double c = eval.eval(tree->extra);
        eval_matrix(out, c != 0 ? tree->left : tree->right, eval);
        return Tree::Matrix;
      }
      break;
    default: break;
  }
  Tree::illegal_operator(tree, matrix_evaluator);
}

int eval_matrix(DMatrix& out, const Tree* tree, Evaluator& eval, const DPoint3& at) {
  eval.place_point(at);
  eval.compartment = 0;
  return eval_matrix(out, tree, eval);
}

int matrix_unop(DMatrix& out, const Tree* node, Evaluator& eval) {
  const int op = node->op;
  if (op != transposop && op != invertop && !unary_applies(op)) Parse_Error(node, illegal_matrix);
  eval_matrix(out, node->left, eval);
  if (op == transposop) {
    WorkMatrix t(*eval.store);
    t.m.Resize(out.J, out.I, 0);
    for (int i = 1; i <= out.I; ++i)
      for (int j = 1; j <= out.J; ++j) t.m(j, i) = out(i, j);
    out.Copy(t.m);
  } else if (op == invertop) {
    if (out.I != out.J) Parse_Error(node, must_be_square);
    if (out.Invert(current_math_work()) == 0) Parse_Error(node, inverse_failed_unary);
  } else {
    for (int i = 1; i <= out.I; ++i)
      for (int j = 1; j <= out.J; ++j) out(i, j) = unary(eval, node, out(i, j));
  }
  return Tree::Matrix;
}

int matrix_binop(DMatrix& out, const Tree* node, Evaluator& eval) {
  const Tree *A = node->left, *B = node->right;
  const int a = A ? int{A->valclass} : int{Tree::Unknown}, b = B ? int{B->valclass} : int{Tree::Unknown};
  const int op = node->op;
  EvaluatorStore& s = *eval.store;
  if (a == Tree::Matrix) {
    if (b == Tree::Matrix) {
      if (op != mulmulop && op != divdivop && !binary_applies(op, Form::matrix)) Parse_Error(B, illegal_matrix);
      eval_matrix(out, A, eval);
      WorkMatrix W(s);
      eval_matrix(W.m, B, eval);
      if (op == mulmulop) {
        // out = A B
        if (out.J != W.m.I) Parse_Error(B, dimension_mismatch);
        product(out, out, W.m, s);
      } else if (op == divdivop) {
        // out = B^-1 A
        if (W.m.I != W.m.J || W.m.I != out.I) Parse_Error(B, dimension_mismatch);
        if (W.m.Invert(current_math_work()) == 0) Parse_Error(node, inverse_failed);
        product(out, W.m, out, s);
      } else {
        if (!same_shape(out, W.m)) Parse_Error(B, dimension_mismatch);
        for (int i = 1; i <= out.I; ++i)
          for (int j = 1; j <= out.J; ++j) out(i, j) = binary(op, out(i, j), W.m(i, j), B);
      }
      return Tree::Matrix;
    }
    if (b != Tree::Scalar) Parse_Error(B, illegal_matrix);
    switch (op) {
      case addop: case subop: case mulop: case divop: case modop: case powerop: case minop: case maxop: break;
      default: Parse_Error(B, illegal_matrix);
    }
    eval_matrix(out, A, eval);
    const double x = eval.eval(B);
    for (int i = 1; i <= out.I; ++i)
      for (int j = 1; j <= out.J; ++j) out(i, j) = binary(op, out(i, j), x, B);
    return Tree::Matrix;
  }
  if (a == Tree::Array) Parse_Error(A, "What?");
  if (a == Tree::Scalar && b == Tree::Matrix) {
    if (op != addop && op != subop && op != mulop && op != divop) Parse_Error(B, illegal_matrix);
    const double x = eval.eval(A);
    eval_matrix(out, B, eval);
    for (int i = 1; i <= out.I; ++i)
      for (int j = 1; j <= out.J; ++j) out(i, j) = binary(op, x, out(i, j), B);
    return Tree::Matrix;
  }
  return 0;
}

}  // namespace Matrices

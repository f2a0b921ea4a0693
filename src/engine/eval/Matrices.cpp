// MATRIX and ARRAY parameter values, with the regional forms the element operators use.
#include "eval/Matrices.h"

#include <cstdio>
#include <string>

#include "dense/DMatrix.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "vector/DVector.h"

namespace {

const ParamDef* definition(const Tree* tree, Evaluator& eval) {
  PDEData* p = eval.pde();
  // A parameter leaf, or the name of an ARRAY or MATRIX as a whole (its index is the
  // parameter's number).
  const bool named = tree && (tree->op == treeop::param || tree->op == treeop::arrayref || tree->op == treeop::matrixref);
  if (!named || !p || !p->formulas) return nullptr;
  return p->formulas->params.entry(tree->index);
}

// A matrix or array value of a form other than a defined parameter: not built. Placed at
// the expression in the script when it has a place there.
[[noreturn]] void not_built(const Tree* tree, const char* what) {
  const std::string feature = std::string("The ") + what + " value of this form";
  if (tree && tree->where.file) Parse_Error(tree, NotBuilt::text(feature.c_str()).c_str());
  NotBuilt::stop(feature.c_str());
}

}  // namespace

void Matrices::eval_matrix(DMatrix& out, const Tree* tree, Evaluator& eval) {
  const ParamDef* def = definition(tree, eval);
  if (!def) not_built(tree, tree ? tree->op_name() : "matrix");
  const treeVECTOR2* m = &def->matrix;
  const int r = eval.region();
  if (r > 0 && def->regional && r <= def->matrix_by_region.length && def->matrix_by_region[r].length > 0)
    m = &def->matrix_by_region[r];
  const int rows = m->length, columns = rows > 0 ? (*m)[1].length : 0;
  for (int i = 2; i <= rows; ++i)
    if ((*m)[i].length != columns) Parse_Error(tree, "MATRIX rows differ in length");
  out.Resize(rows, columns, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) out(i, j) = eval.eval((*m)[i][j]);
}

void arrays::eval_array(DVector& out, const Tree* tree, Evaluator& eval) {
  const ParamDef* def = definition(tree, eval);
  if (!def) not_built(tree, tree ? tree->op_name() : "array");
  const treeVECTOR* list = &def->elements;
  const int r = eval.region();
  if (r > 0 && def->regional && r <= def->elements_by_region.length && def->elements_by_region[r].length > 0)
    list = &def->elements_by_region[r];
  out.resize(list->length, list->length);
  for (int i = 1; i <= list->length; ++i) out[i] = eval.eval((*list)[i]);
}

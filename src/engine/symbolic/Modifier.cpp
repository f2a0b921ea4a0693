// The rewriting context's life: construction, re-arming and release, and the one small
// evaluation it offers every caller (the value of a constant expression).
#include "symbolic/Modifier.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/Simplifier.h"

Modifier::Modifier(PDEData* problem, int compartment, int stage) {
  init(problem, compartment, stage);
}

Modifier::~Modifier() {
  global_items.release();
  fstack.release();
  arg_classes.Release(true);
}

void Modifier::init(PDEData* problem, int compartment, int stage) {
  this->problem = problem;
  owner = current_thread_index(-1);
  changed = 0;
  mark_used = 0;
  expand_functions = 0;
  depth = 0;
  nesting = 0;
  this->compartment = compartment;
  this->stage = stage;
  arg_classes.length = 0;
  fstack.length = 0;
  intercepts = 0;
  expanding.clear();
  for (int i = 0; i <= 3; ++i) icept_params[i] = icept_vars[i] = icept_coords[i] = 0;
}

bool Modifier::constant_value(Tree*& tree, double& value) {
  value = 0;
  Evaluator* evaluator = problem ? problem->evaluator : nullptr;
  if (evaluator) evaluator->compartment = compartment;
  tree = Simplifier::simplify(*this, tree);
  if (!tree || Classifier::classify_rhs(*this, tree) != Constex ||
      Classifier::classify_value(*this, tree, Tree::Scalar) != Tree::Scalar)
    return false;
  if (tree->op == treeop::realzero) return true;
  if (tree->op == treeop::realval) {
    value = tree->val;
    return true;
  }
  // A constant that did not fold (a definition, a function the simplifier leaves alone) needs
  // the evaluator: without one it would silently read as 0 or be refused as not constant.
  if (!evaluator) Exec_Error(no_evaluator_text);
  value = evaluator->eval(tree);
  return true;
}

double Modifier::constize(Tree*& tree, const TextLoc& where) {
  TRACE_ROUTINE_AT(owner, "Modifier::constize");
  double value;
  if (!constant_value(tree, value)) Parse_Error(where, constant_required_text);
  return value;
}

Tree* Modifier::coordinate_leaf(int code) const {
  if (!problem || code < 1 || code > problem->coordinate_names.length()) return Tree::CoordTag(code);
  return Tree::make(treeop::coordop, code, &problem->coordinate_names[code]);
}

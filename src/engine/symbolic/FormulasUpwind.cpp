// Two additions to the weak forms of a field equation. Upwinding: the convection velocity
// (coefficients of the first derivatives of the equation's variable) and the diffusion
// (coefficients of its second derivatives), which the evaluator turns into the upwind weight.
// Moving meshes: every time derivative of an equation written in the fixed frame gives a
// mesh-advection term, whose Galerkin form and Jacobians are taken off the equation's.
#include <algorithm>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "symbolic/AnalysisSupport.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using analysis::is_zero;

namespace {

// The part's terms sorted by the coordinate of their derivative of the variable, each
// coordinate's derivatives expanded into leaf tags.
Tree* by_coordinate(Modifier& C, const Tree* part, int variable) {
  Tree* term = C.pullup(Tree::copy_tree(part));
  Classifier::classify_xorder(C, term);
  Tree* K = Tree::make(kkkxyz);
  C.segregate_coord(term, K, variable, false);
  K = Simplifier::simplify(C, K);
  return Simplifier::simplify(C, Differentiator::differ_tree(C, K));
}

// The accumulator as a vector of the problem's dimension (components beyond it freed).
Tree* as_vector(Tree* K, int dimension) {
  for (int c = dimension + 1; c <= 3; ++c) Free_Tree(&K->child(c));
  Tree::set_op(K, vector);
  K->nleaf = static_cast<uint8_t>(dimension);
  return K;
}
}  // namespace

bool Formulas::upwind_selected() const {
  int selected = 1;
  for (const auto* loads : {&problem->settings.base_loads, &problem->settings.select_loads})
    for (const SelectorSettings::LoadEntry& e : *loads)
      if (e.setting.compare_text("UPWIND") == 0) selected = e.value != 0;
  return selected != 0;
}

void Formulas::build_upwind(Equation& E, const Tree*, const Tree* first, const Tree* second,
                            int r) {
  TRACE_ROUTINE("Formulas::build_upwind");
  PDEData& p = *problem;
  const int R = p.region_count;
  const int u = E.variable;
  const int dimension = p.dimension;
  Modifier C(problem, r);
  E.upwind = 0;
  if (first) {
    HeldTree K(by_coordinate(C, first, u));
    for (int j = 1; j <= 3; ++j) {
      Tree*& component = K->child(j);
      if (!component || !Tree::coefficient_of(component, u, j, 0)) {
        Free_Tree(&component);
        component = Tree::make(0.0);
      }
    }
    K.t = Simplifier::simplify(C, K.release());
    const bool none = K->op == kkkxyz && is_zero(K->child(1)) && is_zero(K->child(2)) &&
                      is_zero(K->child(3));
    if (!none && K->op == kkkxyz) {
      Tree* v = as_vector(K.release(), dimension);
      E.upwind_convection.resize(std::max(R, E.upwind_convection.length));
      E.upwind_diffusion.resize(std::max(R, E.upwind_diffusion.length));
      Classifier::classify_value(C, v, Tree::Vector);
      E.upwind_convection.set(r, v);
      E.upwind = 1;
    }
  }
  if (second) {
    HeldTree K(by_coordinate(C, second, u));
    for (int j = 1; j <= 3; ++j)
      if (Tree* component = K->child(j)) Tree::coefficient_of(component, u, j, j);
    K.t = Simplifier::simplify(C, K.release());
    if (K->op == kkkxyz) {
      Tree* v = as_vector(K.release(), dimension);
      E.upwind_diffusion.resize(std::max(R, E.upwind_diffusion.length));
      Classifier::classify_value(C, v, Tree::Vector);
      E.upwind_diffusion.set(r, v);
    }
  }
}

Tree* Formulas::mesh_advection(const Tree* D) {
  PDEData& p = *problem;
  Tree* velocity = Tree::make(vector);
  for (int c = 1; c <= 3 && c <= p.dimension; ++c) {
    const int mover = p.coordinate_mover[c];
    Tree* component;
    if (mover > 0) {
      const BString* name = mover <= p.variables.count() ? &p.variables[mover].name : nullptr;
      component = Tree::make(vardot, mover, name);
      component->where = D->where;
    } else {
      component = Tree::make(0.0);
    }
    velocity->child(c) = component;
  }
  Tree* gradient = Tree::make(grad);
  gradient->left = Tree::copy_tree(D->left);
  Tree* dot = Tree::make(vdot);
  dot->left = velocity;
  dot->right = gradient;
  dot->where = D->where;
  return dot;
}

Tree* Formulas::find_time_derivatives(Tree* T) {
  if (!T) return T;
  if (T->op == deriv && T->dc1 == TimeCoord) {
    Tree* advection = mesh_advection(T);
    Free_Tree(&T);
    return advection;
  }
  for (int k = 1; k <= T->nleaf; ++k) T->child(k) = find_time_derivatives(T->child(k));
  return T;
}

void Formulas::lagrangianize(Equation& E, const Tree* P, int r) {
  TRACE_ROUTINE("Formulas::lagrangianize");
  PDEData& p = *problem;
  const int N = p.var_global_count;
  const int u = E.variable;
  Modifier C(problem, r);
  C.expand_functions = 1;
  HeldTree M(find_time_derivatives(Tree::copy_tree(P)));
  M.t = C.expand_vecops(M.t);
  Classifier::classify_rhs(C, M.t);
  M.t = Simplifier::simplify(C, M.release());
  // A derivative of u's own time rate left in the term stands for the term itself.
  {
    HeldTree replacement(M.release());
    M.t = C.floatdt(Tree::copy_tree(replacement.t), u, replacement.t);
  }
  Tree* motion = Simplifier::simplify(C, Tree::new_unop(M.release(), integral, 3));
  motion = Differentiator::differ_tree(C, motion);
  if (E.motion_term.length < r) E.motion_term.resize(r);
  E.motion_term.set(r, motion);

  for (treeVECTOR2* rows : {&E.motion_jacobian_steady, &E.motion_jacobian_timedep}) {
    if (rows->length < r) rows->resize(r);
    (*rows)[r].resize(N);
  }
  for (int v = 1; v <= N; ++v) {
    HeldTree f(Tree::copy_tree(motion));
    const bool mesh = v <= p.variables.count() && p.variables[v].moved_coordinate != 0;
    // A mover enters the term through its rate: the derivative by the rate's value carries the
    // leading backward-difference weight (the derivative of dt(xm) by xm is w_new times the
    // basis), so the term's Jacobian is that of the residual it adds.
    Tree* J = Simplifier::simplify(C, Differentiator::differentiate(C, f.release(), -v));
    (mesh ? E.motion_jacobian_timedep : E.motion_jacobian_steady)[r].set(v, J);
  }
}

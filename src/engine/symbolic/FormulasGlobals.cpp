// Global-variable equations and initial values. A global equation becomes one space form and
// one time form, with Jacobians by the field variables per region (integrals differentiated
// under the integral sign) and by the global variables; every variable's initial value (and
// initial time derivative) becomes an analysed tree per region.
#include <cstdio>
#include <vector>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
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
using analysis::binary;
using analysis::variable_names;
using analysis::IntegralJacobianMode;

namespace {
const char* const globals_heading =
    "\n========================================================\n     GLOBAL VARIABLES\n"
    "========================================================\n";

}  // namespace

// Variables are numbered fields first, 1 to F, then globals up to N, so v - F is a global's own
// index: with F = 3, variable 5 is global 2. Each definition is split by source and time order,
// its space form is differentiated, and only then is that form turned into the Galerkin form.
void Formulas::build_globals(bool L) {
  TRACE_ROUTINE("Formulas::build_globals");
  const uint32_t start = GlobalData::clock_ms();
  PDEData& p = *problem;
  const int N = p.var_global_count;
  const int G = p.global_count;
  const int F = p.variable_count;
  const int R = p.region_count;
  std::vector<const BString*> names = variable_names(p);
  Modifier C(problem);
  C.expand_functions = 1;
  IntegralJacobianMode mode(p, 1);
  bool first = true;
  for (int e = 1; e <= p.equations.count; ++e) {
    Equation* E = p.equations[e];
    if (!E || E->kind != GlobalEquation) continue;
    const int v = E->variable;
    FILE* log = log_file();
    if (L && first && log) std::fputs(globals_heading, log);
    first = false;
    E->problem = problem;

    // The definition for the whole problem, split into source, time and space parts.
    C.compartment = 0;
    HeldTree T(C.copy_params(Tree::copy_tree(E->definition)));
    if (p.MOVING) T.t = C.motion_convert(T.release(), p.coordinate_mover, p.dimension, names.data());
    // Marked from the definition itself, since T has already been through copy_params and may no
    // longer name the parameters it used.
    params.mark_dependencies(E->definition, params.used);
    Classifier::classify_rhs(C, T.t);
    Classifier::classify_value(C, T.t, Tree::Scalar);
    HeldTree H(Simplifier::simplify(C, C.segregate_rhs(T.release())));
    HeldTree lhs, source;
    // A kkkrhs root carries the left side and the source as its two children; with any other root
    // there was nothing to split off, so the source is zero.
    if (H->op == kkkrhs) {
      lhs.t = Differentiator::detach(H.t, 1);
      source.t = Differentiator::detach(H.t, 2);
      source.t = C.expand_vecops(source.t);
      H.clear();
    } else {
      lhs.t = H.release();
      source.t = Tree::make(0.0);
    }
    Classifier::classify_torder(C, lhs.t);
    HeldTree U(Simplifier::simplify(C, C.segregate_torder(lhs.release())));
    HeldTree space;
    // A kkktime root holds the time part first and the rest second. Without one the tree is wholly
    // of one sort and its time order decides: nonzero makes it the time form and leaves the source
    // alone as the space form, zero adds it to the source.
    if (U->op == kkktime) {
      global_timedep(*E, Differentiator::detach(U.t, 1), v - F, L);
      space.t = binary(addop, Differentiator::detach(U.t, 2), source.release());
      U.clear();
    } else if (Classifier::classify_torder(C, U.t) != 0) {
      global_timedep(*E, U.release(), v - F, L);
      space.t = source.release();
    } else {
      space.t = binary(addop, U.release(), source.release());
      // In a time-dependent problem an equation without a time term still gets a zero time form,
      // so its time Jacobian has G entries and no earlier time form survives.
      if (p.time_dependent) global_timedep(*E, Tree::make(0.0), v - F, L);
    }
    space.t = Simplifier::simplify(C, space.release());
    Tree::basis_time_terms(space.t);
    if (L) dbeqn(v, 0, 0, space.t, "GLOBAL SPATIAL EQUATION");

    // The Jacobians. Those by the globals do not depend on the region: they are taken once,
    // from the form of compartment 0, so regional parameters cannot make them region-bound.
    auto prepared = [&](int compartment) {
      // Works on a copy, because space.t is needed again for each region and at the end. The
      // integrals found go into equation_fits, which check_fit_dependencies reads.
      C.compartment = compartment;
      HeldTree D(C.copy_params(Tree::copy_tree(space.t)));
      D.t = Simplifier::simplify(C, D.t);
      D.t = C.expand_vecops(D.t);
      Classifier::classify_rhs(C, D.t);
      Classifier::classify_value(C, D.t, Tree::Scalar);
      C.find_fits(p.equation_fits, D.t);
      return D.release();
    };
    auto jacobian = [&](const Tree* D, int i, int region) {
      // For a field variable, integrals are differentiated under the integral sign; for a global,
      // the mode is switched off during this call.
      IntegralJacobianMode by(p, i <= F ? 1 : 0);
      // The negative index names variable i; D is copied so that it can serve the next column.
      HeldTree J(Differentiator::differentiate(C, Tree::copy_tree(D), -i));
      J.t = Simplifier::simplify(C, J.t);
      J.t = C.expand_vecops(J.t);
      const int rhs = Classifier::classify_rhs(C, J.t);
      Classifier::classify_value(C, J.t, Tree::Scalar);
      link(J.t);
      if (L) dbeqn(v, region, i, J.t, "VOLUME JACOBIAN");
      // A Jacobian entry that still varies with the variables means the equation is not linear in
      // them.
      if (rhs == Varex) set_nonlinear(*E, "GLOBAL_VOLJ");
      return J.release();
    };
    if (G > 0) {
      E->space_jacobian.resize(G);
      HeldTree D0(prepared(0));
      for (int i = F + 1; i <= N; ++i) E->space_jacobian.set(i - F, jacobian(D0.t, i, 0));
    }
    E->volume_jacobian.resize(R);
    for (int r = 1; r <= R; ++r) {
      if (skip_region(r)) continue;
      HeldTree D(prepared(r));
      // The row has N slots but only 1 to F are filled here; derivatives by the globals are kept
      // once, in space_jacobian.
      E->volume_jacobian[r].resize(N);
      for (int i = 1; i <= F; ++i) E->volume_jacobian[r].set(i, jacobian(D.t, i, r));
    }
    // Done last, as it gives up space.t, from which the Jacobians were prepared.
    Free_Tree(&E->space_galerkin);
    E->space_galerkin = Differentiator::differ_tree(C, space.release());
    E->flag_domains();
  }
  FILE* log = log_file();
  if (timing() && log) std::fprintf(log, "Timing: Analyze GLOBALS %d ms\n", int(elapsed_since(start)));
}

// Takes over time_part. g counts among the globals, so the listings use v = F + g. Only the
// globals are differentiated by, which gives the time Jacobian G columns and no regional copies.
void Formulas::global_timedep(Equation& E, Tree* time_part, int g, bool L) {
  TRACE_ROUTINE("Formulas::global_timedep");
  PDEData& p = *problem;
  const int G = p.global_count;
  const int F = p.variable_count;
  const int v = F + g;
  Modifier C(problem);
  C.expand_functions = 1;
  HeldTree TF(C.pullup(time_part));
  Classifier::classify_xorder(C, TF.t);
  TF.t = Simplifier::simplify(C, Differentiator::differ_tree(C, TF.release()));
  Tree::basis_time_terms(TF.t);
  if (L) dbeqn(v, 0, 0, TF.t, "GLOBAL_TIMEDEP TIME GALERKIN");
  E.time_jacobian.resize(G);
  for (int i = 1; i <= G; ++i) {
    Tree* J = Differentiator::differentiate(C, Tree::copy_tree(TF.t), -(F + i));
    J = Simplifier::simplify(C, Simplifier::simplify(C, J));
    if (L) dbeqn(v, 0, F + i, J, "GLOBAL_TIMEDEP TIME JACOBIAN");
    if (Classifier::classify_rhs(C, J) == Varex) set_nonlinear(E, "GLOBAL_TIMEDEP");
    Classifier::classify_value(C, J, Tree::Scalar);
    link(J);
    E.time_jacobian.set(i, J);
  }
  Tree::basis_time_terms(TF.t);
  if (L) dbeqn(v, 0, 0, TF.t, "GLOBAL_TIMEDEP TIME GALERKIN");
  Free_Tree(&E.time_galerkin);
  E.time_galerkin = TF.release();
}

void Formulas::build_init(treeVECTOR& sources, treeVECTOR2& analysed, NVector& fit_set,
                          const char*) {
  TRACE_ROUTINE("Formulas::build_init");
  const uint32_t start = GlobalData::clock_ms();
  PDEData& p = *problem;
  const int N = p.var_global_count;
  const int R = p.region_count;
  Modifier C(problem);
  C.expand_functions = 1;
  if (sources.length < N) sources.resize(N);
  if (analysed.length < N) analysed.resize(N);
  for (int i = 1; i <= N; ++i) {
    // A variable without an initial value is given a zero tree in sources itself, so the steps
    // below need no null case.
    if (!sources[i]) sources.set(i, Tree::make(realzero));
    analysed[i].resize(R);
    // One marking per variable is enough, since each region starts from the same source tree.
    params.mark_dependencies(sources[i], params.used);
    for (int r = 1; r <= R; ++r) {
      if (skip_region(r)) continue;
      C.compartment = r;
      HeldTree T(C.copy_params(Tree::copy_tree(sources[i])));
      T.t = Simplifier::simplify(C, T.t);
      T.t = C.expand_vecops(T.t);
      Classifier::classify_rhs(C, T.t);
      T.t = Differentiator::differ_tree(C, T.release());
      Tree::unit_basis(T.t);
      Tree::basis_time_terms(T.t);
      T.t = Simplifier::simplify(C, T.t);
      Classifier::classify_value(C, T.t, Tree::Scalar);
      C.find_fits(fit_set, T.t);
      link(T.t);
      analysed[i].set(r, T.release());
    }
  }
  FILE* log = log_file();
  if (timing() && log)
    std::fprintf(log, "Timing: Analyze INITIAL EQUATIONS %d ms\n", int(elapsed_since(start)));
}

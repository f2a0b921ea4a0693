// Boundary-condition formulas and constraints. Each condition of the BC table is analysed once
// per region bordering a boundary that uses it: its value, the residual form assembly imposes
// (a Dirichlet residual, a derivative residual or a surface integral), that residual's time
// derivative and its Jacobian by every variable. Constraints get Jacobians per region with
// their integrals differentiated under the integral sign.
#include <cstdio>
#include <vector>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "expr/Tree.h"
#include "problem/EquationList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/AnalysisSupport.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using analysis::binary;
using analysis::variable_names;
using analysis::IntegralJacobianMode;

namespace {
// Turns boundary conditions and constraints into the trees that assembly evaluates, one set per
// region. For a condition, build_bcs first has bc_regions collect the bordering regions, then
// reduces the value for each of them, passes it to bc_residual and differentiates the result by
// each variable and global. Constraints skip the residual step and store only Jacobians. Both
// routines set the compartment of a local rewriting context before expanding parameters, since
// regional definitions depend on it, and both add the fit items they meet to the problem's
// equation_fits.
const char* const point_conditions_1d = "Use POINT conditions in 1D";
const char* const constraints_heading =
    "\n========================================================\n     CONSTRAINTS\n"
    "========================================================\n";

// Keeps the list free of duplicates and drops zero or negative numbers, so callers can pass a side
// without a region or a failed lookup unchecked.
void add_region(LVector& list, int region) {
  if (region > 0 && list.find(region) == 0) list.push(region);
}

}  // namespace

// Asks the domain which condition applies to variable v on every edge, face and joint, and
// collects regions where the answer is k. The list is emptied first, so a repeated analysis does
// not append to old entries. Without a domain it stays empty and the condition gets no forms.
void Formulas::bc_regions(BCEntry& entry, int k) {
  const PDEData& p = *problem;
  const Domain* d = p.domain;
  LVector& list = entry.regions;
  list.length = 0;
  if (!d) return;
  const int v = entry.variable;
  auto joint_regions = [&](int j) {
    if (!d->joints || j < 1 || j > d->joints->count) return;
    const LVector& r = (*d->joints)[j].regions;
    for (int i = 1; i <= r.length; ++i) add_region(list, r.data[i]);
  };
  auto edge_regions = [&](int e) {
    const Edge& edge = (*d->edges)[e];
    for (int i = 1; i <= edge.regions.length; ++i) add_region(list, edge.regions.data[i]);
    add_region(list, edge.left_region);
    add_region(list, edge.right_region);
  };
  if (d->edges)
    for (int e = 1; e <= d->edges->count; ++e) {
      if (d->find_edge_bc(e, v, bcs) != k) continue;
      if (p.dimension == 1) Parse_Error(entry.value, point_conditions_1d);
      edge_regions(e);
      // The end joints add regions that touch the edge only at a point, as these may evaluate the
      // condition at that shared node.
      joint_regions((*d->edges)[e].start);
      joint_regions((*d->edges)[e].end);
    }
  if (d->faces)
    for (int f = 1; f <= d->faces->count; ++f) {
      if (d->find_face_bc(f, v, bcs) != k) continue;
      add_region(list, (*d->faces)[f].regions[0]);
      add_region(list, (*d->faces)[f].regions[1]);
    }
  if (d->joints)
    for (int j = 1; j <= d->joints->count; ++j) {
      if (d->find_joint_bc(j, v, bcs) != k) continue;
      const Joint& joint = (*d->joints)[j];
      // A joint with no edges is an isolated point, so its region is found from its position
      // instead.
      if (joint.edges.length == 0) {
        add_region(list, d->find_region(joint.position));
        continue;
      }
      for (int i = 1; i <= joint.edges.length; ++i)
        if (d->edges && joint.edges.data[i] >= 1 && joint.edges.data[i] <= d->edges->count)
          edge_regions(joint.edges.data[i]);
    }
}

// Takes over w and returns a tree the caller owns. A value condition of 3 on u gives u - 3, a
// velocity condition of 3 gives the time derivative of u minus 3, and normal or tangent conditions
// subtract w from that component of grad(u). Natural and contact conditions become a boundary
// integral, with the minus sign moved inside it. Other kinds return w as it is.
Tree* Formulas::bc_residual(const BCEntry& entry, Tree* w, Modifier& C) {
  const PDEData& p = *problem;
  const BString* name = entry.variable >= 1 && entry.variable <= p.variables.count()
                            ? &p.variables[entry.variable].name
                            : nullptr;
  const Tree* h23 = p.metric ? p.metric->h[Metric::H23] : nullptr;
  // The metric factor is copied for each use because the product owns its operands; without a
  // factor the tree passes through unscaled.
  auto scaled = [&](Tree* t) { return h23 ? binary(mulop, t, Tree::copy_tree(h23)) : t; };
  switch (entry.kind) {
    case bc_value: case bc_point_value: case bc_velocity: case bc_point_velocity: {
      const bool rate = entry.kind == bc_velocity || entry.kind == bc_point_velocity;
      Tree* leaf = Tree::make(rate ? vardot : varble, entry.variable, name);
      leaf->where = w->where;
      return Simplifier::simplify(C, binary(subop, leaf, w));
    }
    case bc_normal: case bc_tangent: {
      Tree* g = Tree::make(treeop::grad);
      g->left = Tree::make(varble, entry.variable, name);
      Tree* component = Tree::new_unop(g, entry.kind == bc_normal ? vncomp : vtcomp);
      HeldTree held(component);
      held.t = C.expand_vecops(held.t);
      held.t = Simplifier::simplify(C, Differentiator::differ_tree(C, held.release()));
      return binary(subop, held.release(), w);
    }
    case bc_natural: case bc_contact: {
      Tree* F = Simplifier::simplify(C, Tree::new_unop(scaled(w), bintegral));
      return C.negate_into_integral(F);
    }
    case bc_point_load: return scaled(w);
    default: return w;
  }
}

// Results are stored by position in entry.regions, not by region number: with regions 2 and 5, the
// forms of region 5 sit in slot 2. In each slot forms1 holds the value, forms2 the residual,
// forms3 its time derivative and rows1 the Jacobians. Explicit conditions are passed over.
void Formulas::build_bcs(bool) {
  TRACE_ROUTINE("Formulas::build_bcs");
  const uint32_t start = GlobalData::clock_ms();
  PDEData& p = *problem;
  const int N = p.var_global_count;
  std::vector<const BString*> names = variable_names(p);
  Modifier C(problem);
  C.expand_functions = 1;
  for (int k = 1; k <= bcs.count; ++k) {
    BCEntry& entry = bcs.entry(k);
    if (entry.kind == bc_explicit) continue;
    NVector dependencies;
    params.mark_dependencies(entry.value, dependencies);
    // Marked from the unexpanded value, before parameters are substituted, and even if no region
    // borders the condition.
    params.used.merge_sorted(dependencies);
    bc_regions(entry, k);
    const int n = entry.regions.length;
    entry.forms1.resize(n);
    entry.forms2.resize(n);
    entry.forms3.resize(n);
    entry.rows1.resize(n);
    const bool velocity = entry.kind == bc_velocity || entry.kind == bc_point_velocity;
    // The velocity test here must cover the one in the region loop, which indexes rows2 for
    // velocity conditions even on a fixed mesh.
    if (p.MOVING || velocity) entry.rows2.resize(n);
    for (int i = 1; i <= n; ++i) {
      C.compartment = entry.regions.data[i];
      // The value for this region, expanded and reduced to its evaluable form.
      HeldTree w(C.copy_params(Tree::copy_tree(entry.value)));
      if (p.cylinder_axis) axialize_deriv(w.t);
      w.t = Simplifier::simplify(C, w.t);
      w.t = C.expand_vecops(w.t);
      Classifier::classify_value(C, w.t, Tree::Scalar);
      if (p.MOVING) w.t = C.motion_convert(w.release(), p.coordinate_mover, p.dimension, names.data());
      w.t = C.complex_branch(w.release());
      Classifier::classify_rhs(C, w.t);
      w.t = Simplifier::simplify(C, Differentiator::differ_tree(C, w.release()));
      Tree::basis_time_terms(w.t);
      // The value is copied now because bc_residual consumes w further down.
      Tree* value = Simplifier::simplify(C, Tree::copy_tree(w.t));
      Classifier::classify_value(C, value, Tree::Scalar);
      entry.forms1.set(i, value);
      C.find_fits(p.equation_fits, w.t);
      if (velocity) entry.rows2[i].resize(N);

      HeldTree F(bc_residual(entry, w.release(), C));
      entry.rows1[i].resize(N);
      for (int v = 1; v <= N; ++v) {
        // A negative argument selects variable v, while the positive TimeCoord below selects a
        // coordinate. F is copied each time because it is needed again for the next column.
        Tree* J = Simplifier::simplify(C, Differentiator::differentiate(C, Tree::copy_tree(F.t), -v));
        J = C.negate_into_integral(J);
        Tree::basis_time_terms(J);
        // A Jacobian that still varies with the variables means the residual is not linear in
        // them: u - u^2 leaves 1 - 2*u.
        if (Classifier::classify_rhs(C, J) == Varex) set_nonlinear(entry.variable, "BUILD_BCS");
        Classifier::classify_value(C, J, Tree::Scalar);
        link(J);
        entry.rows1[i].set(v, J);
      }
      Classifier::classify_value(C, F.t, Tree::Scalar);
      C.find_fits(p.bc_fits, F.t);
      if (p.time_dependent)
        entry.forms3.set(i, Differentiator::differentiate(C, Tree::copy_tree(F.t), TimeCoord));
      // Linking waits until the Jacobians and the time derivative have been taken from F.
      link(F.t);
      entry.forms2.set(i, F.release());
    }
  }
  // Items found in the residuals are gathered separately in bc_fits and merged here, so
  // equation_fits covers them too.
  for (int i = 1; i <= p.bc_fits.length; ++i) p.equation_fits.insert_sorted(p.bc_fits.data[i]);
  FILE* log = log_file();
  if (timing() && log)
    std::fprintf(log, "Timing: Analyze BOUNDARY CONDITIONS %d ms\n", int(elapsed_since(start)));
}

// Works on ConstraintEquation records only; the flag L affects just the heading, printed once
// before the first of them. Rows are indexed by region number here, unlike the boundary forms, so
// a skipped region keeps an empty row.
void Formulas::build_constraints(bool L) {
  TRACE_ROUTINE("Formulas::build_constraints");
  const uint32_t start = GlobalData::clock_ms();
  PDEData& p = *problem;
  const int N = p.var_global_count;
  const int R = p.region_count;
  std::vector<const BString*> names = variable_names(p);
  Modifier C(problem);
  C.expand_functions = 1;
  bool first = true;
  for (int e = 1; e <= p.equations.count; ++e) {
    Equation* E = p.equations[e];
    if (!E || E->kind != ConstraintEquation) continue;
    FILE* log = log_file();
    if (L && first && log) std::fputs(constraints_heading, log);
    first = false;
    E->problem = problem;
    E->volume_jacobian.resize(R);
    // Has to stay in scope through the region loop, since the differentiate calls below depend on
    // this mode.
    IntegralJacobianMode mode(p, 1);
    params.mark_dependencies(E->definition, params.used);
    for (int r = 1; r <= R; ++r) {
      if (skip_region(r)) continue;
      C.compartment = r;
      HeldTree T(C.copy_params(Tree::copy_tree(E->definition)));
      if (p.MOVING) T.t = C.motion_convert(T.release(), p.coordinate_mover, p.dimension, names.data());
      T.t = Simplifier::simplify(C, T.t);
      T.t = C.expand_vecops(T.t);
      C.find_fits(p.equation_fits, T.t);
      E->volume_jacobian[r].resize(N);
      for (int v = 1; v <= N; ++v) {
        Tree* J = Simplifier::simplify(C, Differentiator::differentiate(C, Tree::copy_tree(T.t), -v));
        const int rhs = Classifier::classify_rhs(C, J);
        Classifier::classify_value(C, J, Tree::Scalar);
        link(J);
        E->volume_jacobian[r].set(v, J);
        if (rhs == Varex) set_nonlinear(*E, "CONSTRAINT");
      }
    }
    // Called after the region loop, when the Jacobians of the equation are all in place.
    E->flag_domains();
  }
  FILE* log = log_file();
  if (timing() && log)
    std::fprintf(log, "Timing: Analyze CONSTRAINTS %d ms\n", int(elapsed_since(start)));
}

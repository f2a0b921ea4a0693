// Field equations, region by region: the source is split off, the time part goes to the
// time form, the rest becomes the Galerkin volume form (body terms against the basis, fluxes
// against its derivatives) and the natural-boundary surface form; the Jacobians of each by
// every variable of the equation's group are taken symbolically.
#include <cstdio>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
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
#include "vector/PVector.h"

using namespace treeop;
using analysis::binary;
using analysis::is_zero;
using analysis::variable_names;

namespace {
const char* const empty_equation = "Equation is Empty in %s";
const char* const order_too_high = "Varnoke cannot model equations of order %d";
const char* const zero_order_flux = "ZERO-ORDER BODY TERMS!";

// Lengths of a count row: resized and filled with -1 when its length differs.
void size_counts(LVector& counts, int n) {
  // A row that already has n entries keeps its earlier counts; the analysis overwrites them region
  // by region or variable by variable.
  if (counts.length == n) return;
  counts.resize(n, -1);
  for (int i = 1; i <= n; ++i) counts.data[i] = -1;
}

// Sizes the outer list only; field_equation sizes each region's row to the number of variables.
void size_count_rows(LVector2& counts, int rows) {
  if (counts.length != rows) counts.Resize(rows, 0);
}

// Whether variable v is solved in the equation's group (every variable without a group).
bool in_group(const PDEData& p, const Equation& e, int v) {
  if (e.group < 1 || e.group > p.groups.count) return true;
  return p.groups[e.group].DoVars.find(v) > 0;
}

bool is_global_variable(const PDEData& p, int v) {
  return v >= 1 && v <= p.variables.count() && p.variables[v].is_global;
}
}  // namespace

void Formulas::link(Tree* tree) {
  if (!tree || !problem->settings.CSE) return;
  Tree::replace_common(tree, tree);
  Tree::link_common(tree, problem->common_table);
}

// Runs as the last step of region_pipeline, once no form of the region will be replaced any more.
// The length tests matter because the time and upwind forms may have fewer than r entries, for
// example in a steady problem.
void Formulas::link_region(Equation& E, int r) {
  if (!problem->settings.CSE) return;
  auto row = [&](treeVECTOR2& rows) {
    if (r > rows.length) return;
    for (int v = 1; v <= rows[r].length; ++v) link(rows[r][v]);
  };
  for (treeVECTOR* forms : {&E.source_form, &E.volume_form, &E.surface_form, &E.time_form,
                            &E.upwind_convection, &E.upwind_diffusion})
    if (r <= forms->length) link((*forms)[r]);
  row(E.volume_jacobian);
  row(E.surface_jacobian);
  row(E.time_jacobian_by_region);
}

// Prepares each field equation's per-region storage and then sends every region through
// region_pipeline. One Modifier serves all of them, so its compartment must be set before each
// region.
void Formulas::build_equations(bool) {
  TRACE_ROUTINE("Formulas::build_equations");
  const uint32_t start = GlobalData::clock_ms();
  PDEData& p = *problem;
  const int N = p.var_global_count;
  const int R = p.region_count;
  EquationList& list = p.equations;
  p.progress.start("Analyze Equations", list.count * R);
  // Rows and columns run from 1 to N, with slot 0 unused. The map is cleared only when N changes;
  // otherwise couplings already marked stay marked, since later code only sets entries to 1.
  if (static_cast<int>(p.coupling_map.size()) != N + 1)
    p.coupling_map.assign(N + 1, std::vector<uint8_t>(N + 1, 0));
  FILE* F = log_file();
  auto timing_line = [&] {
    if (timing() && F)
      std::fprintf(F, "Timing: Analyze EQUATIONS Total = %d ms\n", int(elapsed_since(start)));
  };
  if (list.count == 0) {
    p.point_equation_count = 0;
    timing_line();
    return;
  }
  Modifier C(problem);
  C.expand_functions = 1;
  for (int e = 1; e <= list.count; ++e) {
    Equation* E = list[e];
    if (!E || E->kind != FieldEquation) continue;
    // Starts from the setting and is withdrawn by field_equation as soon as one region has a space
    // derivative.
    E->point_equation = p.settings.POINTEQS;
    const int u = E->variable;
    const bool moves_mesh = u >= 1 && u <= p.variables.count() && p.variables[u].moved_coordinate != 0;
    // The motion correction applies only when the mesh moves, the problem is not Lagrangian as a
    // whole, and the equation does not itself solve for a mesh coordinate.
    const bool lagrangian = p.MOVING && !p.lagrangian && !moves_mesh;
    for (treeVECTOR* forms : {&E->space_part, &E->source_form, &E->volume_form, &E->surface_form})
      forms->resize(R);
    E->volume_jacobian.resize(R);
    E->surface_jacobian.resize(R);
    if (p.MOVING) {
      E->motion_term.resize(R);
      E->motion_jacobian_steady.resize(R);
      E->motion_jacobian_timedep.resize(R);
      // The geometric forms are built afresh by every analysis run.
      E->motion_space_form.resize(0);
      E->motion_shear_form.resize(0);
      if (p.time_dependent) {
        E->motion_space_form.resize(R);
        E->motion_shear_form.resize(R);
      }
    }
    for (LVector* counts : {&E->space_complexity, &E->source_complexity, &E->volume_complexity,
                            &E->surface_complexity})
      size_counts(*counts, R);
    size_count_rows(E->volume_jacobian_complexity, R);
    size_count_rows(E->surface_jacobian_complexity, R);
    // The coupling lists and flags gather results over all regions of the equation, so they are
    // reset here and not inside the region loop.
    E->space_coupled.length = 0;
    E->time_coupled.length = 0;
    E->no_space_coupling = E->no_time_coupling = 0;
    // The parameters this equation uses go into params.used, which write_unused consults at the
    // end of the run; without the merge they would be listed as unused.
    params.mark_dependencies(E->definition, E->parameter_dependencies);
    params.used.merge_sorted(E->parameter_dependencies);
    for (int r = 1; r <= R; ++r) {
      if (!skip_region(r)) {
        C.compartment = r;
        region_pipeline(*E, r, C, lagrangian);
      }
      p.progress.increment();
    }
    // In a time-dependent problem the equation's own variable may appear in the time part alone.
    // For dt(u) = 4 the space flag is 1 and the time flag 0, so the combined flag becomes 0.
    if (p.time_dependent) E->no_space_coupling = E->no_space_coupling && E->no_time_coupling;
  }
  // Counted after the loop because the mark is final only when every region has been through
  // field_equation.
  int points = 0;
  for (int e = 1; e <= list.count; ++e)
    if (const Equation* E = list[e]; E && E->point_equation) ++points;
  p.point_equation_count = points;
  timing_line();
}

// Works on a copy of the definition, since each region needs the original again. Each HeldTree
// owns its tree until release hands it to the next step, and the result is stored back at once.
void Formulas::region_pipeline(Equation& E, int r, Modifier& C, bool lagrangian) {
  TRACE_ROUTINE("Formulas::region_pipeline");
  PDEData& p = *problem;
  const int u = E.variable;
  const bool eigen = p.settings.MODES > 0;
  std::vector<const BString*> names = variable_names(p);

  // 1-2. The definition for this region, expanded and classified.
  HeldTree T(Tree::copy_tree(E.definition));
  if (!T) return;
  Classifier::classify_value(C, T.t, Tree::Scalar);
  // The volume factor multiplies the whole definition before anything is split off, so the source,
  // the time part and the fluxes all carry it. The metric keeps its own tree; only a copy goes
  // into the product.
  if (p.metric && p.metric->family != Metric::Cartesian && p.metric->h[Metric::H123])
    T.t = Simplifier::simplify(C, binary(mulop, T.release(), Tree::copy_tree(p.metric->h[Metric::H123])));
  T.t = C.copy_params(T.release());
  T.t = C.motion_convert(T.release(), p.coordinate_mover, p.dimension, names.data());
  T.t = Simplifier::simplify(C, T.t);
  T.t = C.complex_branch(T.release());
  Classifier::classify_value(C, T.t, Tree::Scalar);
  C.find_fits(p.equation_fits, T.t);
  Classifier::classify_rhs(C, T.t);
  if (eigen) {
    T.t = Simplifier::simplify(C, T.t);
    Classifier::classify_rhs(C, T.t);
  }

  // 3. The source: what does not depend on the variables.
  HeldTree H(Simplifier::simplify(C, C.segregate_rhs(T.release())));
  HeldTree lhs, source;
  // A kkkrhs node holds the part with variables as child 1 and the rest as child 2. The rest is
  // negated because it changes sides: a 4 in child 2 becomes a source of -4.
  if (H->op == kkkrhs) {
    lhs.t = Differentiator::detach(H.t, 1);
    source.t = Tree::new_unop(Differentiator::detach(H.t, 2), negateop);
  } else {
    Classifier::classify_rhs(C, H.t);
    // Without a split node the expression is all of one sort. If it depends on the variables it is
    // the left side entirely, and the source is zero.
    if (H->rhsclass == Varex) {
      lhs.t = H.release();
      source.t = Tree::make(realzero);
    } else if (p.activity(u, r)) {
      const std::string text = format(empty_equation, region_label(r).c_str());
      Parse_Error(E.definition, text.c_str());
    } else {
      // A variable that is not active in this region may have an empty equation; zero trees let
      // the remaining steps run and fill the region's forms as usual.
      lhs.t = Tree::make(realzero);
      source.t = Tree::make(realzero);
    }
  }
  H.clear();

  // 4. The source form.
  source.t = C.expand_vecops(source.t);
  Classifier::classify_rhs(C, source.t);
  source.t = Differentiator::differ_tree(C, source.release());
  if (eigen) Tree::unit_eigenvalue(source.t);
  source.t = Simplifier::simplify(C, source.release());
  Classifier::classify_value(C, source.t, Tree::Scalar);
  // Counted before the integral node is put around it, so a source that is a single number counts
  // as 1.
  E.source_complexity.data[r] = Tree::count_nodes(source.t);
  E.source_form.set(r, Tree::new_unop(source.release(), integral, 3));

  // 5. The rest: vector operators expanded, reduced to the problem's dimension, split by
  // time order.
  lhs.t = Simplifier::simplify(C, lhs.t);
  lhs.t = C.expand_vecops(lhs.t);
  lhs.t = C.motion_convert(lhs.release(), p.coordinate_mover, p.dimension, names.data());
  lhs.t = Simplifier::simplify(C, lhs.release());
  Classifier::classify_rhs(C, lhs.t);
  lhs.t = Simplifier::simplify(C, lhs.release());
  if (p.cylinder_axis) axialize_deriv(lhs.t);
  lhs.t = C.dimensionalize(lhs.release(), p.dimension);
  Classifier::classify_torder(C, lhs.t);
  HeldTree U(Simplifier::simplify(C, C.segregate_torder(lhs.release())));

  // 6. The time part.
  HeldTree space;
  // Three cases: a kkktime node carries the time part as child 1 and the space part as child 2; an
  // unsplit tree with a time order is all time; any other tree is all space.
  if (U->op == kkktime) {
    HeldTree time_part(Differentiator::detach(U.t, 1));
    space.t = Differentiator::detach(U.t, 2);
    U.clear();
    // This has to come before build_timedep and field_equation, because both read the equation's
    // motion entries for region r.
    if (lagrangian) lagrangianize(E, time_part.t, r);
    E.time_dependent = 1;
    build_timedep(E, time_part.release(), r);
  } else if (Classifier::classify_torder(C, U.t) != 0) {
    if (lagrangian) lagrangianize(E, U.t, r);
    E.time_dependent = 1;
    space.t = Tree::make(0.0);
    build_timedep(E, U.release(), r);
  } else {
    space.t = U.release();
    if (p.time_dependent) {
      // Other regions or equations may have a time part, so a time-dependent problem gets a zero
      // time form here too. E.time_dependent is left as it is.
      Tree* zero = Tree::make(0.0);
      Classifier::classify_rhs(C, zero);
      build_timedep(E, zero, r);
    }
  }

  // 7. The space part's weak forms.
  Classifier::classify_torder(C, space.t);
  // A copy is kept because field_equation takes over the space tree and breaks it up.
  E.space_part.set(r, Tree::copy_tree(space.t));
  E.space_complexity.data[r] = Tree::count_nodes(space.t);
  field_equation(E, space.release(), r);

  // 8. Without convection the upwind weight has nothing to act on: plain integrals only.
  // The trees are linked into the common-subexpression table only after this, so no table
  // entry points into what the stripping frees; the counts follow the stripped trees.
  if (!E.upwind) {
    // The surface form needs no stripping: build_galerkins adds its upwind integral to the volume
    // form only.
    Modifier S(problem, r);
    auto strip = [&](treeVECTOR& forms, int i) {
      if (i <= forms.length && forms[i]) forms[i] = S.strip_upwind(forms[i]);
    };
    strip(E.source_form, r);
    strip(E.volume_form, r);
    E.volume_complexity.data[r] = Tree::count_nodes(E.volume_form[r]);
    if (r <= E.volume_jacobian.length)
      for (int v = 1; v <= E.volume_jacobian[r].length; ++v)
        if (E.volume_jacobian[r][v]) {
          strip(E.volume_jacobian[r], v);
          E.volume_jacobian_complexity[r].data[v] = Tree::count_nodes(E.volume_jacobian[r][v]);
        }
    if (E.time_dependent) {
      strip(E.time_form, r);
      if (r <= E.time_jacobian_by_region.length)
        for (int v = 1; v <= E.time_jacobian_by_region[r].length; ++v)
          strip(E.time_jacobian_by_region[r], v);
    }
  }
  if (p.MOVING && p.time_dependent) build_motion_forms(E, r);
  link_region(E, r);
}

// Takes ownership of the tree and returns its highest space-derivative order. The volume and
// surface forms and the copies of the order 0, 1 and 2 parts pass to the caller, who must free
// them; a part that is zero comes back as null.
int Formulas::build_galerkins(Tree* tree, Tree*& volume_out, Tree*& surface_out, bool& upwind,
                              Tree*& zero_out, Tree*& first_out, Tree*& second_out, Modifier& C) {
  TRACE_ROUTINE("Formulas::build_galerkins");
  volume_out = surface_out = zero_out = first_out = second_out = nullptr;
  upwind = false;
  HeldTree t(C.pullup(tree));
  // Saved now because the tree is taken apart below; the volume integral built from it is given
  // the same source location.
  const TreeLoc where = t->where;
  Classifier::classify_rhs(C, t.t);
  const int k = Classifier::classify_xorder(C, t.t);
  t.t = C.segregate_xorder(t.release());
  if (k > 2) {
    const std::string text = format(order_too_high, k);
    Parse_Error(t.t, text.c_str());
  }

  // The parts by order: 0, 1, 2.
  HeldTree S(Simplifier::simplify(C, t.release()));
  HeldTree parts[3];
  // The children run from the highest order down: child 1 is order 2, child 3 is order 0. Without
  // a kkkord node the whole expression has the single order k.
  if (S->op == kkkord) {
    parts[2].t = Differentiator::detach(S.t, 1);
    parts[1].t = Differentiator::detach(S.t, 2);
    parts[0].t = Differentiator::detach(S.t, 3);
    S.clear();
  } else {
    parts[k].t = S.release();
  }

  HeldTree volume(Tree::make(integral, 3));
  volume->where = where;
  // Each order collects its fluxes, one child per coordinate, in a tree of its own. That lets the
  // test below check that order 0, which has no derivative to integrate by parts, produced none.
  HeldTree X[3] = {HeldTree(Tree::make(kkkxyz)), HeldTree(Tree::make(kkkxyz)),
                   HeldTree(Tree::make(kkkxyz))};
  HeldTree U(upwind_selected() ? Tree::make(integral, 2) : nullptr);
  HeldTree copies[3];
  for (int order = 0; order < 3; ++order) {
    if (is_zero(parts[order].t)) continue;
    // galerkinize consumes the part, so the copy is taken first; field_equation passes the copies
    // on to build_upwind.
    copies[order].t = Tree::copy_tree(parts[order].t);
    C.galerkinize(parts[order].release(), volume.t, X[order].t, U.t, problem->settings.FIRSTPARTS);
  }
  for (int c = 1; c <= 3; ++c)
    if (X[0]->child(c)) Exec_Error(zero_order_flux);

  volume.t = Simplifier::simplify(C, volume.release());
  X[1].t = Simplifier::simplify(C, X[1].release());
  X[2].t = Simplifier::simplify(C, X[2].release());
  if (U) {
    Tree* up = Simplifier::simplify(C, U.release());
    volume.t = binary(addop, volume.release(), up);
    upwind = true;
  }
  // Fluxes against the basis derivatives, with the sign of integration by parts.
  volume.t = binary(subop, volume.release(), C.combine_xyz(X[1].t, X[2].t, integral, 1));
  volume.t = Simplifier::simplify(C, volume.release());
  volume.t = Simplifier::simplify(C, Differentiator::differ_tree(C, volume.release()));
  Tree::basis_time_terms(volume.t);
  // The same fluxes against the direction cosines: the natural-boundary term.
  HeldTree surface(Simplifier::simplify(C, C.combine_xyz(X[1].t, X[2].t, bintegral, 0)));
  surface.t = Simplifier::simplify(C, Differentiator::differ_tree(C, surface.release()));
  Tree::basis_time_terms(surface.t);

  volume_out = volume.release();
  surface_out = surface.release();
  zero_out = copies[0].release();
  first_out = copies[1].release();
  second_out = copies[2].release();
  return k;
}

// Takes ownership of lhs. The Jacobians are differentiated from the finished volume and surface
// forms, so those must stay unchanged until the variable loop is over.
void Formulas::field_equation(Equation& E, Tree* lhs, int r) {
  TRACE_ROUTINE("Formulas::field_equation");
  PDEData& p = *problem;
  const int N = p.var_global_count;
  const int u = E.variable;
  Modifier C(problem, r);
  C.expand_functions = 1;
  const uint32_t start = GlobalData::clock_ms();
  const bool motion = p.MOVING && r <= E.motion_term.length && E.motion_term[r];
  if (motion) set_nonlinear(E, "MOVING MESH");

  Tree *v_out, *s_out, *z_out, *f_out, *q_out;
  bool up = false;
  const int k = build_galerkins(lhs, v_out, s_out, up, z_out, f_out, q_out, C);
  HeldTree volume(v_out), surface(s_out), zero(z_out), first(f_out), second(q_out);
  // k is the space order in this region; one region with a first or second derivative is enough to
  // clear the mark for the whole equation.
  if (k > 0) E.point_equation = 0;

  E.volume_jacobian[r].resize(N);
  E.surface_jacobian[r].resize(N);
  for (LVector2* counts : {&E.volume_jacobian_complexity, &E.surface_jacobian_complexity})
    if ((*counts)[r].length != N) size_counts((*counts)[r], N);

  for (int v = 1; v <= N; ++v) {
    if (!in_group(p, E, v)) continue;
    // Variable v is passed as -v. The form is copied each time because the next variable
    // differentiates the same tree.
    HeldTree J(Simplifier::simplify(C, Differentiator::differentiate(C, Tree::copy_tree(volume.t), -v)));
    if (motion && r <= E.motion_jacobian_steady.length && v <= E.motion_jacobian_steady[r].length &&
        E.motion_jacobian_steady[r][v])
      J.t = Simplifier::simplify(
          C, binary(subop, J.release(), Tree::copy_tree(E.motion_jacobian_steady[r][v])));
    const bool coupled = !is_zero(J.t);
    if (coupled && u >= 1 && u <= N) p.coupling_map[u][v] = 1;
    // A Jacobian that still contains the variables makes the equation nonlinear: 3*u gives 3 and
    // stays linear, while u*u gives 2*u and does not.
    if (Classifier::classify_rhs(C, J.t) == Varex) set_nonlinear(E, "FIELD_VOLJ");
    Classifier::classify_value(C, J.t, Tree::Scalar);
    E.volume_jacobian_complexity[r].data[v] = Tree::count_nodes(J.t);
    if (!p.discontinuity_reported) Equation::block_conditionals(E, J.t, C, "the Jacobian Matrix");
    E.volume_jacobian[r].set(v, J.release());
    // Tested through the saved flag, since J has already been handed to the Jacobian list. The
    // equation's own variable is noted separately when its Jacobian is zero.
    if (coupled) E.space_coupled.push_unique(v);
    else if (v == u) E.no_space_coupling = 1;

    HeldTree SJ(Simplifier::simplify(C, Differentiator::differentiate(C, Tree::copy_tree(surface.t), -v)));
    if (Classifier::classify_rhs(C, SJ.t) == Varex) set_nonlinear(E, "FIELD_SURFJ");
    Classifier::classify_value(C, SJ.t, Tree::Scalar);
    E.surface_jacobian_complexity[r].data[v] = Tree::count_nodes(SJ.t);
    E.surface_jacobian[r].set(v, SJ.release());
  }
  // Subtracted only after the loop, because the loop has already subtracted the motion term's own
  // Jacobians. Doing it earlier would bring its derivatives in twice.
  if (motion)
    volume.t = Simplifier::simplify(C, binary(subop, volume.release(), Tree::copy_tree(E.motion_term[r])));

  Classifier::classify_value(C, volume.t, Tree::Scalar);
  E.volume_complexity.data[r] = Tree::count_nodes(volume.t);
  E.volume_form.set(r, volume.release());
  Classifier::classify_value(C, surface.t, Tree::Scalar);
  E.surface_complexity.data[r] = Tree::count_nodes(surface.t);
  E.surface_form.set(r, surface.release());

  E.upwind = 0;
  // On a moving mesh the flag stays 0, so region_pipeline strips the upwind weights from the forms
  // afterwards.
  if (upwind_selected() && !p.MOVING) build_upwind(E, zero.t, first.t, second.t, r);
  FILE* F = log_file();
  if (timing() && F)
    std::fprintf(F, "Timing: Analyze FIELD EQUATION %d in REGION %d = %d ms\n", E.number, r,
                 int(elapsed_since(start)));
}

// Takes ownership of time_part and runs it through the same weak-form builder as the space part.
// Only the volume form is kept, as the time form; the flags and coupling marks add to those of the
// space part.
void Formulas::build_timedep(Equation& E, Tree* time_part, int r) {
  TRACE_ROUTINE("Formulas::build_timedep");
  PDEData& p = *problem;
  const int N = p.var_global_count;
  const int R = p.region_count;
  const int u = E.variable;
  HeldTree P(time_part);
  Modifier C(problem, r);
  C.expand_functions = 1;
  const bool motion = p.MOVING && !p.lagrangian && r <= E.motion_term.length && E.motion_term[r];
  if (E.time_form.length == 0) E.time_form.resize(R);
  if (E.time_form.length < r) E.time_form.resize(r);
  if (E.time_jacobian_by_region.length < R) E.time_jacobian_by_region.resize(R);
  E.time_jacobian_by_region[r].resize(N);

  P.t = C.pullup(P.release());
  Tree *v_out, *s_out, *z_out, *f_out, *q_out;
  bool up = false;
  build_galerkins(P.release(), v_out, s_out, up, z_out, f_out, q_out, C);
  // The surface form and the order copies are not needed here; holding them in the array frees
  // them on return.
  HeldTree volume(v_out), unused[4] = {HeldTree(s_out), HeldTree(z_out), HeldTree(f_out), HeldTree(q_out)};

  for (int v = 1; v <= N; ++v) {
    // Global variables get no time Jacobian, unlike in field_equation, where they are
    // differentiated like the others.
    if (is_global_variable(p, v) || !in_group(p, E, v)) continue;
    HeldTree J(Simplifier::simplify(C, Differentiator::differentiate(C, Tree::copy_tree(volume.t), -v)));
    if (motion && r <= E.motion_jacobian_timedep.length && v <= E.motion_jacobian_timedep[r].length &&
        E.motion_jacobian_timedep[r][v])
      J.t = binary(subop, J.release(), Tree::copy_tree(E.motion_jacobian_timedep[r][v]));
    // Simplified again after the motion Jacobian is subtracted, so that terms which cancel are
    // recognised as zero by the coupling test below.
    J.t = Simplifier::simplify(C, J.release());
    const int rhs = Classifier::classify_rhs(C, J.t);
    if (!p.discontinuity_reported) Equation::block_conditionals(E, J.t, C, "the Time Jacobian");
    if (rhs == Varex) set_nonlinear(E, "BUILD_TIMEDEP");
    Classifier::classify_value(C, J.t, Tree::Scalar);
    const bool coupled = !is_zero(J.t);
    E.time_jacobian_by_region[r].set(v, J.release());
    if (coupled) {
      E.time_coupled.push_unique(v);
      if (u >= 1 && u <= N) p.coupling_map[u][v] = 1;
    } else if (v == u) {
      // One region without the variable in its time part is enough to set this; build_equations
      // later combines it with the space flag.
      E.no_time_coupling = 1;
    }
  }
  Tree::basis_time_terms(volume.t);
  volume.t = Simplifier::simplify(C, volume.release());
  Classifier::classify_value(C, volume.t, Tree::Scalar);
  E.time_form.set(r, volume.release());
}

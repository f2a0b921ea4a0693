// Boundary and point terms of the residual: natural and contact conditions on sides and legs
// as Galerkin integrals, value conditions as pointwise residuals at the coefficients they
// fix, point conditions at joint nodes, and the folding of periodic image rows.
#include <cstdlib>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/PairList.h"
#include "domain/Periodic.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/BoundaryWalk.h"
#include "solve/CouplingLookups.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "symbolic/Formulas.h"

using boundary_walk::load_cell;
using boundary_walk::local_leg_last;
using boundary_walk::takes_part;

namespace {
// Loads the boundary part of the residual from the tables made by the BC tabulation. Natural and
// contact conditions are integrated over a side or leg and spread over the cell's coefficients,
// while value and point conditions are evaluated at a single position and enter one row. Side
// conditions and value legs are found by the boundary_walk helpers, which call back with a loaded
// cell or a coefficient; natural legs and joints are walked here. periodicBC_residual must run
// last, because it combines rows the others have filled.
constexpr const char* sidenbc_failure = "SIDENBC_RESIDUAL: %s\nEVALUATING";
constexpr const char* sidevbc_failure = "SIDEVBC_RESIDUAL: %s\nEVALUATING";
constexpr const char* legnbc_failure = "LEGNBC_RESIDUAL: %s\nEVALUATING";
constexpr const char* legvbc_failure = "LEGVBC_RESIDUAL: %s\nEVALUATING";

// The residual form of a condition at region index i.
const Tree* form_at(const BCEntry& entry, int i) { return i >= 1 && i <= entry.forms2.length ? entry.forms2[i] : nullptr; }
// The residual form of a condition for region R ("Look Up BC in Unlisted Region" raises).
const Tree* residual_form(const BCEntry& entry, int R) { return form_at(entry, entry.region_index(R)); }

// Runs body; an evaluation error is reported with the routine's text and passed on.
template <class Body>
void reported(PDEData& p, Evaluator& E, const char* format, Body&& body) {
  // The report is made before the error leaves, while the evaluator still holds the tree that
  // failed.
  try {
    body();
  } catch (const RTException& error) {
    Residual::report_failure(p, E, format, error);
    throw;
  }
}

// The value residual of one coefficient a: the condition's residual form, evaluated at the
// coefficient's reference position, scaled by bige, into the boundary row it fixes.
void value_row(PDEData& p, Evaluator& E, int a, const boundary_walk::Condition& k) {
  const Tree* form = form_at(*k.entry, k.index);
  // A boundary integral node is stepped over, because a value row needs the integrand at one
  // position and not its integral.
  if (form && form->op == treeop::bintegral) form = form->left;
  // The factor gives the row the size of a fixed-value equation: a form value of 0.002 with a
  // factor of 1e6 loads 2000.
  p.master->load_rhs("B-", k.variable, a, E.eval(form) * coupling_lookups::bige_of(p, k.variable));
}
}  // namespace

void Residual::sideNBC_residual(PDEData& p, Evaluator& E1, Evaluator& E2) {
  TRACE_ROUTINE("Residual::sideNBC_residual");
  MasterMatrix& T = *p.master;
  DVector cr("cr", trace_record->index);
  reported(p, E1, sidenbc_failure, [&] {
    boundary_walk::natural_sides(p, E1, E2, false, trace_record->index,
                                 [&](const boundary_walk::SideCell& sc, const boundary_walk::Condition& k) {
                                   E1.surf_galerkin(cr, form_at(*k.entry, k.index), sc.local);
                                   // Natural and contact integrals enter with opposite signs, and
                                   // only the natural one is cut to half where halved says so: 4
                                   // becomes 2, while a contact integral goes in whole.
                                   if (k.entry->kind == bc_natural) {
                                     if (boundary_walk::halved(p, sc, k.variable)) cr.mulc(0.5);
                                     T.load_rhs("I-", E1.cell->ecofix, cr, k.variable);
                                   } else {
                                     T.load_rhs("I+", E1.cell->ecofix, cr, k.variable);
                                   }
                                 });
  });
}

void Residual::sideVBC_residual(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Residual::sideVBC_residual");
  LVector select("select", trace_record->index);
  reported(p, E1, sidevbc_failure, [&] {
    // The walk picks the coefficients a condition fixes and positions E1 at each, so the callback
    // has only to evaluate and load.
    boundary_walk::value_sides(p, E1, select, true, trace_record->index,
                               [&](int, int a, const boundary_walk::Condition& k) { value_row(p, E1, a, k); });
  });
}

void Residual::legNBC_residual(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Residual::legNBC_residual");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const BCTabulation& t = tables(p);
  const BCTable& table = p.formulas->bcs;
  DVector cr("cr", trace_record->index);
  reported(p, E1, legnbc_failure, [&] {
    for (int pos = 1; pos <= t.nbclegs.length; ++pos) {
      const int L = t.nbclegs[pos];
      int c = 0;
      // Takes the first positive entry and stops, so 0, 12, 15 gives cell 12. Several cells can
      // share a leg; using one of them adds the leg's integral once.
      for (int i = 1; i <= M.legcells[L].length && c == 0; ++i)
        if (M.legcells[L][i] > 0) c = M.legcells[L][i];
      if (c == 0) continue;
      const int R = M.cellreg[c];
      load_cell(M, E1, c);
      // The leg's number within the cell is needed for its weights and integral. Zero means the
      // cell does not have it, and the position is skipped.
      const int j = local_leg_last(M, c, L);
      if (j == 0) continue;
      E1.leg_weights(j);
      const LVector& refs = t.nbclegmap[pos];
      for (int r = 1; r <= refs.length; ++r) {
        // A reference packs both the variable and the condition's number, so each part is unpacked
        // before use.
        const int v = bc_reference::variable(refs[r]);
        if (!takes_part(p, v, R)) continue;
        const BCEntry& entry = table.entry(bc_reference::number(refs[r]));
        // Value conditions on legs are loaded by legVBC_residual and must not be integrated here
        // as well.
        if (entry.kind != bc_natural && entry.kind != bc_contact) continue;
        E1.leg_galerkin(cr, residual_form(entry, R), j);
        T.load_rhs(entry.kind == bc_natural ? "I-" : "I+", E1.cell->ecofix, cr, v);
      }
      if (pos % 256 == 0 && p.elapsed_row.load() != 0) p.status_times(p.elapsed_row.load(), 0);
    }
  });
}

void Residual::legVBC_residual(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Residual::legVBC_residual");
  LVector select("select", trace_record->index);
  reported(p, E1, legvbc_failure, [&] {
    boundary_walk::value_legs(p, E1, select, false, trace_record->index,
                              [&](int, int a, const boundary_walk::Condition& k) { value_row(p, E1, a, k); });
  });
}

void Residual::pointBC_residual(PDEData& p, Evaluator& E1, Evaluator& E2) {
  TRACE_ROUTINE("Residual::pointBC_residual");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const BCTabulation& t = tables(p);
  const BCTable& table = p.formulas->bcs;
  for (int i = 1; i <= t.pointbcnodes.length; ++i) {
    const int n = t.pointbcnodes[i];
    // Point conditions are looked up by joint number, so a listed node of another kind stops the
    // run instead of searching with a wrong number.
    if (M.nodekind[n] != EntityKind::Joint) Parse_Error(not_a_joint_text);
    const int c = boundary_walk::load_node(M, E1, n);
    if (c < 1) continue;
    const int a = M.nodecoflist.length >= 1 && n <= M.nodecoflist[1].length ? M.nodecoflist[1][n] : 0;
    const int R = M.cellreg[c];
    for (int j = 1; j <= p.equations.count; ++j) {
      const int v = p.equations[j]->variable;
      // Variables past variable_count are global and have no coefficient at a node.
      if (v < 1 || v > p.variable_count) continue;
      const int b = p.domain->find_joint_bc(M.nbdid[n], v, table);
      if (b <= 0) continue;
      const BCEntry& entry = table.entry(b);
      const Tree* form = residual_form(entry, R);
      if (entry.kind == bc_contact) continue;
      if (M.cellflags[c] & 256)
        for (int k = 1; k <= M.dim + 1; ++k) {
          const int o = M.nabor(c, k);
          // A negative neighbour number marks a cell across a contact, stored with its sign
          // turned: -37 means cell 37. Ordinary neighbours and outer sides need no second point.
          if (o >= 0) continue;
          M.load_node_element(*E2.cell, n, -o);
          E2.point = &E2.cell->point;
          E1.point->side = static_cast<uint8_t>(k);
          // The two points are linked so that a form can read values from both sides. Each keeps
          // its own side number: k in cell c, and the side of the other cell that faces c. This
          // must be done before the form is evaluated.
          E1.point->neighbour = E2.point;
          E2.point->side = static_cast<uint8_t>(M.nabor_index(-o, c));
        }
      const double x = E1.eval(form);
      // A point value goes into the boundary row that fixes the coefficient; other kinds are added
      // to the coefficient's equation as a point load.
      T.load_rhs(entry.kind == bc_point_value ? "B-" : "I-", v, a, x);
    }
  }
}

void Residual::periodicBC_residual(PDEData& p) {
  TRACE_ROUTINE("Residual::periodicBC_residual");
  if (!p.domain) return;
  MasterMatrix& T = *p.master;
  auto listed = [&](int v) {
    for (int j = 1; j <= p.equations.count; ++j)
      if (p.equations[j]->variable == v) return true;
    return false;
  };
  for (const Periodic& map : p.domain->maps) {
    const PairList& pairs = map.coefficientpairs;
    for (int i = 1; i <= pairs.count; ++i) {
      const int a = pairs.key(i), b = pairs.value(i);
      // A coefficient paired with itself, such as a node on the axis of a rotation, has no second
      // row to fold.
      if (a == b) continue;
      for (int v = 1; v <= p.variable_count; ++v) {
        if (v <= p.variables.count() && p.variables[v].moved_coordinate != 0) continue;
        // The map may carry one variable into another. With coefmap 2, 1, 0, variable 1 pairs with
        // 2, while variable 3 has no entry and pairs with itself.
        const int w = v <= map.coefmap.length && map.coefmap[v] > 0 ? map.coefmap[v] : v;
        const double f = v <= map.perwate.length ? map.perwate[v] : 0;
        // A factor of 0, also assumed beyond the end of perwate, leaves the variable untied. Both
        // variables need an equation, since a row of each takes part.
        if (f != 0 && listed(v) && listed(w)) T.combine_rhs(a, b, v, w, f, 0);
      }
    }
  }
}

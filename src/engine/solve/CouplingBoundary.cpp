// Boundary-condition terms of the Jacobian, added on the job thread after the cell loop from
// the tabulated sides, legs and joint nodes: natural and contact conditions as surface (or
// leg) Jacobians in the PDE rows, value conditions as the boundary rows of the unknowns they
// fix (scaled by the equation scale), point conditions as single entries; then the rigid
// rows of a moving mesh and the continuity links across contact boundaries.
#include <cmath>
#include <cstdlib>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/BoundaryWalk.h"
#include "solve/Coupling.h"
#include "solve/CouplingLookups.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "symbolic/Formulas.h"

using boundary_walk::load_cell;
using boundary_walk::local_leg_last;
using boundary_walk::takes_part;
using coupling_lookups::field_count;
using coupling_lookups::position_of;
using coupling_lookups::tree_at;

namespace {

// The condition's derivative by variable w at region index x (absent: null).
const Tree* condition_jacobian(const BCEntry& entry, int x, int w) { return tree_at(entry.rows1, x, w); }

// The value-condition rows of one coefficient a of the loaded cell c: the derivatives of the
// condition by every variable of the set, scaled by the equation scale of its variable, into
// the boundary row of the unknown it fixes. Sides drop the entries below 1e-10 of the
// array's root mean square; legs keep them.
void value_rows(PDEData& p, Evaluator& E, int c, int a, const boundary_walk::Condition& k, bool drop_small,
                DVector& cv) {
  MasterMatrix& T = *p.master;
  const int nf = field_count(p), R = p.mesh->cellreg[c], h = k.variable;
  const LVector& L = E.cell->ecofix;
  const double scale = coupling_lookups::bige_of(p, h);
  for (int w = 1; w <= coupling_lookups::total_count(p); ++w) {
    if (!position_of(p, w) || (w <= nf && p.activity(w, R) != 1)) continue;
    const Tree* J = condition_jacobian(*k.entry, k.index, w);
    if (!J) continue;
    if (J->op == treeop::bintegral) J = J->left;
    E.eval_ba(cv, J);
    cv.mulc(scale);
    if (w > nf) {
      T.load_element("BG", a, h, w - nf, cv[1]);
      continue;
    }
    // A derivative that does not depend on the basis coefficients adds nothing here.
    if (cv.length != L.length) continue;
    if (drop_small) {
      const double floor = 1e-10 * cv.rms(cv.length);
      for (int i = 1; i <= cv.length; ++i)
        if (std::fabs(cv[i]) < floor) cv[i] = 0;
    }
    T.load_subvector("BM", a, L, cv, h, w);
  }
}

}  // namespace

void Coupling::sideNBC_matrix(PDEData& p, Evaluator& E1, Evaluator& E2) {
  TRACE_ROUTINE("Coupling::sideNBC_matrix");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const int nf = field_count(p);
  DMatrix jm, cm;
  DVector cv;
  LVector jcofix, from, to;
  int images_of = 0;  // the visit jcofix was made for
  boundary_walk::natural_sides(p, E1, E2, true, trace_record->index, [&](const boundary_walk::SideCell& sc,
                                                                         const boundary_walk::Condition& k) {
    const LVector& L = E1.cell->ecofix;
    const int h = k.variable;
    if (sc.contact && images_of != sc.visit) {
      // The mate coefficient facing each coefficient of the cell across the contact side.
      images_of = sc.visit;
      M.find_images(from, to, sc.side, sc.mate_side, nullptr);
      jcofix.resize(L.length, 0);
      jcofix.fill(0);
      for (int i = 1; i <= from.length; ++i)
        for (int j = 1; j <= L.length; ++j)
          if (L[j] == from[i]) jcofix[j] = to[i];
    }
    for (int w = 1; w <= nf; ++w) {
      if (!position_of(p, w) || p.activity(w, sc.region) != 1) continue;
      E1.surf_jacobian(jm, condition_jacobian(*k.entry, k.index, w), sc.local);
      if (k.entry->kind == bc_natural) {
        // Each of the two cells of an inner side carries half of the condition.
        if (boundary_walk::halved(p, sc, h)) jm.Scale(0.5);
        T.load_submatrix("IM", L, jm, h, w);
      } else {
        T.load_submatrix("IM-", L, jm, h, w);
        T.mixed_load_submatrix("IM+", L, jcofix, jm, h, w);
      }
    }
    for (int j = 1; j <= p.group_variables.length; ++j) {
      const int v = p.group_variables[j];
      if (v <= nf) continue;
      E1.surf_jacobian(cm, condition_jacobian(*k.entry, k.index, v), sc.local);
      if (cv.length != cm.I) cv.resize(cm.I, 0);
      for (int i = 1; i <= cm.I; ++i) cv[i] = cm(i, 1);
      T.load_subvector("MG", L, cv, h, v - nf);
    }
  });
}

void Coupling::sideVBC_matrix(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Coupling::sideVBC_matrix");
  LVector select;
  DVector cv;
  boundary_walk::value_sides(p, E1, select, true, trace_record->index,
                             [&](int c, int a, const boundary_walk::Condition& k) {
                               value_rows(p, E1, c, a, k, true, cv);
                             });
}

void Coupling::legNBC_matrix(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Coupling::legNBC_matrix");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const BCTabulation& t = Residual::tables(p);
  const BCTable& table = p.formulas->bcs;
  const int nf = field_count(p);
  DMatrix jm;
  for (int pos = 1; pos <= t.nbclegs.length; ++pos) {
    const int e = t.nbclegs[pos];
    int c = 0;
    for (int i = 1; i <= M.legcells[e].length && c == 0; ++i)
      if (M.legcells[e][i] > 0) c = M.legcells[e][i];
    if (c == 0) continue;
    load_cell(M, E1, c);
    const int R = M.cellreg[c];
    const int k = local_leg_last(M, c, e);
    if (k == 0) continue;
    E1.leg_weights(k);
    const LVector& refs = t.nbclegmap[pos];
    for (int r = 1; r <= refs.length; ++r) {
      const int h = bc_reference::variable(refs[r]);
      if (!takes_part(p, h, R)) continue;
      const int b = p.domain ? p.domain->find_edge_bc(M.lbdid[e], h, table) : bc_reference::number(refs[r]);
      if (b <= 0) continue;
      const BCEntry& entry = table.entry(b);
      const int x = entry.region_index(R);
      if (entry.kind != bc_natural) continue;
      for (int w = 1; w <= nf; ++w) {
        if (!position_of(p, w) || p.activity(w, R) != 1) continue;
        E1.leg_jacobian(jm, condition_jacobian(entry, x, w), k);
        T.load_submatrix("II", E1.cell->ecofix, jm, h, w);
      }
      // A natural leg condition takes no column of a global variable: its block would go
      // under the selector "KB", which stores nothing.
    }
    boundary_walk::poll(p, pos, true, trace_record->index);
  }
}

void Coupling::legVBC_matrix(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Coupling::legVBC_matrix");
  LVector select;
  DVector cv;
  boundary_walk::value_legs(p, E1, select, true, trace_record->index,
                            [&](int c, int a, const boundary_walk::Condition& k) {
                              value_rows(p, E1, c, a, k, false, cv);
                            });
}

void Coupling::pointBC_matrix(PDEData& p, Evaluator& E1, Evaluator& E2) {
  TRACE_ROUTINE("Coupling::pointBC_matrix");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const BCTabulation& t = Residual::tables(p);
  const BCTable& table = p.formulas->bcs;
  const int nf = field_count(p), ng = p.global_count;
  for (int i = 1; i <= t.pointbcnodes.length; ++i) {
    const int o = t.pointbcnodes[i];
    if (M.nodekind[o] != EntityKind::Joint) Parse_Error(Residual::not_a_joint_text);
    const int c = boundary_walk::load_node(M, E1, o);
    if (c < 1) continue;
    const int R = M.cellreg[c];
    for (int j = 1; j <= p.group_variables.length; ++j) {
      const int v = p.group_variables[j];
      const int b = p.domain ? p.domain->find_joint_bc(M.nbdid[o], v, table) : 0;
      if (b <= 0) continue;
      const BCEntry& entry = table.entry(b);
      if (entry.kind == bc_contact) continue;
      const int x = entry.region_index(R);
      if (M.cellflags[c] & 256)
        for (int k = 1; k <= M.dim + 1; ++k) {
          const int q = M.nabor(c, k);
          if (q >= 0) continue;
          M.load_node_element(*E2.cell, o, -q);
          E2.point = &E2.cell->point;
          E1.point->side = static_cast<uint8_t>(k);
          E1.point->neighbour = E2.point;
          E2.point->side = static_cast<uint8_t>(M.nabor_index(-q, c));
        }
      const bool boundary = entry.kind == bc_point_value;
      for (int w = 1; w <= nf; ++w)
        if (const Tree* J = condition_jacobian(entry, x, w))
          T.load_element(boundary ? "BM" : "IM", o, v, w, E1.eval(J));
      for (int g = 1; g <= ng; ++g)
        if (const Tree* J = condition_jacobian(entry, x, nf + g))
          T.load_element(boundary ? "BG" : "IG", o, v, g, E1.eval(J));
    }
  }
}

void Coupling::clear_rigid_coefs(PDEData& p) {
  TRACE_ROUTINE("Coupling::clear_rigid_coefs");
  const BCTabulation& t = Residual::tables(p);
  MasterMatrix& T = *p.master;
  for (int r = 1; r <= t.rigidcofs.count; ++r) {
    const int a = t.rigidcofs.keys[r];
    for (int v = t.rigidcofs.next(r, 0); v > 0; v = t.rigidcofs.next(r, v))
      T.clear_row("MM", a, v, coupling_lookups::bige_of(p, v));
  }
}

void Coupling::link_noncontacts(PDEData& p) {
  TRACE_ROUTINE("Coupling::link_noncontacts");
  BCTabulation& t = Residual::tables(p);
  MasterMatrix& T = *p.master;
  const int nf = field_count(p);
  const int rows = t.nonjumpcofs.count;
  if (t.nonjumpwate.length != rows) t.nonjumpwate.Resize(rows, 0);
  for (int i = 1; i <= rows; ++i) {
    DVector& w = t.nonjumpwate[i];
    w.name = "nonjumpwate";
    if (w.length != nf) w.resize(nf, 0);
    w.fill(0.0);
    const int a = t.nonjumpcofs.keys[i], b = t.nonjumpimages[i];
    for (int v = 1; v <= nf; ++v)
      if (t.nonjumpcofs.test(i, v)) w[v] = T.combine_rows(a, b, v, 1.0);
  }
}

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

// Every 256th listed entity: the interrupt poll and the time rows.
void poll(PDEData& p, int position, ThreadRecord* record) {
  if (position % 256 != 0) return;
  p.test_interrupt(record->index);
  if (p.elapsed_row.load() != 0) p.status_times(p.elapsed_row.load(), 0);
}

// The value-condition rows at the listed local coefficients of the loaded cell c.
void value_rows(PDEData& p, Evaluator& E, const LVector& select, const LVector& refs, int c, int side,
                bool drop_small, DVector& cv) {
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const BCTable& table = p.formulas->bcs;
  const int nf = field_count(p), R = M.cellreg[c];
  const LVector& L = E.cell->ecofix;
  for (int i = 1; i <= select.length; ++i) {
    const int q = select[i];
    const int a = L[q];
    E.point = &E.cell->point;
    E.point->set_reference(M.coefficient_descriptor(q, c, M.basis));
    E.point->side = static_cast<uint8_t>(side);
    for (int r = 1; r <= refs.length; ++r) {
      const int h = bc_reference::variable(refs[r]);
      if (!takes_part(p, h, R)) continue;
      const BCEntry& entry = table.entry(bc_reference::number(refs[r]));
      if (entry.kind != bc_value && entry.kind != bc_velocity) continue;
      const int x = entry.region_index(R);
      const double scale = coupling_lookups::bige_of(p, h);
      for (int w = 1; w <= coupling_lookups::total_count(p); ++w) {
        if (!position_of(p, w) || (w <= nf && p.activity(w, R) != 1)) continue;
        const Tree* J = condition_jacobian(entry, x, w);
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
          for (int k = 1; k <= cv.length; ++k)
            if (std::fabs(cv[k]) < floor) cv[k] = 0;
        }
        T.load_subvector("BM", a, L, cv, h, w);
      }
    }
  }
}

}  // namespace

void Coupling::sideNBC_matrix(PDEData& p, Evaluator& E1, Evaluator& E2) {
  TRACE_ROUTINE("Coupling::sideNBC_matrix");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const BCTabulation& t = Residual::tables(p);
  const BCTable& table = p.formulas->bcs;
  const int nf = field_count(p);
  DMatrix jm, cm;
  DVector cv;
  LVector jcofix, from, to;
  for (int pos = 1; pos <= t.nbcsides.length; ++pos) {
    const int s = t.nbcsides[pos];
    for (int which = 1; which <= 2; ++which) {
      const int c = M.sidecells(s, which);
      if (c < 1) continue;
      load_cell(M, E1, c);
      E1.surface_weights();
      const int R = M.cellreg[c];
      const int k = M.local_side(c, s);
      if (k == 0) continue;
      E1.point->side = static_cast<uint8_t>(k);
      const int n = M.nabor(c, k);
      const bool jump = (M.sideflags[s] & SideFlag::JBC) && n < 0;
      if (jump) {
        const int partner = -n;
        const int k2 = M.nabor_index(partner, -c);
        const int s2 = M.sidix(partner, k2);
        load_cell(M, E2, partner);
        E2.surface_weights();
        // Point i of this side faces point q + 1 - i of the partner's side.
        const int q = E1.sq_count;
        BasisPointArray& a1 = E1.quadloc[static_cast<size_t>(k) + 1];
        BasisPointArray& a2 = E2.quadloc[static_cast<size_t>(k2) + 1];
        for (int i = 1; i <= q; ++i) {
          a1[i].neighbour = &a2[q + 1 - i];
          a2[q + 1 - i].neighbour = &a1[i];
        }
        M.find_images(from, to, s, s2, nullptr);
        const LVector& L = E1.cell->ecofix;
        jcofix.resize(L.length, 0);
        jcofix.fill(0);
        for (int i = 1; i <= from.length; ++i)
          for (int j = 1; j <= L.length; ++j)
            if (L[j] == from[i]) jcofix[j] = to[i];
      }
      const LVector& refs = t.nbcsidemap[pos];
      for (int r = 1; r <= refs.length; ++r) {
        const int h = bc_reference::variable(refs[r]);
        if (!takes_part(p, h, R)) continue;
        const BCEntry& entry = table.entry(bc_reference::number(refs[r]));
        if (entry.kind != bc_natural && entry.kind != bc_contact) continue;
        if (entry.kind == bc_contact && !jump) continue;
        const int x = entry.region_index(R);
        for (int w = 1; w <= nf; ++w) {
          if (!position_of(p, w) || p.activity(w, R) != 1) continue;
          E1.surf_jacobian(jm, condition_jacobian(entry, x, w), k);
          if (entry.kind == bc_natural) {
            // Each of the two cells of an inner side carries half of the condition.
            if (n != 0 && p.activity(h, M.cellreg[std::abs(n)]) == 1) jm.Scale(0.5);
            T.load_submatrix("IM", E1.cell->ecofix, jm, h, w);
          } else {
            T.load_submatrix("IM-", E1.cell->ecofix, jm, h, w);
            T.mixed_load_submatrix("IM+", E1.cell->ecofix, jcofix, jm, h, w);
          }
        }
        for (int j = 1; j <= p.group_variables.length; ++j) {
          const int v = p.group_variables[j];
          if (v <= nf) continue;
          E1.surf_jacobian(cm, condition_jacobian(entry, x, v), k);
          if (cv.length != cm.I) cv.resize(cm.I, 0);
          for (int i = 1; i <= cm.I; ++i) cv[i] = cm(i, 1);
          T.load_subvector("MG", E1.cell->ecofix, cv, h, v - nf);
        }
      }
    }
    if (pos % 256 == 0) poll(p, pos, trace_record);
  }
}

void Coupling::sideVBC_matrix(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Coupling::sideVBC_matrix");
  CompMesh& M = *p.mesh;
  const BCTabulation& t = Residual::tables(p);
  LVector select;
  DVector cv;
  for (int pos = 1; pos <= t.vbcsides.length; ++pos) {
    const int s = t.vbcsides[pos];
    for (int which = 1; which <= 2; ++which) {
      const int c = M.sidecells(s, which);
      if (c < 1) continue;
      load_cell(M, E1, c);
      const int k = M.local_side(c, s);
      if (k == 0) continue;
      M.select_coefficients(select, M.side_mask(k), 3);
      value_rows(p, E1, select, t.vbcsidemap[pos], c, k, true, cv);
    }
    poll(p, pos, trace_record);
  }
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
    poll(p, pos, trace_record);
  }
}

void Coupling::legVBC_matrix(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Coupling::legVBC_matrix");
  CompMesh& M = *p.mesh;
  const BCTabulation& t = Residual::tables(p);
  LVector select;
  DVector cv;
  for (int pos = 1; pos <= t.vbclegs.length; ++pos) {
    const int e = t.vbclegs[pos];
    for (int i = 1; i <= M.legcells[e].length; ++i) {
      const int c = M.legcells[e][i];
      if (c < 1) continue;
      load_cell(M, E1, c);
      const int k = local_leg_last(M, c, e);
      if (k == 0) continue;
      M.select_coefficients(select, M.leg_mask(k), 3);
      value_rows(p, E1, select, t.vbclegmap[pos], c, 0, false, cv);
    }
    poll(p, pos, trace_record);
  }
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
    const int c = M.load_node_element(*E1.cell, o, 0);
    if (c < 1) continue;
    E1.point = &E1.cell->point;
    E1.load_slices();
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

// Element blocks of the Jacobian assembly: per live cell and equation of the set, the
// Jacobian blocks against every unknown on the cell, handed to the master matrix (or to the
// worker's block store with group loading), and the dominant-eigenvalue estimates of the
// diagonal blocks that measure the equation scales.
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "solve/Coupling.h"
#include "solve/CouplingLookups.h"
#include "solve/ElementBlocks.h"
#include "solve/MasterMatrix.h"

using coupling_lookups::equation_sign;
using coupling_lookups::field_count;
using coupling_lookups::is_global;
using coupling_lookups::position_of;
using coupling_lookups::tree_at;

void Coupling::field_matrix(PDEData& p, int c, int v, int e, Evaluator& E1, ElementBlocks& W) {
  TRACE_ROUTINE("Coupling::field_matrix");
  const int r = E1.cell->region;
  if (!p.activity(v, r)) return;
  const Equation* E = p.equations[e];
  if (!E) return;
  if (E->point_equation) {
    if (FILE* f = trace_record->debug_file) fprintf(f, "SKIPPING POINT EQUATION %d VARIABLE %d\n", e, v);
    return;
  }
  W.context = E->definition;
  // The upwind weights depend on this equation and region, so they are made before any of its
  // blocks. A region beyond the diffusion list passes a null D.
  if (E->upwind && r <= E->upwind_convection.length) {
    const Tree* D = r <= E->upwind_diffusion.length ? E->upwind_diffusion[r] : nullptr;
    W.tree = E->upwind_convection[r];
    E1.upwind_weights(D, E->upwind_convection[r], E->time_dependent != 0, equation_sign(*E));
  }
  const NVector& vars = p.group_variables;
  const int neq = vars.length;
  // Blocks are stored by position in the set, while the master matrix takes variable numbers. With
  // the set {4, 2, 7} and v = 2, l is 2 and a block against u = 7 is stored at (2, 3).
  const int l = position_of(p, v);
  const bool group = p.settings.GROUPLOAD != 0;
  MasterMatrix& M = *p.master;
  for (int i = 1; i <= neq; ++i) {
    const int u = vars[i];
    if (is_global(p, u) || !p.activity(u, r)) continue;
    const Tree* J = tree_at(E->volume_jacobian, r, u);
    const Tree* T = E->time_dependent ? tree_at(E->time_jacobian_by_region, r, u) : nullptr;
    // The block is the sum of the time and the steady Jacobian. With only one of them it is that
    // one alone, and with neither the pair is skipped, so no empty block is loaded.
    if (T) {
      W.tree = T;
      E1.vol_jacobian(W.time_block, T);
      if (J) {
        W.tree = J;
        E1.vol_jacobian(W.jm, J);
        W.jm.Add(W.time_block);
      } else {
        W.jm.Copy(W.time_block);
      }
    } else {
      if (!J) continue;
      W.tree = J;
      E1.vol_jacobian(W.jm, J);
    }
    // Cleared so that an error raised while loading is not blamed on a tree that evaluated without
    // trouble; the context stays until the equation is done.
    W.tree = nullptr;
    if (group)
      W.add_block(l, i, W.jm);
    else
      M.load_submatrix("IM", E1.cell->ecofix, W.jm, v, u);
    // Only the diagonal block measures the scale, after its time part has been added.
    if (u == v) {
      const double lambda = W.jm.power_eigenvalue(W.power_x, W.power_y, W.random, 0, 1, 0.001);
      // On a team each cell has its own slots, so no lock is needed. For cell 3, a set of 4
      // variables and l = 2, the index is (3 - 1) x 4 + (2 - 1) = 9.
      if (W.cell_scales)
        W.cell_scales[static_cast<size_t>(c - 1) * static_cast<size_t>(W.scale_stride) + static_cast<size_t>(l - 1)] +=
            lambda * lambda;
      else
        W.lbige[v] += lambda * lambda;
      // A zero estimate counts as negative.
      if (lambda > 0)
        W.lpose[v] += 1;
      else
        W.lnege[v] += 1;
    }
  }
  motion_blocks(p, v, e, E1, W);
  W.context = nullptr;
}

void Coupling::motion_blocks(PDEData& p, int v, int e, Evaluator& E1, ElementBlocks& W) {
  TRACE_ROUTINE("Coupling::motion_blocks");
  if (!p.MOVING || !p.settings.MOVEJAC) return;
  if (v < 1 || v > p.variables.count()) return;
  const Equation* E = p.equations[e];
  if (!E) return;
  const int r = E1.cell->region;
  const Tree* space = tree_at(E->motion_space_form, r);
  const Tree* time = E->time_dependent && p.settings.TMOVEJ ? tree_at(E->motion_time_form, r) : nullptr;
  // Shear trees are numbered from 1 in the equation and from 0 here; those that are absent stay
  // null.
  const Tree* shear[9] = {};
  bool sheared = false;
  if (r >= 1 && r <= E->motion_shear_form.length)
    for (int k = 0; k < 9 && k < E->motion_shear_form[r].length; ++k)
      if ((shear[k] = E->motion_shear_form[r][k + 1])) sheared = true;
  if (!space && !time && !sheared) return;
  // The movers of x, y and z that take part: in the set and active in the region.
  int mover[3] = {0, 0, 0}, at[3] = {0, 0, 0};
  bool any = false;
  // A mover left at 0 takes its coordinate out of all that follows: form passes a null block for
  // it and the load loops skip it. Coordinates beyond the mesh dimension are left out here too.
  for (int c = 0; c < 3; ++c) {
    const int m = p.coordinate_mover[c + 1];
    const int l = m > 0 && c < p.dimension ? position_of(p, m) : 0;
    if (l > 0 && p.activity(m, r)) {
      mover[c] = m;
      at[c] = l;
      any = true;
    }
  }
  if (!any) return;
  p.motion_assembled = 1;
  const int row = position_of(p, v);
  const LVector& cofs = E1.cell->ecofix;
  MasterMatrix& M = *p.master;
  auto form = [&](const Tree* t) {
    W.tree = t;
    E1.motion_jacobian(mover[0] ? &W.motion[0] : nullptr, mover[1] ? &W.motion[1] : nullptr,
                       mover[2] ? &W.motion[2] : nullptr, t);
    W.tree = nullptr;
  };
  // form runs even when there are only shear trees, so the shear pass always follows a
  // motion_jacobian call on the same blocks.
  if (space || sheared) {
    form(space);
    if (sheared) {
      DMatrix* const blocks[3] = {mover[0] ? &W.motion[0] : nullptr, mover[1] ? &W.motion[1] : nullptr,
                                  mover[2] ? &W.motion[2] : nullptr};
      E1.motion_shear_jacobian(blocks, shear);
    }
    for (int c = 0; c < 3; ++c) {
      if (!mover[c]) continue;
      if (p.settings.GROUPLOAD)
        W.add_block(row, at[c], W.motion[c]);
      else
        M.load_submatrix("IM", cofs, W.motion[c], v, mover[c]);
    }
  }
  // Comes after the space blocks are handed over, since it evaluates into the same W.motion
  // matrices and would overwrite them.
  if (time) {
    form(time);
    for (int c = 0; c < 3; ++c) {
      if (!mover[c]) continue;
      W.motion[c].Scale(p.bdf_weights[0]);
      M.load_submatrix("IM", cofs, W.motion[c], v, mover[c]);
    }
  }
}

// One pass over the set fills both sides of the coupling: the row of the global equation and, in
// each field equation, the column of the global variable. Both go straight to the master matrix,
// also with group loading, so the block store never holds them.
void Coupling::global_matrix(PDEData& p, int c, int gv, int e, Evaluator& E1, ElementBlocks& W) {
  TRACE_ROUTINE("Coupling::global_matrix");
  (void)c;
  const Equation* G = p.equations[e];
  if (!G) return;
  // Globals are numbered after the field variables: with 5 fields, gv = 7 gives g = 2.
  const int g = gv - field_count(p);
  const int r = E1.cell->region;
  const NVector& vars = p.group_variables;
  const NVector& eqs = p.group_equations;
  const LVector& L = E1.cell->ecofix;
  MasterMatrix& M = *p.master;
  for (int i = 1; i <= vars.length; ++i) {
    const int b = vars[i];
    if (is_global(p, b) || !p.activity(b, r)) continue;
    // The global's row against the cell's coefficients of b.
    if (const Tree* J = tree_at(G->volume_jacobian, r, b)) {
      W.context = G->definition;
      W.tree = J;
      E1.global_field_jacobian(W.cv, J, &G->flag_vregions);
      W.tree = nullptr;
      if (W.cv.length == L.length) M.load_subvector("GM", L, W.cv, g, b);
    }
    // b's rows at the cell's coefficients against the global's column.
    const Equation* B = i <= eqs.length ? p.equations[eqs[i]] : nullptr;
    // Skips only the column half; the row half above needs no equation for b.
    if (!B) continue;
    if (const Tree* J = tree_at(B->volume_jacobian, r, gv)) {
      W.context = B->definition;
      W.tree = J;
      E1.field_global_jacobian(W.field_global, J);
      W.tree = nullptr;
      // The column arrives as a matrix, but load_subvector takes a vector. W.cv still has the
      // length the row half left, so it is resized before column 1 is copied.
      const int nn = W.field_global.I;
      if (W.cv.length != nn) W.cv.resize(nn, 0);
      for (int k = 1; k <= nn; ++k) W.cv[k] = W.field_global(k, 1);
      M.load_subvector("IG", L, W.cv, b, g);
    }
  }
  W.context = nullptr;
}

// Runs once per cell, after all its equations and before the next clear_store, which makes room
// for another cell's blocks. Positions i and j are turned back into variable numbers through the
// set.
void Coupling::flush_blocks(PDEData& p, Evaluator& E1, ElementBlocks& W) {
  TRACE_ROUTINE("Coupling::flush_blocks");
  MasterMatrix& M = *p.master;
  const NVector& vars = p.group_variables;
  const int neq = W.blocks;
  // The cell's rows are written under their row stripes (add_submatrix), not under the
  // matrix's one lock: workers on other cells write other rows and need not wait.
  DMatrix view;
  for (int i = 1; i <= neq; ++i)
    for (int j = 1; j <= neq; ++j) {
      // Pairs that no equation filled on this cell are passed over.
      if (W.empty(i, j) != 0) continue;
      W.block_view(view, i, j);
      M.add_submatrix("IM", E1.cell->ecofix, view, vars[i], vars[j]);
      view.ClearView();
    }
}

void Coupling::constraint_rows(PDEData& p, Evaluator& E1, ElementBlocks& W) {
  TRACE_ROUTINE("Coupling::constraint_rows");
  const int r = E1.cell->region;
  const NVector& vars = p.group_variables;
  MasterMatrix& M = *p.master;
  // The matrix row is the place in the constraint list, not the equation number: with constraints
  // {7, 9}, equation 9 loads row 2.
  for (int k = 1; k <= static_cast<int>(p.constraints.size()); ++k) {
    const Equation* C = p.equations[p.constraints[k - 1]];
    if (!C) continue;
    for (int j = 1; j <= vars.length; ++j) {
      const int v = vars[j];
      if (!p.activity(v, r)) continue;
      const Tree* J = tree_at(C->volume_jacobian, r, v);
      if (!J) continue;
      W.context = C->definition;
      W.tree = J;
      E1.global_field_jacobian(W.cv, J, &C->flag_vregions);
      W.tree = nullptr;
      // A vector that does not match the cell's coefficient list in length is not loaded, as its
      // entries could not be paired with coefficients.
      if (W.cv.length == E1.cell->ecofix.length) M.load_subvector("KM", E1.cell->ecofix, W.cv, k, v);
    }
  }
  W.context = nullptr;
}

// The sign of each equation: the orientation under which it is assembled and upwinded,
// decided by its time term, else its diffusion vector, else the flow through value sides.
#include <cmath>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "dense/DMatrix.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/Residual.h"
#include "symbolic/Formulas.h"

namespace {
// Decides the sign of each field equation that has none yet by evaluating its trees at sample
// points of the mesh. equation_signs walks the equations and calls sign_value, which takes the
// regions in order, loads a cell into the evaluator and stops at the first region that gives a
// nonzero value. Within a region the time term is tried first, then the diffusion vector, then the
// convection through value boundaries. The evaluator's cell and point are shared working state,
// reloaded and moved for every sample.
constexpr const char* signs_failure = "EQUATION_SIGNS: %s\nEVALUATING";

const Tree* region_tree(const treeVECTOR& trees, int r) { return r >= 1 && r <= trees.length ? trees[r] : nullptr; }

// Returns 0 when the region has no live cell; sign_value then passes over the region.
int first_cell_of(const CompMesh& M, int region) {
  for (int c = 1; c <= M.ncells; ++c)
    if ((M.cellflags[c] & CellFlag::LIVE) && M.cellreg[c] == region) return c;
  return 0;
}

// The coordinates in c are filled from index 1, entry 0 being unused, which is why the callers'
// arrays have five entries for at most four coordinates.
void place_at(Evaluator& E, const double* c) {
  E.point = &E.cell->point;
  E.point->set_reference(c);
}

// The sign value s of one equation from the regions in turn; 0 when nothing decides.
double sign_value(PDEData& p, Evaluator& E, const Equation& eq) {
  CompMesh& M = *p.mesh;
  const int v = eq.variable, dim = M.dim;
  const BCTable* table = p.formulas ? &p.formulas->bcs : nullptr;
  const BCTabulation& t = Residual::tables(p);
  double s = 0;
  for (int r = 1; r <= p.region_count; ++r) {
    if (p.formulas && p.formulas->skip_region(r)) continue;
    const int c = first_cell_of(M, r);
    if (c == 0) continue;
    M.load_element(*E.cell, c);
    double centre[5] = {0, 0, 0, 0, 0};
    // Equal coordinates that sum to 1 give the cell's centre, 1/3 each in 2D.
    for (int k = 1; k <= dim + 1; ++k) centre[k] = 1.0 / (dim + 1);
    place_at(E, centre);
    const DPoint3 P = M.cell_point(c, *E.cell);
    // The time term's own-variable diagonal.
    if (r <= eq.time_jacobian_by_region.length) {
      const treeVECTOR& row = eq.time_jacobian_by_region[r];
      if (const Tree* J = region_tree(row, v)) {
        E.load_slices();
        E.volume_weights();
        DMatrix jm;
        E.vol_jacobian(jm, J);
        s = jm(1, 1);
        if (s != 0) return s;
      }
    }
    // The diffusion vector at the cell's point.
    if (const Tree* D = region_tree(eq.upwind_diffusion, r)) {
      DPoint3 q{0, 0, 0};
      E.load_slices();
      E.eval_vec_root(q, D, P);
      // The first nonzero component decides, with its sign reversed: q = (0, -3, 5) gives s = 3. A
      // zero vector leaves s at 0, and the convection is tried next.
      s = q.x != 0 ? -q.x : q.y != 0 ? -q.y : q.z != 0 ? -q.z : s;
      if (s != 0) return s;
    }
    // The flow through the value boundaries of the region.
    const Tree* V = region_tree(eq.upwind_convection, r);
    if (!V) continue;
    if (dim >= 2 && table && p.domain) {
      for (int i = 1; i <= t.vbcsides.length; ++i) {
        const int side = t.vbcsides[i];
        const int cell = M.sidecells(side, 1);
        // Only outer sides of this region count: no second cell, and a boundary id to look the
        // condition up by.
        if (M.sidecells(side, 2) != 0 || cell < 1 || M.cellreg[cell] != r || M.sbdid[side] == 0) continue;
        const int b = p.domain->find_surf_bc(M.sbdid[side], v, *table);
        if (b < 1 || table->entry(b).kind != bc_value) continue;
        M.load_element(*E.cell, cell);
        E.load_slices();
        int k = 0;
        for (int j = 1; j <= dim + 1; ++j)
          if (M.sidix(cell, j) == side) k = j;
        double at[5] = {0, 0, 0, 0, 0};
        // Coordinate k is zero on side k, so this is the middle of the side: for k = 2 in 2D,
        // (0.5, 0, 0.5).
        for (int j = 1; j <= dim + 1; ++j) at[j] = j == k ? 0.0 : 1.0 / dim;
        place_at(E, at);
        E.point->side = static_cast<uint8_t>(k);
        table->entry(b).region_index(r);
        const DPoint3 n = E.point->side_normal(k);
        DPoint3 q{0, 0, 0};
        E.eval_vec_root(q, V);
        const double h = n.x * q.x + n.y * q.y + n.z * q.z;
        // The strongest flow wins, whatever the order of the sides: h = -4 and then h = 3 leave s
        // = 4.
        if (std::fabs(h) > std::fabs(s)) s = -h;
      }
    } else if (dim == 1 && table && p.domain) {
      for (int i = 1; i <= t.pointbcnodes.length; ++i) {
        const int n = t.pointbcnodes[i];
        // A node with a single cell is an end of the 1D mesh.
        if (M.nodecells[n].length != 1) continue;
        const int cell = M.nodecells[n][1];
        if (M.cellreg[cell] != r) continue;
        const int b = p.domain->find_joint_bc(M.nbdid[n], v, *table);
        if (b < 1 || table->entry(b).kind != bc_point_value) continue;
        M.load_element(*E.cell, cell);
        E.load_slices();
        const double mid[5] = {0, 0.5, 0.5, 0, 0};
        place_at(E, mid);
        DPoint3 q{0, 0, 0};
        E.eval_vec_root(q, V);
        // The end node takes the place of the side normal: the sign flips with the end of the cell
        // the node sits at.
        const double w = M.nodix(cell, 1) == n ? q.x : -q.x;
        if (std::fabs(w) > std::fabs(s)) s = w;
      }
    }
    if (s != 0) return s;
  }
  return s;
}
}  // namespace

void Residual::equation_signs(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("Residual::equation_signs");
  if (!p.mesh) return;
  // report_failure goes by failed_node, so a node left from an earlier evaluation would be blamed
  // for a new error.
  E.failed_node = E.failed_context = nullptr;
  E.failed_message.clear();
  for (int j = 1; j <= p.equations.count; ++j) {
    Equation& eq = *p.equations[j];
    if (eq.sign != 0 || eq.kind != FieldEquation || eq.variable < 1 || eq.variable > p.variable_count) continue;
    double s = 0;
    try {
      s = sign_value(p, E, eq);
    } catch (const RTException& error) {
      if (report_failure(p, E, signs_failure, error) && error.category() != RTCategory::stop_parse)
        Parse_Error(p.failed_tree, p.failed_text(error.message()));
      throw;
    }
    // An equation left at 0 is tried again on the next call, while a nonzero sign is kept.
    eq.sign = s > 0 ? 1 : s < 0 ? -1 : 0;
  }
}

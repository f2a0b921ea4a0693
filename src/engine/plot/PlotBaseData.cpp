// The values of a plot's expressions at the nodes of its plot mesh: one scalar per node (or
// the matrix of a MATRIX plot with its grid) and one plot-plane vector per node, evaluated in
// the computational cell each plot cell lies in, with the value range and where its extremes
// were met.
#include <cmath>
#include <cstdio>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "dense/DMatrix.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/Matrices.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "expr/TreeVector.h"
#include "mesh/CompMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/PlotTexts.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

namespace {

// The empty value range: 1e37 held in single precision.
constexpr double range_big = static_cast<double>(1.0e37f);

// The tree of a region: element r of the list, the first one when the list has no entry r.
const Tree* tree_of_region(const treeVECTOR& exprs, int r) {
  if (r >= 1 && r <= exprs.length && exprs[r]) return exprs[r];
  return exprs.length >= 1 ? exprs[1] : nullptr;
}

// An evaluation error met while tree was evaluated: logged under the builder's heading with
// the tree and its context, then raised at the tree's script position (an error already
// located passes as it is). Stop requests pass unchanged and unlogged.
[[noreturn]] void raise_at_tree(const RTException& e, const Tree* tree, const Evaluator& eval,
                                const char* heading) {
  const int category = e.category();
  // A feature that is not built is no fault of this expression: it passes on as raised.
  if (!tree || category > stop_parse || NotBuilt::raised(e)) throw e;
  ThreadRecord* r = find_thread_record(-1);
  const char* message = e.message() ? e.message() : "";
  if (r) {
    // The heading is cut at the scratch text's size, whatever the message's length.
    char* text = r->scratch();
    std::snprintf(text, ThreadRecord::scratch_size, heading, message);
    if (FILE* log = r->log_file) {
      Tree::print_tree(tree, log, text);
      if (eval.context && eval.context != tree) Tree::print_tree(eval.context, log, plot_texts::in_context);
      fflush(log);
    }
  }
  if (category == stop_parse) throw e;
  Parse_Error(tree, message);
}

}  // namespace

bool PlotBase::build_contour_data(DVector& values, ValueRange& range, const treeVECTOR& exprs,
                                  Evaluator* eval, bool weights, bool keeprange) {
  TRACE_ROUTINE("PlotBase::build_contour_data");
  threadindex = static_cast<int16_t>(trace_record->index);
  if (!keeprange) {
    range.min = range_big;
    range.max = -range_big;
  }
  CoreMesh* mesh = refmesh ? refmesh : (pdelink ? pdelink->mesh : nullptr);
  if (matrixgrid) {
    const Tree* tree = exprs.length >= 1 ? exprs[1] : nullptr;
    DMatrix m;
    Matrices::eval_matrix(m, tree, *eval);
    const int rows = m.I, columns = m.J;
    values.resize(rows * columns, rows * columns);
    if (rows < 2 || columns < 2) return false;
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) {
        const double v = m(i, j);
        values[(i - 1) * columns + j] = v;
        if (v > range.max) range.max = v;
        if (v < range.min) range.min = v;
      }
    if (!mesh) Exec_Error(plot_texts::invalid_cell_map);
    build_matrixgrid(*mesh, rows, columns, eval);
    return true;
  }
  if (!pmesh || !mesh) {
    values.resize(0, 0);
    return true;
  }
  PlotMesh& pm = *pmesh;
  if (values.length != pm.nnodes) values.resize(pm.nnodes, pm.nnodes);
  if (weights && surfweight.length != pm.nnodes) surfweight.resize(pm.nnodes, pm.nnodes);
  if (team_contour_data(*mesh, values, range, exprs, eval, weights)) return true;
  BitVector done(pm.nnodes);
  const int K = pm.nvert;
  BasisPoint& at = *eval->point;
  for (int i = 1; i <= pm.ncells; ++i) {
    if (pdelink && (i & 4095) == 0) pdelink->tick();
    const int c = pm.refcell[i];
    if (c <= 0) Exec_Error(plot_texts::invalid_cell_map);
    mesh->load_element(*eval->cell, c);
    DPoint3 sum{0, 0, 0};
    for (int k = 1; k <= K; ++k) {
      const DPoint3& q = pm.refpos[pm.nodix(i, k)];
      sum = DPoint3{sum.x + q.x, sum.y + q.y, sum.z + q.z};
    }
    const double f = 0.001, scale = 1 + 0.001 * K;
    for (int k = 1; k <= K; ++k) {
      const int n = pm.nodix(i, k);
      if (n <= 0 || done.test(n)) continue;
      if (pdelink && (n & 4095) == 0) pdelink->tick();
      // A point moved slightly from the node towards the centroid, so that values on region
      // borders come from this cell's side.
      const DPoint3& q = pm.refpos[n];
      at.localize(DPoint3{(q.x + f * sum.x) / scale, (q.y + f * sum.y) / scale, (q.z + f * sum.z) / scale});
      if (oncutplane) at.set_normal(cutplane.N);
      const Tree* tree = tree_of_region(exprs, eval->region());
      if (weights && onsurface > 0) {
        int s = 0;
        for (int side = 1; side <= 4; ++side) {
          const int id = mesh->side_bdid(c, side);
          for (int j = 1; j <= plotfaces.length; ++j)
            if (plotfaces[j] == id) s = side;
        }
        if (s < 1 || s > 4) Exec_Error(plot_texts::bad_side);
        const DPoint3 N = at.side_normal(s);
        at.side = static_cast<uint8_t>(s);
        const double nn = N.x * N.x + N.y * N.y + N.z * N.z;
        surfweight[n] = N.z * N.z > 1e-6 * nn ? std::sqrt(nn / (N.z * N.z)) : 1000000;
      }
      if (!tree) Exec_Error(plot_texts::invalid_plot_data);
      if (tree->valclass != Tree::Scalar) Parse_Error(tree, plot_texts::invalid_plot_data);
      double v = 0;
      try {
        v = eval->eval_root(tree);
      } catch (const RTException& e) {
        raise_at_tree(e, tree, *eval, plot_texts::contour_heading);
      }
      values[n] = v;
      const DPoint2 spot{pm.pos[n].x, pm.pos[n].y};
      if (v > range.max) range.max = v, range.max_at = spot;
      if (v < range.min) range.min = v, range.min_at = spot;
      done.set(n);
    }
  }
  return true;
}

void PlotBase::build_vector_data(CoreMesh& mesh, DPoint2Vector& values, ValueRange& range,
                                 const treeVECTOR& exprs, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::build_vector_data");
  threadindex = static_cast<int16_t>(trace_record->index);
  range.min = range_big;
  range.max = -range_big;
  if (!pmesh) {
    values.resize(0, 0);
    return;
  }
  PlotMesh& pm = *pmesh;
  values.resize(pm.nnodes, pm.nnodes);
  BitVector done(pm.nnodes);
  int V = 0;
  if (mesh.dim == 3)
    for (int r = 1; r <= exprs.length; ++r) V = std::max(V, Tree::max_vector_size(exprs[r]));
  BasisPoint& at = *eval->point;
  const int nv = pm.dim + 1;
  for (int i = 1; i <= pm.ncells; ++i) {
    if (pdelink && (i & 4095) == 0) pdelink->tick();
    if (!pm.cell_live(i)) continue;
    const int c = pm.refcell[i];
    if (c <= 0) Exec_Error(plot_texts::invalid_cell_map);
    mesh.load_element(*eval->cell, c);
    for (int k = 1; k <= nv; ++k) {
      const int n = pm.nodix(i, k);
      if (n <= 0 || done.test(n)) continue;
      if (pdelink && (n & 4095) == 0) pdelink->tick();
      at.localize(pm.refpos[n]);
      if (oncutplane) at.set_normal(cutplane.N);
      const Tree* t = tree_of_region(exprs, eval->region());
      if (!t) Exec_Error(plot_texts::invalid_plot_data);
      if (t->op == treeop::vector || t->op == treeop::complexval)
        for (int j = 1; j <= (t->op == treeop::vector ? 3 : 2); ++j)
          if (const Tree* part = t->child(j); part && part->valclass != Tree::Scalar)
            Parse_Error(t, plot_texts::vector_components);
      DPoint3 w{0, 0, 0};
      try {
        switch (t->op) {
          case treeop::nullvector: break;
          case treeop::vector: eval->eval_vec_root(w, t); break;
          case treeop::complexval:
            // The real part along x, the imaginary part along y.
            w.x = eval->eval_root(t->left);
            w.y = eval->eval_root(t->right);
            break;
          default:
            // Every other vector form through the general vector evaluator, so that no
            // node keeps the vector of the node before it.
            eval->eval_vec_root(w, t);
        }
      } catch (const RTException& e) {
        raise_at_tree(e, t, *eval, plot_texts::vector_heading);
      }
      const DPoint2 v = oncutplane && V > 2 ? project(w) : DPoint2{w.x, w.y};
      values[n] = v;
      const double m = std::sqrt(v.x * v.x + v.y * v.y);
      const DPoint2 spot{pm.pos[n].x, pm.pos[n].y};
      if (m > range.max) range.max = m, range.max_at = spot;
      if (m < range.min) range.min = m, range.min_at = spot;
      done.set(n);
    }
  }
}

// The values of a line plot along its 1D plot mesh: every plotted expression at every plot
// node, evaluated once, in the first plot cell holding the node, at the node's place in the
// domain, with the path's tangent and normal on the evaluation point; the one value range of
// all curves and where its extremes lie.
#include <cmath>
#include <cstdio>

#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "mesh/CoreMesh.h"
#include "mesh/MeshTables.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/PlotTexts.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"
#include "vector/DVector2.h"

namespace {

// The empty value range: 1e37 held in single precision.
constexpr double range_big = static_cast<double>(1.0e37f);
constexpr const char* lineout_name = "PlotBase::build_lineout_data";

// The tree of expression k for region r: its per-region row when the analysis made one (the
// first entry for a region the row lacks), else the plain expression.
const Tree* lineout_tree(const treeVECTOR2& region_exprs, const treeVECTOR* plain, int k, int r) {
  if (k <= region_exprs.length && region_exprs[k].length > 0) {
    const treeVECTOR& row = region_exprs[k];
    if (r >= 1 && r <= row.length && row[r]) return row[r];
    return row[1];
  }
  return plain && k <= plain->length ? (*plain)[k] : nullptr;
}

// An evaluation error met while tree was evaluated: logged under the lineout heading (cut
// at the scratch text's size) with the tree and its context, then raised at the tree's
// script position. Stop requests and not-built notes pass unchanged and unlogged.
[[noreturn]] void raise_lineout_error(const RTException& e, const Tree* tree, const Evaluator& eval) {
  const int category = e.category();
  if (!tree || category > stop_parse || NotBuilt::raised(e)) throw e;
  const char* message = e.message() ? e.message() : "";
  if (ThreadRecord* r = find_thread_record(-1)) {
    char* text = r->scratch();
    std::snprintf(text, ThreadRecord::scratch_size, plot_texts::lineout_heading, message);
    if (FILE* log = r->log_file) {
      Tree::print_tree(tree, log, text);
      if (eval.context && eval.context != tree) Tree::print_tree(eval.context, log, plot_texts::in_context);
      fflush(log);
    }
  }
  if (category == stop_parse) throw e;
  Parse_Error(tree, message);
}

// The vector scaled to unit length (a zero vector stays zero), as the point's own setters
// store a tangent or a normal.
DPoint3 unit(const DPoint3& v) {
  const double L = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return L > 0 ? DPoint3{v.x / L, v.y / L, v.z / L} : v;
}

// Leaves the evaluation points as the other builders expect them: no far-side link, no side
// or local-node mark.
struct PointReset {
  BasisPoint* first;
  BasisPoint* second;
  ~PointReset() {
    first->neighbour = nullptr;
    first->side = 0;
    first->vertex = 0;
    if (second) second->side = 0;
  }
};

}  // namespace

bool PlotBase::build_lineout_data(CoreMesh& mesh, DVector2& values, ValueRange& range,
                                  const treeVECTOR2& region_exprs, Evaluator* eval, Evaluator* eval2,
                                  const treeVECTOR* plain_exprs) {
  TRACE_ROUTINE("PlotBase::build_lineout_data");
  BasisPoint& at = *eval->point;
  BasisPoint* far = eval2 ? eval2->point : nullptr;
  at.neighbour = far;
  PointReset reset{&at, far};
  range.min = range_big;
  range.max = -range_big;
  const int K = std::max(region_exprs.length, plain_exprs ? plain_exprs->length : 0);
  const int N = pmesh ? pmesh->nnodes : 0;
  values.Resize(K, K);
  for (int k = 1; k <= K; ++k) {
    values[k].resize(N, N);
    for (int j = 1; j <= N; ++j) values[k][j] = 0;
  }
  if (!pmesh) return true;
  PlotMesh& pm = *pmesh;
  const DPoint3 path_normal{pcoef[1], pcoef[2], pcoef[3]};
  const bool in_2d = mesh.dim == 2;
  BitVector done(N);
  // A fatal signal inside the loop is reported under this routine's name and ends the run:
  // the heap cannot be trusted after it, so nothing more is plotted.
  RTException error;
  bool failed = false;
  try {
    platform::guarded(lineout_name, [&] {
      try {
        for (int i = 1; i <= pm.ncells; ++i) {
          if (!pm.cell_live(i)) continue;
          const int c = pm.refcell[i];
          if (c < 1 || c > mesh.ncells) Exec_Error(plot_texts::invalid_cell_map);
          mesh.load_element(*eval->cell, c);
          const int s = i <= pm.refside.length ? pm.refside[i] : 0;
          // The far side is evaluated only where the cell across the jump could be loaded.
          bool two_sided = false;
          if (s > 0 && eval2 && mesh.validsides && s <= mesh.sidix.J) {
            const int side = mesh.sidix(c, s);
            const bool jump = side >= 1 && side <= mesh.nsides && (mesh.sideflags[side] & SideFlag::JBC);
            const int other = mesh.nabor(c, s);
            if (jump && other < 0 && -other <= mesh.ncells) {
              mesh.load_element(*eval2->cell, -other);
              if (in_2d) far->side = static_cast<uint8_t>(mesh.nabor_index(-other, -c));
              two_sided = true;
            }
          }
          const DPoint3& a = pm.refpos[pm.nodix(i, 1)];
          const DPoint3& b = pm.refpos[pm.nodix(i, 2)];
          const DPoint3 t{b.x - a.x, b.y - a.y, b.z - a.z};
          // The cell's unit tangent and normal, normalised once for both of its nodes.
          const DPoint3 tangent = unit(t);
          const DPoint3 normal = fromto ? unit(path_normal)
                                 : rightnormal ? unit(DPoint3{t.y, -t.x, 0})
                                               : unit(DPoint3{-t.y, t.x, 0});
          for (int k = 1; k <= 2; ++k) {
            const int n = pm.nodix(i, k);
            if (n < 1 || n > N || done.test(n)) continue;
            const DPoint3& q = pm.refpos[n];
            at.localize(q);
            if (in_2d) at.side = static_cast<uint8_t>(s);
            if (two_sided) far->localize(q);
            at.tangent = tangent;
            at.tangent_valid = 1;
            at.normal = normal;
            at.normal_valid = 1;
            if (!fromto) at.vertex = 1;
            const int region = eval->region();
            for (int e = 1; e <= K; ++e) {
              const Tree* tree = lineout_tree(region_exprs, plain_exprs, e, region);
              if (!tree) Exec_Error(plot_texts::invalid_plot_data);
              double v = 0;
              try {
                v = eval->eval_root(tree);
              } catch (const RTException& x) {
                raise_lineout_error(x, tree, *eval);
              }
              values[e][n] = v;
              const DPoint2 spot{pm.pos[n].x, pm.pos[n].y};
              if (v > range.max) range.max = v, range.max_at = spot;
              if (v < range.min) range.min = v, range.min_at = spot;
            }
            if (pdelink && (n & 4095) == 0) pdelink->tick();
            done.set(n);
          }
        }
      } catch (const RTException& x) {
        error = x;
        failed = true;
      }
    });
  } catch (const RTException& x) {
    throw RTException(x.message() ? x.message() : lineout_name, stop_now);
  }
  if (failed) throw error;
  return true;
}

// A contour plot's node values on the job's worker team. The job thread first gives every
// plot node to the first plot cell (in cell order) that holds it and notes the order in which
// the nodes are first met; the workers then evaluate, plot cell by plot cell in ranges, the
// nodes their cells own, each at the point the serial loop uses (the node moved slightly
// towards its cell's centroid); last, the job thread takes the range over the nodes in the
// order they were met. So the values, the range and the places of its extremes are those of
// the serial loop, whichever worker evaluates a node, and no two workers write one entry.
#include <atomic>
#include <typeinfo>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "eval/BasisPoint.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

namespace {

// Fewer plot cells than this per worker are not worth a worker's wake-up.
constexpr int cells_per_worker = 128;

struct ContourPass {
  CoreMesh* mesh = nullptr;
  PlotMesh* pm = nullptr;
  SolutionSet* set = nullptr;
  double time = 0;
  const treeVECTOR* exprs = nullptr;
  bool cut = false;
  DPoint3 normal{};
  std::vector<int> owner;  // by plot node: the first plot cell holding it, 0 none
  DVector* values = nullptr;
  std::atomic<bool> failed{false};
};

const Tree* region_tree(const treeVECTOR& exprs, int r) {
  if (r >= 1 && r <= exprs.length && exprs[r]) return exprs[r];
  return exprs.length >= 1 ? exprs[1] : nullptr;
}

void contour_pass(void* data, int first, int last, int, ThreadIndex index) {
  ContourPass& k = *static_cast<ContourPass*>(data);
  try {
    PlotMesh& pm = *k.pm;
    BorrowedEvaluator ev(index, *k.mesh, k.set, k.time);
    BasisPoint& at = *ev->point;
    const int K = pm.nvert;
    for (int i = first; i <= last && !k.failed.load(std::memory_order_relaxed); ++i) {
      bool owns = false;
      for (int m = 1; m <= K && !owns; ++m) {
        const int n = pm.nodix(i, m);
        owns = n > 0 && k.owner[static_cast<size_t>(n)] == i;
      }
      if (!owns) continue;
      k.mesh->load_element(*ev->cell, pm.refcell[i]);
      DPoint3 sum{0, 0, 0};
      for (int m = 1; m <= K; ++m) {
        const DPoint3& q = pm.refpos[pm.nodix(i, m)];
        sum = DPoint3{sum.x + q.x, sum.y + q.y, sum.z + q.z};
      }
      const double f = 0.001, scale = 1 + 0.001 * K;
      for (int m = 1; m <= K; ++m) {
        const int n = pm.nodix(i, m);
        if (n <= 0 || k.owner[static_cast<size_t>(n)] != i) continue;
        const DPoint3& q = pm.refpos[n];
        at.localize(DPoint3{(q.x + f * sum.x) / scale, (q.y + f * sum.y) / scale, (q.z + f * sum.z) / scale});
        if (k.cut) at.set_normal(k.normal);
        const Tree* tree = region_tree(*k.exprs, ev->region());
        if (!tree || tree->valclass != Tree::Scalar) {
          k.failed.store(true);
          return;
        }
        (*k.values)[n] = ev->eval_root(tree);
      }
    }
  } catch (...) {
    // The serial loop runs again and raises the failure at its own place.
    k.failed.store(true);
  }
}

}  // namespace

bool PlotBase::team_contour_data(CoreMesh& mesh, DVector& values, ValueRange& range, const treeVECTOR& exprs,
                                 Evaluator* eval, bool weights) {
  ServiceThreadVector* team = pdelink ? pdelink->service_team : nullptr;
  if (!team || team->count() < 2 || !eval || typeid(*eval) != typeid(Evaluator)) return false;
  if ((weights && onsurface > 0) || matrixgrid || !pmesh) return false;
  PlotMesh& pm = *pmesh;
  if (values.length != pm.nnodes) values.resize(pm.nnodes, pm.nnodes);
  ContourPass pass;
  pass.mesh = &mesh;
  pass.pm = &pm;
  pass.set = eval->solution;
  pass.time = eval->time;
  pass.exprs = &exprs;
  pass.cut = oncutplane;
  pass.normal = cutplane.N;
  pass.values = &values;
  pass.owner.assign(static_cast<size_t>(pm.nnodes) + 1, 0);
  // The nodes in the order the serial loop first meets them.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(pm.nnodes));
  const int K = pm.nvert;
  for (int i = 1; i <= pm.ncells; ++i) {
    if (pm.refcell[i] <= 0) return false;
    for (int m = 1; m <= K; ++m) {
      const int n = pm.nodix(i, m);
      if (n <= 0 || pass.owner[static_cast<size_t>(n)] != 0) continue;
      pass.owner[static_cast<size_t>(n)] = i;
      order.push_back(n);
    }
  }
  ServiceThreadVector::run_shared(team, contour_pass, &pass, pm.ncells, "contour_pass", cells_per_worker);
  if (pass.failed.load()) return false;
  pdelink->tick();
  for (const int n : order) {
    const double v = values[n];
    const DPoint2 spot{pm.pos[n].x, pm.pos[n].y};
    if (v > range.max) range.max = v, range.max_at = spot;
    if (v < range.min) range.min = v, range.min_at = spot;
  }
  return true;
}

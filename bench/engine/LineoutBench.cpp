// Lineout benchmark: an elevation frame's work along the straight path y = 0.5 through a P2
// square of about 10^4 and 10^6 cells, with 10^2 and 10^4 path points. The marking of the
// cells the path meets and the copy of the met sub-mesh are reported per mesh cell (linear:
// the time per cell stays flat from 10^4 to 10^6); the whole 1D plot-mesh build and the
// lineout data (x^2 + y^2 at every plot node) per plot node, beside two plain loops: one
// that loads each node's known cell, places the point and evaluates the same tree, and one
// that first finds the cell holding the point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/TreeVector.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/TreeBuild.h"
#include "vector/DVector2.h"

using namespace tb;
using namespace treeop;

namespace {

void per_item(benchmark::State& state, const char* name, int64_t items) {
  state.counters[name] = benchmark::Counter(static_cast<double>(items),
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A square of n x n cells of order 2 with its evaluator and a base on the path y = 0.5.
struct Path {
  NumberedSquare sq;
  Evaluator ev;
  PlotBase base{&sq.pde, 1};
  Path(int n, int npointx) : sq(n, 2) {
    sq.pde.mesh = &sq.mesh;
    ev.set_mesh(sq.mesh);
    base.pdelink = &sq.pde;
    base.fromto = 1;
    base.fromtree = bin(pointval, num(0), num(0.5));
    base.totree = bin(pointval, num(1), num(0.5));
    base.npointx = npointx;
  }
};

void BM_MarkCells(benchmark::State& state) {
  Path p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  p.base.validate_1d_plotmesh(p.sq.mesh, &p.ev);
  for (auto _ : state) {
    p.base.map_lineplot_cells(p.sq.mesh);
    benchmark::DoNotOptimize(p.base.cellmark);
  }
  per_item(state, "seconds_per_mesh_cell", p.sq.mesh.ncells);
}

void BM_CopyMetCells(benchmark::State& state) {
  Path p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  p.base.validate_1d_plotmesh(p.sq.mesh, &p.ev);
  for (auto _ : state) {
    std::unique_ptr<PlotMesh> copy(p.base.copy_pmesh(p.sq.mesh, false));
    benchmark::DoNotOptimize(copy->ncells);
  }
  per_item(state, "seconds_per_mesh_cell", p.sq.mesh.ncells);
}

void BM_LineoutMesh(benchmark::State& state) {
  Path p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int64_t nodes = 0;
  for (auto _ : state) {
    p.base.pvalid = 0;
    p.base.validate_1d_plotmesh(p.sq.mesh, &p.ev);
    nodes = p.base.pmesh->nnodes;
  }
  per_item(state, "seconds_per_plot_node", nodes);
}

void BM_LineoutData(benchmark::State& state) {
  Path p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  p.base.validate_1d_plotmesh(p.sq.mesh, &p.ev);
  treeVECTOR exprs;
  exprs.push(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))));
  treeVECTOR2 rows;
  DVector2 values;
  ValueRange range;
  for (auto _ : state) {
    p.base.build_lineout_data(p.sq.mesh, values, range, rows, &p.ev, nullptr, &exprs);
    benchmark::DoNotOptimize(range.max);
  }
  per_item(state, "seconds_per_plot_node", p.base.pmesh->nnodes);
}

// The reference: each plot node once, in the first plot cell holding it, its cell loaded,
// the point placed and the same tree evaluated.
void BM_PlainLineoutLoop(benchmark::State& state) {
  Path p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  p.base.validate_1d_plotmesh(p.sq.mesh, &p.ev);
  const PlotMesh& m = *p.base.pmesh;
  Tree* tree = add(mul(coord(1), coord(1)), mul(coord(2), coord(2)));
  DVector values(m.nnodes);
  std::vector<char> done(static_cast<size_t>(m.nnodes) + 1);
  for (auto _ : state) {
    std::fill(done.begin(), done.end(), 0);
    for (int c = 1; c <= m.ncells; ++c) {
      p.sq.mesh.load_element(*p.ev.cell, m.refcell[c]);
      for (int k = 1; k <= 2; ++k) {
        const int n = m.nodix(c, k);
        if (done[n]) continue;
        p.ev.point->localize(m.refpos[n]);
        values[n] = p.ev.eval_root(tree);
        done[n] = 1;
      }
    }
    benchmark::DoNotOptimize(values[1]);
  }
  per_item(state, "seconds_per_plot_node", m.nnodes);
  delete tree;
}

// The reference that also finds each point: the cell holding the node searched in the
// computational mesh, loaded, the point placed and the tree evaluated.
void BM_PlainFindLoop(benchmark::State& state) {
  Path p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  p.base.validate_1d_plotmesh(p.sq.mesh, &p.ev);
  const PlotMesh& m = *p.base.pmesh;
  CompMesh& mesh = p.sq.mesh;
  mesh.finder.build_finder(mesh, "BM_PlainFindLoop");
  Tree* tree = add(mul(coord(1), coord(1)), mul(coord(2), coord(2)));
  DVector values(m.nnodes);
  for (auto _ : state) {
    for (int n = 1; n <= m.nnodes; ++n) {
      const int c = std::abs(mesh.finder.find_cell(mesh, *p.ev.point, m.refpos[n], false, 0, 1e-6));
      if (c < 1) continue;
      mesh.load_element(*p.ev.cell, c);
      p.ev.point->localize(m.refpos[n]);
      values[n] = p.ev.eval_root(tree);
    }
    benchmark::DoNotOptimize(values[1]);
  }
  per_item(state, "seconds_per_plot_node", m.nnodes);
  delete tree;
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : {71, 707})
    for (int points : {100, 10000}) b->Args({n, points});
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

BENCHMARK(BM_MarkCells)->Apply(sizes);
BENCHMARK(BM_CopyMetCells)->Apply(sizes);
BENCHMARK(BM_LineoutMesh)->Apply(sizes);
BENCHMARK(BM_LineoutData)->Apply(sizes);
BENCHMARK(BM_PlainLineoutLoop)->Apply(sizes);
BENCHMARK(BM_PlainFindLoop)->Apply(sizes);

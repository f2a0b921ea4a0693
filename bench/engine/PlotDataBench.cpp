// Plot-data benchmark: plot-mesh validation of a whole P2 square (copy and linearization) and
// the gathering of x^2 + y^2 at its plot nodes, at about 10^4 and 10^6 cells, in plot cells
// per second; beside them a plain loop over the same plot nodes as the reference. Then four
// framed bases built by the plot-mesh worker on 1, 2, 4 and 8 workers (wall time).
#include <benchmark/benchmark.h>

#include <memory>

#include "base/ServiceThreadVector.h"
#include "expr/TreeVector.h"
#include "plot/DoPlot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/PlotBuildList.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

void set_rate(benchmark::State& state, int64_t cells) {
  state.counters["plot_cells_per_second"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
}

// A square of n x n cells of order 2 with its evaluator and one base of the whole mesh.
struct Square {
  NumberedSquare sq;
  Evaluator ev;
  PlotBase base{&sq.pde, 1};
  explicit Square(int n) : sq(n, 2) {
    sq.pde.mesh = &sq.mesh;
    ev.set_mesh(sq.mesh);
    base.pdelink = &sq.pde;
    base.zoombox = DRect3{0, 0, 0, 1, 1, 0};
  }
};

void BM_Validate(benchmark::State& state) {
  Square s(static_cast<int>(state.range(0)));
  int64_t cells = 0;
  for (auto _ : state) {
    s.base.pvalid = 0;
    s.base.validate_plotmesh(s.sq.mesh, &s.ev);
    cells = s.base.pmesh->ncells;
  }
  set_rate(state, cells);
}

void BM_ContourData(benchmark::State& state) {
  Square s(static_cast<int>(state.range(0)));
  s.base.validate_plotmesh(s.sq.mesh, &s.ev);
  treeVECTOR exprs;
  exprs.push(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))));
  DVector values;
  ValueRange range;
  for (auto _ : state) {
    s.base.build_contour_data(values, range, exprs, &s.ev, false, false);
    benchmark::DoNotOptimize(range.max);
  }
  set_rate(state, s.base.pmesh->ncells);
}

// The reference: x^2 + y^2 of every plot cell's vertices read straight from the arrays.
void BM_PlainNodeLoop(benchmark::State& state) {
  Square s(static_cast<int>(state.range(0)));
  s.base.validate_plotmesh(s.sq.mesh, &s.ev);
  const PlotMesh& m = *s.base.pmesh;
  DVector values(m.nnodes);
  for (auto _ : state) {
    for (int c = 1; c <= m.ncells; ++c)
      for (int k = 1; k <= 3; ++k) {
        const int n = m.nodix(c, k);
        const DPoint3& p = m.refpos[n];
        values[n] = p.x * p.x + p.y * p.y;
      }
    benchmark::DoNotOptimize(values[1]);
  }
  set_rate(state, m.ncells);
}

// Four framed quarter bases on a team of range(0) workers.
void BM_FourBases(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  NumberedSquare sq(100, 2);
  PDEData& p = sq.pde;
  p.mesh = &sq.mesh;
  const DRect3 frames[4] = {{0, 0, 0, 0.5, 0.5, 0}, {0.5, 0, 0, 1, 0.5, 0}, {0, 0.5, 0, 0.5, 1, 0},
                            {0.5, 0.5, 0, 1, 1, 0}};
  add_framed_bases(p, frames, 4, 60);
  // The point finder is built once per mesh; its set-up is not what is measured.
  p.mesh->finder.build_finder(*p.mesh, "map_2dplot_cells");
  ServiceThreadVector team(workers, stderr, stderr);
  int64_t cells = 0;
  for (auto _ : state) {
    for (int i = 1; i <= 4; ++i) (*p.plotbase_list)[i]->pvalid = 0;
    DoPlot::build_mesh_list(p, &team, nullptr);
    cells = 0;
    for (int i = 1; i <= 4; ++i) cells += (*p.plotbase_list)[i]->pmesh->ncells;
  }
  set_rate(state, cells);
}

}  // namespace

BENCHMARK(BM_Validate)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ContourData)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainNodeLoop)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FourBases)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Grid plot benchmark: a painted GRID(x, y) frame on quadratic meshes of about 10^4 and 10^6
// cells (each drawn as four straight plot cells), in computational cells per second, beside
// the reference, a painted contour frame of 20 levels of x^2 + y^2 on the same mesh.
#include <benchmark/benchmark.h>

#include <memory>

#include "plot/MeshPlot.h"
#include "plot/PlotMesh.h"
#include "support/ContourFrame.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// The n x n square (2 n^2 cells) with quadratic cells.
std::unique_ptr<ContourFrame> quadratic_square(int n) {
  return std::make_unique<ContourFrame>(n, 0, 0, 1, 2);
}

void set_rate(benchmark::State& state, double cells) {
  state.counters["cells_per_second"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

// range(1) 0: the painted grid frame; 1: the painted contour frame.
void BM_PaintedFrame(benchmark::State& state) {
  TempDir dir;
  std::unique_ptr<ContourFrame> f = quadratic_square(static_cast<int>(state.range(0)));
  PDEData& p = *f->slot;
  p.problem_name = "bench";
  p.output_folder.assign_text((dir.path() + "/").c_str());
  Plot* plot = f->plot.get();
  MeshPlot grid(kind_grid2, &p);
  if (state.range(1) == 0) {
    grid.plotbase = f->base;
    f->base->gridplot = 1;
    grid.exprs.push(coord(1));
    grid.exprs.push(coord(2));
    grid.painted = 1;
    plot = &grid;
  } else {
    f->plot_expression(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))));
    f->plot->contours = 20;
    f->plot->painted = 1;
  }
  for (auto _ : state) plot->do_plot(1, &f->ev, &f->ev);
  set_rate(state, f->mesh.ncells);
  state.counters["plot_cells"] = f->base->pmesh ? f->base->pmesh->ncells : 0;
}

}  // namespace

BENCHMARK(BM_PaintedFrame)->Args({71, 0})->Args({71, 1})->Args({707, 0})->Args({707, 1})->Unit(benchmark::kMillisecond)->Iterations(2);

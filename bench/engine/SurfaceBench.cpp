// Surface and vector frame benchmark: x^2 + y^2 on squares of about 10^5 and 10^6 plot
// cells. The painted contour frame of the same mesh is the reference (plot cells per second
// of each); the surface frame is drawn painted and as a wire mesh; the vector frame of the
// rotation field on arrow grids of 51^2 to 201^2 points (arrows per second).
#include <benchmark/benchmark.h>

#include "expr/Tree.h"
#include "plot/PlotMesh.h"
#include "plot/SurfacePlot.h"
#include "plot/VectorPlot.h"
#include "support/KindFrame.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

constexpr int frame_levels = 20;

Tree* paraboloid() { return add(mul(coord(1), coord(1)), mul(coord(2), coord(2))); }

void set_rate(benchmark::State& state, const char* name, double count) {
  state.counters[name] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

// Frames of one kind on a kept plot mesh: the first frame (outside the timing) builds it.
template <class P>
void run_frames(benchmark::State& state, KindFrame<P>& k, const char* rate, double count) {
  k.frame.slot->quiet = true;
  k.plot->contours = frame_levels;
  k.draw();
  for (auto _ : state) k.draw();
  set_rate(state, rate, count);
}

void BM_PaintedContourFrame(benchmark::State& state) {
  ContourFrame f(static_cast<int>(state.range(0)));
  f.slot->quiet = true;
  f.plot_expression(paraboloid());
  f.plot->contours = frame_levels;
  f.plot->painted = 1;
  f.plot->do_plot(1, &f.ev, &f.ev);
  for (auto _ : state) f.plot->do_plot(1, &f.ev, &f.ev);
  set_rate(state, "plot_cells_per_second", f.base->pmesh->ncells);
}

// range(1): 0 colour bands, 1 the wire mesh.
void BM_SurfaceFrame(benchmark::State& state) {
  KindFrame<SurfacePlot> k(static_cast<int>(state.range(0)), kind_surface, paraboloid());
  k.plot->mesh = static_cast<uint8_t>(state.range(1));
  k.frame.base->validate_plotmesh(k.frame.mesh, &k.frame.ev);
  run_frames(state, k, "plot_cells_per_second", k.frame.base->pmesh->ncells);
}

// range(0): the square's cells a side; range(1): arrow grid points a side.
void BM_VectorFrame(benchmark::State& state) {
  Tree* field = bin(treeop::vector, sub(num(0), coord(2)), coord(1));
  field->valclass = Tree::Vector;
  KindFrame<VectorPlot> k(static_cast<int>(state.range(0)), kind_vector, field);
  k.frame.base->vectors = 1;
  k.frame.base->npointx = static_cast<int>(state.range(1));
  k.frame.slot->quiet = true;
  k.plot->contours = frame_levels;
  k.draw();
  for (auto _ : state) k.draw();
  set_rate(state, "arrows_per_second", k.frame.base->vectorpoints.length);
}

}  // namespace

BENCHMARK(BM_PaintedContourFrame)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SurfaceFrame)->Args({224, 0})->Args({707, 0})->Args({224, 1})->Args({707, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VectorFrame)->Args({224, 51})->Args({224, 101})->Args({224, 201})->Unit(benchmark::kMillisecond)
    ->Iterations(3);

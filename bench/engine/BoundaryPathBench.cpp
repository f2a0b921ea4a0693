// Boundary-path benchmark: ELEVATION ON the outer loop of a P2 unit square meshed from a
// script at two sizes. The marking of the cells along the loop is reported per mesh cell, the
// walk (the whole plot-mesh build after the marking: copy, refinement, linearization, walk)
// per path side found. Linear work keeps each figure flat across the sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "domain/Domain.h"
#include "domain/Loop.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "support/GriddedScript.h"

namespace {

void per_item(benchmark::State& state, const char* name, int64_t items) {
  state.counters[name] = benchmark::Counter(static_cast<double>(items),
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The unit square meshed NGRID = n, its loop 'outer', a base ON it with 20 points.
struct LoopCase {
  std::unique_ptr<GriddedScript> g;
  Evaluator ev;
  PlotBase base;
  explicit LoopCase(int n)
      : g(std::make_unique<GriddedScript>(
            "TITLE 'b'\nSELECT NGRID=" + std::to_string(n) +
                "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\n REGION 1\n  START 'outer' (0,0) VALUE(u)=0 "
                "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n",
            2)),
        base(&g->s.problem, 1) {
    if (!g->parse.empty() || !g->s.problem.domain) std::fprintf(stderr, "script: %s\n", g->parse.c_str());
    g->grid();
    ev.set_mesh(*g->mesh);
    base.pdelink = &g->s.problem;
    base.onloop = g->s.problem.domain->loops->find_loop_name(BString("outer"));
    base.npointx = 20;
  }
};

void BM_MarkLoopCells(benchmark::State& state) {
  LoopCase l(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(l.base.map_loop_cells(*l.g->mesh));
  per_item(state, "seconds_per_mesh_cell", l.g->mesh->ncells);
}

void BM_WalkLoop(benchmark::State& state) {
  LoopCase l(static_cast<int>(state.range(0)));
  // Points per side fixed: the plot mesh grows with the path's side count.
  l.base.map_loop_cells(*l.g->mesh);
  int sides = 0;
  for (int k = 1; k <= l.g->mesh->nsides; ++k) sides += l.base.sidemark.test(k) && l.g->mesh->sbdid[k] > 0;
  l.base.npointx = 0;
  for (auto _ : state) benchmark::DoNotOptimize(l.base.trace_loop(*l.g->mesh, &l.ev));
  per_item(state, "seconds_per_path_side", sides);
}

}  // namespace

BENCHMARK(BM_MarkLoopCells)->Arg(70)->Arg(700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkLoop)->Arg(70)->Arg(700)->Unit(benchmark::kMillisecond);

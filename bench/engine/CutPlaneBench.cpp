// Cut-plane plot meshes through Kuhn cubes of P1 and P2 tetrahedra at about 10^5 and 10^6
// cells, an axis-aligned plane and an oblique one: the whole pmesh_from_cut (selection, copy,
// linearization, trim, flattening with node merging, plot refinement), reported as time per
// source cell. A linear build keeps that time flat between the two sizes.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/LayeredCube.h"

namespace {

struct CubeCache {
  int n = 0, order = 0;
  std::unique_ptr<LayeredCube> cube;
};

LayeredCube& cube_of(int n, int order) {
  static CubeCache cache;
  if (cache.n != n || cache.order != order) {
    cache.cube.reset();
    cache.cube = std::make_unique<LayeredCube>(n);
    if (order > 1) cache.cube->mesh.set_basis(3, order, 1);
    cache.n = n, cache.order = order;
  }
  return *cache.cube;
}

// Arguments: cube divisions, basis order, plane (0: z = 0.47, 1: x + y + z = 1.4).
void BM_PmeshFromCut(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), order = static_cast<int>(state.range(1));
  LayeredCube& cube = cube_of(n, order);
  if (state.range(2) == 0)
    cube.plane(0, 0, 1, -0.47);
  else
    cube.plane(1, 1, 1, -1.4);
  int triangles = 0;
  for (auto _ : state) {
    cube.base.npointx = 101;
    cube.base.pmesh_from_cut(cube.mesh, &cube.ev);
    triangles = cube.base.pmesh ? cube.base.pmesh->ncells : 0;
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["cells"] = cube.mesh.ncells;
  state.counters["plot_cells"] = triangles;
  state.counters["per_cell"] = benchmark::Counter(static_cast<double>(cube.mesh.ncells),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_PmeshFromCut)
    ->ArgsProduct({{26, 55}, {1, 2}, {0, 1}})
    ->ArgNames({"n", "order", "oblique"})
    ->Unit(benchmark::kMillisecond);

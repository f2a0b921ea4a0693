// Linearization benchmark: copy plus linearization of quadratic triangle meshes of about 10^4
// and 10^6 cells and of quadratic tetrahedron meshes of about 2*10^3 and 2*10^5 cells, in
// parent cells per second, with the bytes of the result per parent cell and the number of
// array growths during the pass beyond its own sizing; the triangle meshes also on worker
// teams of 1 (the serial loops, the reference) and 8 workers, which also fill the growing arrays.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/ServiceThreadVector.h"
#include "base/ThreadTable.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "support/MeshFixtures.h"

namespace {

void run(benchmark::State& state, bool three, int workers = 0) {
  const int n = static_cast<int>(state.range(0));
  std::unique_ptr<ServiceThreadVector> team;
  if (workers > 0) team = std::make_unique<ServiceThreadVector>(workers, nullptr, nullptr);
  auto src = std::make_unique<TestMesh>(nullptr);
  if (three) {
    fill_kuhn_cube(*src, n);
    src->set_dim_order(3, 2, 2);
    src->resolve_nabors3(0);
    src->build_side_lists(false);
    src->build_leg_lists(false);
  } else {
    fill_square(*src, n);
    src->set_dim_order(2, 2, 2);
    src->resolve_nabors2();
    src->build_side_lists(false);
  }
  PlotBase base(nullptr, 1);
  base.build_team = team.get();
  ThreadRecord* record = find_thread_record(-1);
  int64_t bytes = 0;
  int regrowths = 0;
  for (auto _ : state) {
    const int64_t before = record->bytes_in_use;
    std::unique_ptr<PlotMesh> mesh(base.copy_pmesh(*src, true));
    mesh->growths = 0;
    mesh->split_team = mesh->grow_team = team.get();
    mesh->linearize(*src->basis);
    // Beyond the pass's own sizing calls (3 in 2D, 4 in 3D): arrays grown during the pass.
    regrowths = mesh->growths - (three ? 4 : 3);
    bytes = record->bytes_in_use - before;
    benchmark::DoNotOptimize(mesh->ncells);
  }
  state.counters["parent_cells_per_second"] = benchmark::Counter(
      static_cast<double>(src->ncells), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes_per_parent_cell"] = static_cast<double>(bytes) / src->ncells;
  state.counters["regrowths"] = regrowths;
}

void BM_CopyLinearize2(benchmark::State& state) { run(state, false); }
void BM_CopyLinearize3(benchmark::State& state) { run(state, true); }
// Argument 2: the workers of the team the copy and the split run on.
void BM_TeamCopyLinearize2(benchmark::State& state) { run(state, false, static_cast<int>(state.range(1))); }

// 2*71^2 = 10082, 2*145^2 = 42050 (about the adaptive example's last grid) and 2*707^2 = 999698
// triangles; 6*7^3 = 2058 and 6*32^3 = 196608 tetrahedra.
BENCHMARK(BM_CopyLinearize2)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLinearize3)->Arg(7)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamCopyLinearize2)
    ->Args({71, 1})
    ->Args({71, 8})
    ->Args({145, 1})
    ->Args({145, 8})
    ->Args({707, 1})
    ->Args({707, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// Mesh record benchmark: structured triangle meshes of about 10^4, 10^5 and 10^6 cells, timed
// per stage (fill, neighbour resolution, side table, compaction after deleting a tenth) and
// reported as time and bytes per cell, so that the cost per cell at 10^6 reads against 10^4.
#include <benchmark/benchmark.h>

#include "base/ThreadTable.h"
#include "support/MeshFixtures.h"

namespace {

enum Stage : int { fill = 0, resolve = 1, sides = 2, compress = 3, fill_grown = 4 };

void report(benchmark::State& state, int64_t cells, int64_t bytes) {
  state.counters["time_per_cell"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["bytes_per_cell"] = static_cast<double>(bytes) / static_cast<double>(cells);
}

void run_stage(benchmark::State& state, Stage stage) {
  const int n = static_cast<int>(state.range(0));
  ThreadRecord* record = find_thread_record(-1);
  int64_t cells = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    int64_t before = record->bytes_in_use;
    auto mesh = std::make_unique<TestMesh>(nullptr);
    if (stage != fill && stage != fill_grown) {
      fill_square(*mesh, n);
      if (stage > resolve) mesh->resolve_nabors2();
      if (stage > sides) {
        mesh->build_side_lists(false);
        for (int c = 1; c <= mesh->ncells; c += 10) mesh->expunge(c);
      }
    }
    state.ResumeTiming();
    switch (stage) {
      case fill:
        // As a generator that knows its counts: room for every node and cell at once.
        mesh->more_nodes(0, (n + 1) * (n + 1));
        mesh->more_cells(0, 2 * n * n);
        fill_square(*mesh, n);
        break;
      case fill_grown: fill_square(*mesh, n); break;
      case resolve: benchmark::DoNotOptimize(mesh->resolve_nabors2()); break;
      case sides: mesh->build_side_lists(false); break;
      case compress: benchmark::DoNotOptimize(mesh->mesh_compress(0, 0)); break;
    }
    state.PauseTiming();
    cells = 2LL * n * n;
    bytes = record->bytes_in_use - before;
    mesh.reset();
    state.ResumeTiming();
  }
  report(state, cells, bytes);
}

void BM_MeshFill(benchmark::State& state) { run_stage(state, fill); }
void BM_MeshFillGrown(benchmark::State& state) { run_stage(state, fill_grown); }
void BM_MeshResolveNabors2(benchmark::State& state) { run_stage(state, resolve); }
void BM_MeshBuildSideLists(benchmark::State& state) { run_stage(state, sides); }
void BM_MeshCompressAfterTenth(benchmark::State& state) { run_stage(state, compress); }

// n x n squares, two triangles each: 10082, 100352 and 999698 cells.
#define MESH_SIZES ->Arg(71)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_MeshFill) MESH_SIZES;
BENCHMARK(BM_MeshFillGrown) MESH_SIZES;
BENCHMARK(BM_MeshResolveNabors2) MESH_SIZES;
BENCHMARK(BM_MeshBuildSideLists) MESH_SIZES;
BENCHMARK(BM_MeshCompressAfterTenth) MESH_SIZES;

}  // namespace

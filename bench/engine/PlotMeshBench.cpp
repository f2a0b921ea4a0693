// Plot-mesh benchmark: the full and the half-marked copy of a structured triangle mesh, the
// material split of a four-material mesh and the trimming to a window, at about 10^4 and 10^6
// cells, in cells per second; beside them a plain copy of the same arrays as the reference.
#include <benchmark/benchmark.h>

#include <memory>

#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "support/MeshFixtures.h"

namespace {

// Builds the source mesh shared by all five benchmarks: for n = 71, 72 * 72 = 5184 nodes and 2 *
// 71 * 71 = 10082 cells. The side lists must be built here, since later code reads sidix and
// sidecells.
std::unique_ptr<TestMesh> source_mesh(int n) {
  auto mesh = std::make_unique<TestMesh>(nullptr);
  mesh->more_nodes(0, (n + 1) * (n + 1));
  mesh->more_cells(0, 2 * n * n);
  fill_square(*mesh, n);
  mesh->resolve_nabors2();
  mesh->build_side_lists(false);
  // Four materials in quadrants.
  for (int c = 1; c <= mesh->ncells; ++c) {
    const DPoint3& p = mesh->pos[mesh->nodix(c, 1)];
    // The first vertex alone decides, so a cell touching a midline still gets one material: (0.2,
    // 0.2) gives 1, (0.7, 0.2) gives 2, (0.2, 0.7) gives 3 and (0.7, 0.7) gives 4.
    mesh->cellmat[c] = 1 + (p.x >= 0.5) + 2 * (p.y >= 0.5);
  }
  return mesh;
}

// Takes the cells of one iteration, because this counter flag multiplies by the iteration count
// itself.
void set_rate(benchmark::State& state, int64_t cells) {
  state.counters["cells_per_second"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CopyFull(benchmark::State& state) {
  auto src = source_mesh(static_cast<int>(state.range(0)));
  PlotBase base(nullptr, 1);
  for (auto _ : state) {
    // The copy is owned by the loop body, so freeing it is part of the measured time.
    std::unique_ptr<PlotMesh> copy(base.copy_pmesh(*src, true));
    benchmark::DoNotOptimize(copy->ncells);
  }
  set_rate(state, src->ncells);
}

void BM_CopyHalfMarked(benchmark::State& state) {
  auto src = source_mesh(static_cast<int>(state.range(0)));
  PlotBase base(nullptr, 1);
  for (int c = 1; c <= src->ncells; ++c)
    if (src->pos[src->nodix(c, 1)].y < 0.5) {
      // A marked cell brings its three nodes and sides along, even those at or above y = 0.5.
      // Marking happens once, before the timed loop.
      base.cellmark.set(c);
      for (int k = 1; k <= 3; ++k) base.nodemark.set(src->nodix(c, k));
      for (int k = 1; k <= 3; ++k) base.sidemark.set(src->sidix(c, k));
    }
  for (auto _ : state) {
    std::unique_ptr<PlotMesh> copy(base.copy_pmesh(*src, false));
    benchmark::DoNotOptimize(copy->ncells);
  }
  // The rate counts all source cells, not just the marked half, so it divides by the same number
  // as the full copy.
  set_rate(state, src->ncells);
}

// The reference: the same node, cell and side arrays copied as plain arrays.
void BM_PlainArrayCopy(benchmark::State& state) {
  auto src = source_mesh(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DPoint3Vector pos, refpos;
    pos.copy(src->pos);
    refpos.copy(src->pos);
    LMatrix nodix, nabor, sidix, sidecells;
    nodix.Copy(src->nodix);
    nabor.Copy(src->nabor);
    sidix.Copy(src->sidix);
    sidecells.Copy(src->sidecells);
    LVector refcell(src->ncells);
    // Cells are numbered from 1, and each is its own reference cell, as in an unreduced copy.
    for (int c = 1; c <= src->ncells; ++c) refcell[c] = c;
    benchmark::DoNotOptimize(refcell.data);
  }
  set_rate(state, src->ncells);
}

void BM_Replicate2(benchmark::State& state) {
  auto src = source_mesh(static_cast<int>(state.range(0)));
  PlotBase base(nullptr, 1);
  for (auto _ : state) {
    state.PauseTiming();
    // The split changes the mesh it is called on, so each iteration gets a fresh copy, made while
    // the clock is stopped.
    std::unique_ptr<PlotMesh> copy(base.copy_pmesh(*src, true));
    state.ResumeTiming();
    copy->replicate2(src.get());
    benchmark::DoNotOptimize(copy->nnodes);
  }
  set_rate(state, src->ncells);
}

void BM_Trimbox(benchmark::State& state) {
  auto src = source_mesh(static_cast<int>(state.range(0)));
  PlotBase base(nullptr, 1);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<PlotMesh> copy(base.copy_pmesh(*src, true));
    state.ResumeTiming();
    // The window covers 0.4 * 0.5, a fifth of the unit square, yet the rate below still counts
    // every source cell.
    copy->trimbox(DRect2{0.2, 0.2, 0.6, 0.7});
    benchmark::DoNotOptimize(copy->ncells);
  }
  set_rate(state, src->ncells);
}

// 2*71^2 = 10082 and 2*707^2 = 999698 cells.
BENCHMARK(BM_CopyFull)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyHalfMarked)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainArrayCopy)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replicate2)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trimbox)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);

}  // namespace

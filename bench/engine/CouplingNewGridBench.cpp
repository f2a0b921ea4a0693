// The first Jacobian assembly on a new grid: the quadratic-triangle Poisson problem on the
// unit square (146 x 146 squares, two triangles each: 42,632 cells, about 85,000 unknowns, the
// size of the adaptive example's last grid) with 1, 2, 4 and 8 service workers. Before every
// iteration the master matrix is mapped afresh with its rows released, as after a regrid, so
// that each Coupling::build_matrix starts from empty rows; the mapping is not timed.
// "ns_per_cell" is the wall time per cell of build_matrix; "speedup" the 1-worker time of
// this run over this one; "work" the processor time of all threads over that of the 1-worker
// run; "load" the one-minute load average at the end (workers without a processor of their
// own show as lost speedup, not as more work). The second argument is 1 when the pattern is
// laid out from the cells before the loop, 0 when the loads grow the rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "../BenchLoad.h"

#include "solve/CellPattern.h"
#include "solve/Coupling.h"
#include "support/AssemblyBench.h"
#include "support/JacobianForms.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int grid = 146;
double serial_seconds[2] = {0, 0};
double serial_cpu[2] = {0, 0};

AssemblyBench& bench() {
  static std::unique_ptr<AssemblyBench> b = [] {
    auto made = std::make_unique<AssemblyBench>(2, grid, 2);
    made->jacobian(1, 1, tb::stiffness(2));
    return made;
  }();
  return *b;
}

void BM_BuildMatrixNewGrid(benchmark::State& state) {
  AssemblyBench& b = bench();
  const int workers = static_cast<int>(state.range(0));
  const int laid = state.range(1) != 0 ? 1 : 0;
  cell_pattern::set_enabled(laid != 0);
  b.workers(workers);
  double seconds = 0, cpu = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.M.Tmx.release();
    b.map_all();
    state.ResumeTiming();
    const auto t0 = clock_type::now();
    const double c0 = bench_load::process_cpu();
    Coupling::build_matrix(b.p, b.S, 0);
    cpu += bench_load::process_cpu() - c0;
    seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
    ++runs;
  }
  // The team is stopped before the program's exit (idle workers would never end).
  b.workers(1);
  cell_pattern::set_enabled(true);
  const double per_run = seconds / static_cast<double>(runs);
  const double cpu_per_run = cpu / static_cast<double>(runs);
  if (workers == 1) {
    serial_seconds[laid] = per_run;
    serial_cpu[laid] = cpu_per_run;
  }
  if (serial_cpu[laid] > 0) state.counters["work"] = cpu_per_run / serial_cpu[laid];
  state.counters["ns_per_cell"] = 1e9 * per_run / b.mesh.ncells;
  if (serial_seconds[laid] > 0) state.counters["speedup"] = serial_seconds[laid] / per_run;
  state.counters["unknowns"] = b.M.nT;
  state.counters["load"] = bench_load::load_average();
}

}  // namespace

BENCHMARK(BM_BuildMatrixNewGrid)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

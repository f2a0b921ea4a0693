// The Jacobian assembly of the quadratic-triangle Poisson problem on the unit square (400 x 400
// squares, two triangles each: 320,000 cells, about 640,000 unknowns) with 1, 2, 4 and 8 service
// workers. One iteration is one whole Coupling::build_matrix (cell loop, equation scales,
// reduction and scaling). "ns_per_cell" is the wall time per cell; "speedup" the 1-worker
// time of this run over this one (filled once the 1-worker case has run); "load" the
// machine's one-minute load average at the end, since workers that do not get a processor
// of their own show as lost speedup; "work" the processor time of all threads per run over
// that of the 1-worker run, which the load does not change: near 1 when the workers add
// little work of their own (locks, waits, shared caches).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "../BenchLoad.h"

#include "solve/Coupling.h"
#include "support/AssemblyBench.h"
#include "support/JacobianForms.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int grid = 400;
double serial_seconds = 0;
double serial_cpu = 0;

AssemblyBench& bench() {
  static std::unique_ptr<AssemblyBench> b = [] {
    auto made = std::make_unique<AssemblyBench>(2, grid, 2);
    made->jacobian(1, 1, tb::stiffness(2));
    return made;
  }();
  return *b;
}

void BM_BuildMatrix(benchmark::State& state) {
  AssemblyBench& b = bench();
  const int workers = static_cast<int>(state.range(0));
  b.workers(workers);
  double seconds = 0, cpu = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    const double c0 = bench_load::process_cpu();
    Coupling::build_matrix(b.p, b.S, 0);
    cpu += bench_load::process_cpu() - c0;
    seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
    ++runs;
  }
  // The team is stopped before the program's exit: the threading library's clean-up at exit
  // waits for every thread still running, and idle workers would never end.
  b.workers(1);
  const double per_run = seconds / static_cast<double>(runs);
  const double cpu_per_run = cpu / static_cast<double>(runs);
  if (workers == 1) {
    serial_seconds = per_run;
    serial_cpu = cpu_per_run;
  }
  if (serial_cpu > 0) state.counters["work"] = cpu_per_run / serial_cpu;
  state.counters["ns_per_cell"] = 1e9 * per_run / b.mesh.ncells;
  if (serial_seconds > 0) state.counters["speedup"] = serial_seconds / per_run;
  state.counters["unknowns"] = b.M.nT;
  state.counters["load"] = bench_load::load_average();
}

}  // namespace

BENCHMARK(BM_BuildMatrix)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

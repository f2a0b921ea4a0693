// Residual assembly of the quadratic Poisson problem on the unit square (800 x 800 lattice of
// quadratic nodes, about 640,000 unknowns) with 1, 2, 4 and 8 service threads. The one-thread
// run is the reference: "speedup" is its wall time over this one's, "work" this run's processor
// time (all threads) over its, and "load" the machine's load average at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "../BenchLoad.h"

#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"

namespace {
constexpr int cells_per_side = 400;
double serial_seconds = 0, serial_cpu = 0;  // (2 * 400 + 1)^2 = 641,601 unknowns

PoissonScript& problem() {
  static PoissonScript* s = [] {
    auto* p = new PoissonScript(
        "VARIABLES u\nEQUATIONS div(grad(u)) = 4\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x^2+y^2 LINE TO (1,0) "
        "TO (1,1) TO (0,1) TO CLOSE\nEND",
        cells_per_side, 2);
    if (!p->error.empty()) fprintf(stderr, "ResidualBench: %s\n", p->error.c_str());
    Loading::map_active_coefficients(p->problem);
    Loading::map_master(p->problem);
    p->set_solution(1, [](double x, double y) { return std::sin(x) * std::cosh(y); });
    return p;
  }();
  return *s;
}

void BM_PoissonResidual(benchmark::State& state) {
  PoissonScript& s = problem();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const int workers = static_cast<int>(state.range(0));
  std::unique_ptr<ServiceThreadVector> team = workers > 1 ? s.team(workers) : nullptr;
  s.problem.service_team = team.get();
  double seconds = 0, cpu = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = bench_load::process_cpu();
    Residual::build_residual(s.problem, *s.uset, false, false, 0);
    cpu += bench_load::process_cpu() - c0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    benchmark::DoNotOptimize(s.master.RHS[1]);
  }
  s.problem.service_team = nullptr;
  // The team ends here, before the program's exit.
  team.reset();
  state.SetItemsProcessed(state.iterations() * s.mesh->ncells);
  state.counters["unknowns"] = s.master.nT;
  const double per_run = seconds / static_cast<double>(runs), cpu_per_run = cpu / static_cast<double>(runs);
  if (workers == 1) {
    serial_seconds = per_run;
    serial_cpu = cpu_per_run;
  }
  if (serial_seconds > 0) state.counters["speedup"] = serial_seconds / per_run;
  if (serial_cpu > 0) state.counters["work"] = cpu_per_run / serial_cpu;
  state.counters["load"] = bench_load::load_average();
}
}  // namespace

BENCHMARK(BM_PoissonResidual)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

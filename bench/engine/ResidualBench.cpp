// Residual assembly of the quadratic Poisson problem on the unit square (800 x 800 lattice of
// quadratic nodes, about 640,000 unknowns) with 1, 4 and 8 service threads. The one-thread
// run is the reference: read the others as its time over theirs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"

namespace {
constexpr int cells_per_side = 400;  // (2 * 400 + 1)^2 = 641,601 unknowns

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
  for (auto _ : state) {
    Residual::build_residual(s.problem, *s.uset, false, false, 0);
    benchmark::DoNotOptimize(s.master.RHS[1]);
  }
  s.problem.service_team = nullptr;
  state.SetItemsProcessed(state.iterations() * s.mesh->ncells);
  state.counters["unknowns"] = s.master.nT;
}
}  // namespace

BENCHMARK(BM_PoissonResidual)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

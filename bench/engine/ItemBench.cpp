// Validating integral items on the quadratic unit square of 2 n^2 cells: INTEGRAL(u^2) over
// every cell and BINTEGRAL(u^2) over every boundary edge, u = sin(x) cosh(y), beside one
// residual assembly of the same problem at 8 workers (items are revalidated at every step, so
// their cost is read against the assembly's). n = 224 (about 10^5 cells) and 707 (about 10^6);
// the items on the job thread alone and with a team of 8 workers sharing their cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "../BenchLoad.h"

#include "eval/BorrowedEvaluator.h"
#include "eval/Fit.h"
#include "problem/FitList.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"

namespace {

PoissonScript& problem(int n) {
  static std::map<int, std::unique_ptr<PoissonScript>> made;
  std::unique_ptr<PoissonScript>& s = made[n];
  if (!s) {
    made.clear();  // one mesh at a time
    std::unique_ptr<PoissonScript>& fresh = made[n];
    fresh = std::make_unique<PoissonScript>(
        "VARIABLES u\nDEFINITIONS a = INTEGRAL(u^2) b = BINTEGRAL(u^2)\nEQUATIONS div(grad(u)) = 4\n"
        "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x^2+y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
        n, 2);
    if (!fresh->error.empty()) fprintf(stderr, "ItemBench: %s\n", fresh->error.c_str());
    Loading::map_active_coefficients(fresh->problem);
    Loading::map_master(fresh->problem);
    fresh->set_solution(1, [](double x, double y) { return std::sin(x) * std::cosh(y); });
    return *fresh;
  }
  return *s;
}

int item_of(PDEData& p, int op) {
  for (int k = 1; p.fits && k <= p.fits->count(); ++k)
    if (p.fits->item(k)->op == op) return k;
  return 0;
}

void validate(benchmark::State& state, int op) {
  PoissonScript& s = problem(static_cast<int>(state.range(0)));
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  PDEData& p = s.problem;
  const int k = item_of(p, op);
  if (k == 0) {
    state.SkipWithError("no item");
    return;
  }
  FitItem& item = *p.fits->item(k);
  const int workers = static_cast<int>(state.range(1));
  std::unique_ptr<ServiceThreadVector> team = workers > 1 ? s.team(workers) : nullptr;
  p.service_team = team.get();
  {
    BorrowedEvaluator E(-1, *s.mesh, s.uset.get(), 0);
    // The first validation of a mesh builds its point finder: done before the timing.
    item.valid = 0;
    Fit::validate_fits(p, {k}, *E, false);
    for (auto _ : state) {
      item.valid = 0;
      Fit::validate_fits(p, {k}, *E, false);
      benchmark::DoNotOptimize(item.value);
    }
  }
  p.service_team = nullptr;
  team.reset();
  state.SetItemsProcessed(state.iterations() * s.mesh->ncells);
  state.counters["cells"] = s.mesh->ncells;
  state.counters["value"] = item.value;
  state.counters["load"] = bench_load::load_average();
}

void BM_Integral(benchmark::State& state) { validate(state, treeop::volint); }
void BM_Bintegral(benchmark::State& state) { validate(state, treeop::bdryint); }

void BM_Residual8(benchmark::State& state) {
  PoissonScript& s = problem(static_cast<int>(state.range(0)));
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::unique_ptr<ServiceThreadVector> team = s.team(8);
  s.problem.service_team = team.get();
  for (auto _ : state) {
    Residual::build_residual(s.problem, *s.uset, false, false, 0);
    benchmark::DoNotOptimize(s.master.RHS[1]);
  }
  s.problem.service_team = nullptr;
  team.reset();
  state.SetItemsProcessed(state.iterations() * s.mesh->ncells);
  state.counters["cells"] = s.mesh->ncells;
  state.counters["load"] = bench_load::load_average();
}

}  // namespace

// Arguments: cells per side, workers (1: the job thread alone).
BENCHMARK(BM_Integral)->Args({224, 1})->Args({224, 8})->Args({707, 1})->Args({707, 8})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bintegral)->Args({224, 1})->Args({224, 8})->Args({707, 1})->Args({707, 8})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Residual8)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dependency analysis of the parameter table on chains of definitions (a1 = 1,
// a2 = a1 + 1, ...) of 500 to 8000 entries, beside a reference pass that only walks every
// definition tree once. ChainGrowth times the two ends of the range and reports the growth
// exponent log(t8000 / t500) / log(16): 1 for a linear analysis, 2 for a quadratic one. The
// same chain declared backward shows the cost of the trades the order rule itself makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "support/SymbolicFixture.h"
#include "symbolic/Parameter.h"

using namespace tb;

namespace {

// A fixture holding the chain a1 = 1, ak = a(k-1) + 1 for k = 2..n.
std::unique_ptr<SymbolicFixture> chain(int n) {
  auto f = std::make_unique<SymbolicFixture>();
  int previous = f->define("a1", num(1));
  for (int k = 2; k <= n; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "a%d", k);
    previous = f->define(name, add(f->ref(previous), num(1)));
  }
  return f;
}

// The chain with every name declared first and ak = a(k+1) + 1: each definition uses a
// parameter numbered after it, so the order rule trades places n^2/2 times.
std::unique_ptr<SymbolicFixture> backward_chain(int n) {
  auto f = std::make_unique<SymbolicFixture>();
  for (int k = 1; k <= n; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "a%d", k);
    f->define(name, nullptr);
  }
  Parameter& t = f->formulas.params;
  for (int k = 1; k < n; ++k) t.define(k, 0, 0, add(f->ref(k + 1), num(1)));
  t.define(n, 0, 0, num(1));
  return f;
}

// The parameter references of a tree: the reference pass's work per node.
int count_references(const Tree* t) {
  if (!t) return 0;
  int n = t->op == treeop::param ? 1 : 0;
  for (int k = 1; k <= t->nleaf; ++k) n += count_references(t->child(k));
  return n;
}

void ChainAnalysis(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto f = chain(n);
  for (auto _ : state) benchmark::DoNotOptimize(f->formulas.params.param_dependencies());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}

void BackwardChainAnalysis(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto f = backward_chain(n);
  for (auto _ : state) benchmark::DoNotOptimize(f->formulas.params.param_dependencies());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}

// Reference: one walk over every definition tree.
void ChainWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto f = chain(n);
  Parameter& t = f->formulas.params;
  for (auto _ : state) {
    int references = 0;
    for (int p = 1; p <= t.count; ++p) references += count_references(t.entry(p)->global);
    benchmark::DoNotOptimize(references);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The fastest of a few analyses of the chain, in seconds.
double best_analysis(int n) {
  auto f = chain(n);
  double best = 1e30;
  for (int k = 0; k < 5; ++k) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f->formulas.params.param_dependencies());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void ChainGrowth(benchmark::State& state) {
  const int low = static_cast<int>(state.range(0)), high = static_cast<int>(state.range(1));
  double exponent = 0;
  for (auto _ : state) {
    const double t_low = best_analysis(low), t_high = best_analysis(high);
    exponent = std::log(t_high / t_low) / std::log(static_cast<double>(high) / low);
  }
  state.counters["exponent"] = exponent;
}

}  // namespace

BENCHMARK(ChainAnalysis)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BackwardChainAnalysis)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ChainWalk)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainGrowth)->Args({500, 8000})->Iterations(1)->Unit(benchmark::kMillisecond);

// Bandwidth of the threaded vector arithmetic on 10 million doubles with 1, 2, 4 and 8
// workers: dot, selfdot, zaxpy, twosum, zaxpy with norms and add, each timed next to a
// STREAM-style triad (a plain loop of the same length on the same worker team) and read as
// the ratio "of_triad" of their bytes per second. One worker means the serial form.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>


#include "BenchTriad.h"
#include "vector/DVector.h"
#include "base/ServiceThreadVector.h"

namespace {

constexpr int length = 10'000'000;
constexpr int64_t bytes = sizeof(double);

// Operands shared by every benchmark, filled once.
struct Operands {
  DVector a{length}, b{length}, c{length}, r{length};
  Operands() {
    for (int i = 1; i <= length; ++i) {
      a[i] = 1.0 + 1e-7 * i;
      b[i] = 2.0 - 1e-7 * i;
      c[i] = 0.5;
      r[i] = 0;
    }
  }
};

Operands& operands() {
  static Operands o;
  return o;
}

using bench_triad::make_team;
using bench_triad::TriadData;
using bench_triad::triad_kernel;

void run_triad(ServiceThreadVector* team, TriadData& t) {
  if (team)
    team->parallel_service(triad_kernel, &t, length, "Bench::triad");
  else
    triad_kernel(&t, 1, length, 1, 0);
  benchmark::ClobberMemory();
}

void BM_Triad(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  TriadData t{o.r.data, o.a.data, o.b.data, 3.0};
  for (auto _ : state) run_triad(team.get(), t);
  state.SetBytesProcessed(state.iterations() * length * 3 * bytes);
}

// Times op (moving bytes_per_element per element) and, right before it in every iteration,
// the triad on the same team, so that both see the same machine load. Reports the op's
// bytes per second, the triad's as "triad_bytes_per_second" and their ratio as "of_triad".
template <class Op>
void paired(benchmark::State& state, int64_t bytes_per_element, Op op) {
  using clock = std::chrono::steady_clock;
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  TriadData t{o.r.data, o.a.data, o.b.data, 3.0};
  double op_seconds = 0, triad_seconds = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    run_triad(team.get(), t);
    const auto t1 = clock::now();
    op(o, team.get());
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    triad_seconds += std::chrono::duration<double>(t1 - t0).count();
    const double seconds = std::chrono::duration<double>(t2 - t1).count();
    op_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double n = static_cast<double>(state.iterations()) * length;
  const double op_rate = n * bytes_per_element * bytes / op_seconds;
  const double triad_rate = n * 3 * bytes / triad_seconds;
  state.SetBytesProcessed(state.iterations() * length * bytes_per_element * bytes);
  state.counters["triad_bytes_per_second"] =
      benchmark::Counter(triad_rate, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["of_triad"] = op_rate / triad_rate;
}

void BM_Dot(benchmark::State& state) {
  paired(state, 2, [](Operands& o, ServiceThreadVector* team) {
    benchmark::DoNotOptimize(o.a.dot(o.b, 0, team));
  });
}

void BM_Selfdot(benchmark::State& state) {
  paired(state, 1, [](Operands& o, ServiceThreadVector* team) {
    benchmark::DoNotOptimize(o.a.selfdot(0, team));
  });
}

// r = a + x*b in extended precision: two reads and a write per element.
void BM_Zaxpy(benchmark::State& state) {
  paired(state, 3, [](Operands& o, ServiceThreadVector* team) { o.r.zaxpy(o.a, o.b, 0.5, team); });
}

// r = x*a + y*b in extended precision.
void BM_Twosum(benchmark::State& state) {
  paired(state, 3,
         [](Operands& o, ServiceThreadVector* team) { o.r.twosum(o.a, o.b, 0.5, 0.25, team); });
}

// r = a + x*b with the two norms.
void BM_ZaxpyNorms(benchmark::State& state) {
  paired(state, 3, [](Operands& o, ServiceThreadVector* team) {
    double nz = 0, nxb = 0;
    o.r.zaxpy(nz, nxb, o.a, o.b, 0.5, team);
    benchmark::DoNotOptimize(nz);
  });
}

// x += v: the double-precision in-place update (no write-allocate stream, unlike the triad).
void BM_Add(benchmark::State& state) {
  paired(state, 3, [](Operands& o, ServiceThreadVector* team) { o.r.add(o.c, team); });
}

#define VECTOR_BENCH(fn) \
  BENCHMARK(fn)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Triad)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
VECTOR_BENCH(BM_Dot);
VECTOR_BENCH(BM_Selfdot);
VECTOR_BENCH(BM_Zaxpy);
VECTOR_BENCH(BM_Twosum);
VECTOR_BENCH(BM_ZaxpyNorms);
VECTOR_BENCH(BM_Add);

}  // namespace

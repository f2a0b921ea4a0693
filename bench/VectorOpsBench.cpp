// Bandwidth of the threaded vector arithmetic on 10 million doubles with 1, 2, 4 and 8
// workers: dot, zaxpy and twosum against a STREAM-style triad (a plain loop of the same
// length on the same worker team), read as ratios to the triad's bytes per second.
#include <benchmark/benchmark.h>

#include <memory>

#include <wx/init.h>

#include "DVector.h"
#include "Platform.h"
#include "ServiceThreadVector.h"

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

// A team for more than one worker; one worker means the serial form on the caller.
std::unique_ptr<ServiceThreadVector> make_team(int workers) {
  return workers > 1 ? std::make_unique<ServiceThreadVector>(workers, stdout, stdout) : nullptr;
}

struct TriadData {
  double* a;
  const double* b;
  const double* c;
  double s;
};

// STREAM triad a = b + s*c over the chunk, in double precision.
void triad_kernel(void* data, int first, int last, int, ThreadIndex) {
  const TriadData& t = *static_cast<TriadData*>(data);
  for (int i = first; i <= last; ++i) t.a[i] = t.b[i] + t.s * t.c[i];
}

void BM_Triad(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  TriadData t{o.r.data, o.a.data, o.b.data, 3.0};
  for (auto _ : state) {
    if (team)
      team->parallel_service(triad_kernel, &t, length, "Bench::triad");
    else
      triad_kernel(&t, 1, length, 1, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length * 3 * bytes);
}

void BM_Dot(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(o.a.dot(o.b, 0, team.get()));
  state.SetBytesProcessed(state.iterations() * length * 2 * bytes);
}

void BM_Selfdot(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(o.a.selfdot(0, team.get()));
  state.SetBytesProcessed(state.iterations() * length * bytes);
}

// r = a + x*b in extended precision: two reads and a write per element.
void BM_Zaxpy(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    o.r.zaxpy(o.a, o.b, 0.5, team.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length * 3 * bytes);
}

// r = x*a + y*b in extended precision.
void BM_Twosum(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    o.r.twosum(o.a, o.b, 0.5, 0.25, team.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length * 3 * bytes);
}

// r = a + x*b with the two norms.
void BM_ZaxpyNorms(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  double nz = 0, nxb = 0;
  for (auto _ : state) {
    o.r.zaxpy(nz, nxb, o.a, o.b, 0.5, team.get());
    benchmark::DoNotOptimize(nz);
  }
  state.SetBytesProcessed(state.iterations() * length * 3 * bytes);
}

// x += v: the double-precision in-place update.
void BM_Add(benchmark::State& state) {
  Operands& o = operands();
  auto team = make_team(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    o.r.add(o.c, team.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length * 3 * bytes);
}

#define VECTOR_BENCH(fn) BENCHMARK(fn)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond)
VECTOR_BENCH(BM_Triad);
VECTOR_BENCH(BM_Dot);
VECTOR_BENCH(BM_Selfdot);
VECTOR_BENCH(BM_Zaxpy);
VECTOR_BENCH(BM_Twosum);
VECTOR_BENCH(BM_ZaxpyNorms);
VECTOR_BENCH(BM_Add);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  platform::set_signals();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

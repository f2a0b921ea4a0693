// Cost of the per-routine entry work: record lookup plus trace push and pop, against a plain call.
#include <benchmark/benchmark.h>

#include "base/TraceGuard.h"

namespace {

// Not inlined, so each iteration makes a real call. The three bodies match apart from the trace
// macro, so the gaps between their timings are the macro's cost.
__attribute__((noinline)) int plain(int x) {
  benchmark::DoNotOptimize(x);
  return x + 1;
}

__attribute__((noinline)) int traced(int x) {
  TRACE_ROUTINE("TraceBench::traced");
  benchmark::DoNotOptimize(x);
  return x + 1;
}

__attribute__((noinline)) int traced_at(int x) {
  TRACE_ROUTINE_AT(0, "TraceBench::traced_at");
  benchmark::DoNotOptimize(x);
  return x + 1;
}

void BM_PlainCall(benchmark::State& state) {
  int x = 0;
  // Each result is the next argument, so the calls form a chain in which one must finish before
  // the next can use its value.
  for (auto _ : state) x = plain(x);
  state.SetItemsProcessed(state.iterations());
}

void BM_TracedCall(benchmark::State& state) {
  int x = 0;
  for (auto _ : state) x = traced(x);
  state.SetItemsProcessed(state.iterations());
}

void BM_TracedCallKnownIndex(benchmark::State& state) {
  int x = 0;
  for (auto _ : state) x = traced_at(x);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_PlainCall);
BENCHMARK(BM_TracedCall);
BENCHMARK(BM_TracedCallKnownIndex);

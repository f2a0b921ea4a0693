// Dispatch cost of the service-thread teams: an empty parallel service on 1, 2, 4 and 8
// workers, against a direct kernel call and a plain serial loop on the caller; and the cost
// of a service that follows serial work on the caller (the team has gone to sleep meanwhile).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>


#include "base/ServiceThreadVector.h"

namespace {

void empty_kernel(void* data, int first, int last, int, ThreadIndex) {
  benchmark::DoNotOptimize(data);
  benchmark::DoNotOptimize(first);
  benchmark::DoNotOptimize(last);
}

// x += y over the items of the range: the reference loop has this body.
struct AddData {
  std::vector<double> x, y;
};

void add_kernel(void* data, int first, int last, int, ThreadIndex) {
  AddData& d = *static_cast<AddData*>(data);
  for (int i = first; i <= last; ++i) d.x[static_cast<size_t>(i)] += d.y[static_cast<size_t>(i)];
}

void BM_DirectKernelCall(benchmark::State& state) {
  ServiceKernel kernel = empty_kernel;
  benchmark::DoNotOptimize(kernel);
  for (auto _ : state) kernel(nullptr, 1, 1000, 1, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectKernelCall);

void BM_EmptyParallelService(benchmark::State& state) {
  ServiceThreadVector team(static_cast<int>(state.range(0)), stdout, stdout);
  for (auto _ : state) team.parallel_service(empty_kernel, nullptr, 1000, "Bench::empty");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyParallelService)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_EmptySequentialService(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  ServiceThreadVector team(workers, stdout, stdout);
  for (auto _ : state) team.sequential_service(empty_kernel, nullptr, 4 * workers, "Bench::seq");
  state.SetItemsProcessed(state.iterations() * 4 * workers);
}
BENCHMARK(BM_EmptySequentialService)->Arg(1)->Arg(4)->UseRealTime();

// The reference loop for the threaded form below: the same additions on the caller.
void BM_PlainAddLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AddData d{std::vector<double>(static_cast<size_t>(n) + 1, 1.0),
            std::vector<double>(static_cast<size_t>(n) + 1, 0.5)};
  for (auto _ : state) {
    add_kernel(&d, 1, n, 1, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n * 3 * static_cast<int64_t>(sizeof(double)));
}
BENCHMARK(BM_PlainAddLoop)->Arg(1 << 12)->Arg(1 << 20);

void BM_ParallelAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AddData d{std::vector<double>(static_cast<size_t>(n) + 1, 1.0),
            std::vector<double>(static_cast<size_t>(n) + 1, 0.5)};
  ServiceThreadVector team(static_cast<int>(state.range(1)), stdout, stdout);
  for (auto _ : state) team.parallel_service(add_kernel, &d, n, "Bench::add");
  state.SetBytesProcessed(state.iterations() * n * 3 * static_cast<int64_t>(sizeof(double)));
}
BENCHMARK(BM_ParallelAdd)->ArgsProduct({{1 << 12, 1 << 20}, {1, 4}})->UseRealTime();

// One empty parallel service right after `gap` microseconds of serial work on the caller, as
// a Krylov iteration dispatches its products and vector passes between serial triangular
// solves. Only the service is timed. With a gap longer than the workers' spin the team sleeps
// and every service pays the wake-ups and the wait for the last worker to be scheduled.
void BM_ParallelServiceAfterGap(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  ServiceThreadVector team(static_cast<int>(state.range(0)), stdout, stdout);
  const auto gap = std::chrono::microseconds(state.range(1));
  for (auto _ : state) {
    const clock::time_point until = clock::now() + gap;
    while (clock::now() < until) {
    }
    const clock::time_point start = clock::now();
    team.parallel_service(empty_kernel, nullptr, 1000, "Bench::gap");
    state.SetIterationTime(std::chrono::duration<double>(clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParallelServiceAfterGap)
    ->ArgsProduct({{1, 4, 8}, {0, 20, 200, 2000}})
    ->ArgNames({"workers", "gap_us"})
    ->UseManualTime();

// The same after-gap call through the shared service: the caller takes chunks itself, so a
// call whose chunks are done before the workers wake returns without waiting for them.
void BM_SharedServiceAfterGap(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  ServiceThreadVector team(static_cast<int>(state.range(0)), stdout, stdout);
  const auto gap = std::chrono::microseconds(state.range(1));
  for (auto _ : state) {
    const clock::time_point until = clock::now() + gap;
    while (clock::now() < until) {
    }
    const clock::time_point start = clock::now();
    team.shared_service(empty_kernel, nullptr, 1000, "Bench::gap");
    state.SetIterationTime(std::chrono::duration<double>(clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedServiceAfterGap)
    ->ArgsProduct({{1, 4, 8}, {0, 20, 200, 2000}})
    ->ArgNames({"workers", "gap_us"})
    ->UseManualTime();

// x += y over 2^16 and 2^20 items, parallel against shared service, 8 workers: the triad of
// a Krylov iteration's vector pass.
void BM_ParallelVsSharedAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool shared = state.range(1) != 0;
  AddData d{std::vector<double>(static_cast<size_t>(n) + 1, 1.0),
            std::vector<double>(static_cast<size_t>(n) + 1, 0.5)};
  ServiceThreadVector team(8, stdout, stdout);
  for (auto _ : state) {
    if (shared)
      team.shared_service(add_kernel, &d, n, "Bench::add", 2048);
    else
      team.parallel_service(add_kernel, &d, n, "Bench::add");
  }
  state.SetBytesProcessed(state.iterations() * n * 3 * static_cast<int64_t>(sizeof(double)));
}
BENCHMARK(BM_ParallelVsSharedAdd)
    ->ArgsProduct({{1 << 16, 1 << 20}, {0, 1}})
    ->ArgNames({"n", "shared"})
    ->UseRealTime();

}  // namespace

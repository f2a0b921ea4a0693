// 2D front meshing benchmark: the unit square and a disc with a hole meshed at spacings that
// give about 10^4, 10^5 and 10^6 triangles, one thread. Reported as triangles per second and
// the process's peak memory per triangle; run each size in a fresh process
// (--benchmark_filter=Square/100000) so the peak belongs to that size. The time per triangle
// at 10^6 should stay within 1.5 times that at 10^4.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/PolygonMeshing.h"

namespace {

using namespace polygon_meshing;

// The process's peak resident memory in bytes (VmHWM).
double peak_bytes() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = atof(line + 6);
  fclose(f);
  return kib * 1024;
}

void mesh_domain(benchmark::State& state, bool disc) {
  const double triangles = static_cast<double>(state.range(0));
  const double area = disc ? M_PI * (1 - 0.09) : 1.0;
  // An equilateral triangle of side s covers 0.433 s^2.
  const double s = std::sqrt(area / (0.433 * triangles));
  int64_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Meshing>();
    setup->spacing = [s](double, double) { return s; };
    if (disc) {
      const int n = static_cast<int>(2 * M_PI / s);
      setup->d.polygon(circle(0, 0, 1, n));
      hole(*setup, circle(0, 0, 0.3, static_cast<int>(0.3 * n)), 1);
    } else {
      setup->d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
    state.ResumeTiming();
    if (!setup->run()) {
      state.SkipWithError("meshing failed");
      break;
    }
    made += setup->mesh->ncells;
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
  }
  state.counters["triangles"] = benchmark::Counter(static_cast<double>(made) / state.iterations());
  state.counters["triangles_per_s"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
  state.counters["peak_bytes_per_triangle"] = peak_bytes() / (static_cast<double>(made) / state.iterations());
}

void Square(benchmark::State& state) { mesh_domain(state, false); }
void DiscWithHole(benchmark::State& state) { mesh_domain(state, true); }

}  // namespace

BENCHMARK(Square)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DiscWithHole)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The STREAM-style triad the bandwidth benchmarks read their figures against (a = b + s c in
// double precision, 24 bytes per element), and the worker team they run on.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "base/ServiceThreadVector.h"
#include "vector/DVector.h"

namespace bench_triad {

// A team for more than one worker; one worker means the serial form on the caller.
inline std::unique_ptr<ServiceThreadVector> make_team(int workers) {
  return workers > 1 ? std::make_unique<ServiceThreadVector>(workers, stdout, stdout) : nullptr;
}

struct TriadData {
  double* a;
  const double* b;
  const double* c;
  double s;
};

// a = b + s*c over the chunk.
inline void triad_kernel(void* data, int first, int last, int, ThreadIndex) {
  const TriadData& t = *static_cast<TriadData*>(data);
  for (int i = first; i <= last; ++i) t.a[i] = t.b[i] + t.s * t.c[i];
}

// The three vectors of a triad of n elements.
struct TriadVectors {
  DVector a, b, c;
  explicit TriadVectors(int n) : a(n), b(n), c(n) {
    for (int i = 1; i <= n; ++i) {
      b[i] = 1.0 + 1e-7 * i;
      c[i] = 2.0 - 1e-7 * i;
    }
  }
  TriadData data() { return {a.data, b.data, c.data, 3.0}; }
};

// One triad over n elements on the team.
inline void run_triad(ServiceThreadVector* team, TriadData& t, int n) {
  ServiceThreadVector::run(team, triad_kernel, &t, n, "Bench::triad");
  benchmark::ClobberMemory();
}

}  // namespace bench_triad

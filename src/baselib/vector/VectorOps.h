// Threaded vector arithmetic: the dispatch of a kernel over a worker team, the per-worker
// partial sums and the split accumulation, shared by the floating-point vector families (the
// operations themselves are the ArithmeticVector template of VectorArithmetic.h).
#pragma once

#include <type_traits>

#include "base/ServiceThreadVector.h"

namespace vector_ops {

// One partial-sum slot per worker (slot w for worker w, slot 0 unused). Teams hold at most
// ServiceThreadVector::max_reduction_workers workers, and run() refuses a larger one, so no
// reduction writes past the slots.
constexpr int partial_slots = 25;
static_assert(ServiceThreadVector::max_reduction_workers < partial_slots);

using Kernel = ServiceKernel;

// Fewest rows per thread taking part in a team pass: a few microseconds of streaming, about
// what waking a sleeping worker costs.
constexpr int rows_per_thread = 2048;

// Number of workers of a team; 0 for none.
int team_size(const ServiceThreadVector* workers);
// True when the operation runs on the team: a team of two or more workers.
inline bool threaded(const ServiceThreadVector* workers) { return team_size(workers) > 1; }
// Runs kernel over 1..n in the team's chunks (its shared service) under label; a chunk's
// error is raised again here after every chunk has finished.
void run(ServiceThreadVector* workers, Kernel kernel, void* data, int n, const char* label);
// Slots 1..workers added in worker order, in the precision of the slots (extended for the
// double family, double for the float and complex families).
template <class Sum>
Sum add_partials(const Sum* partial, int workers) {
  Sum s{};
  for (int w = 1; w <= workers; ++w) s += partial[w];
  return s;
}

// The Lanes accumulators of a split sum added pairwise: s0, s0 + s1 or (s0 + s1) + (s2 + s3).
template <int Lanes, class Sum>
Sum combine_lanes(const Sum* s) {
  if constexpr (Lanes == 1)
    return s[0];
  else if constexpr (Lanes == 2)
    return s[0] + s[1];
  else
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Runs body(first, last, worker) over 1..n on the team under label (worker w of W takes the
// w-th consecutive chunk); body may capture what it needs, the kernel reaches it through the
// service's data pointer. The vector arithmetic states each operation's team form this way.
template <class Body>
void run_ranges(ServiceThreadVector* workers, int n, const char* label, Body&& body) {
  using B = std::remove_reference_t<Body>;
  Kernel kernel = [](void* data, int first, int last, int worker, ThreadIndex) {
    (*static_cast<B*>(data))(first, last, worker);
  };
  run(workers, kernel, const_cast<void*>(static_cast<const void*>(&body)), n, label);
}

// Runs Body{}(record, first, last, worker) as the kernel over 1..n. Body is a captureless
// lambda type, so each operation states its kernel inline.
template <class Record, class Body>
void run_body(ServiceThreadVector* workers, Record& record, int n, const char* label, Body) {
  Kernel kernel = [](void* data, int first, int last, int worker, ThreadIndex) {
    Body{}(*static_cast<Record*>(data), first, last, worker);
  };
  run(workers, kernel, &record, n, label);
}

}  // namespace vector_ops

namespace vector_ops {

// Sum of term(i) over first..last on Lanes interleaved accumulators: element i goes to
// accumulator (i - first) mod Lanes, and they are added pairwise at the end ((s0 + s1) +
// (s2 + s3) for four). One chain of x87 additions waits on each addition's latency; four keep
// the adder busy, so the extended reductions of the double family stay limited by memory.
// The grouping depends only on the range, so a given range always gives the same sum. One
// lane adds the elements in index order.
template <int Lanes, class Sum, class Term>
Sum accumulate(int first, int last, Term term) {
  static_assert(Lanes == 1 || Lanes == 2 || Lanes == 4, "accumulate: 1, 2 or 4 lanes");
  Sum s[Lanes] = {};
  int i = first;
  for (; i + (Lanes - 1) <= last; i += Lanes)
    for (int k = 0; k < Lanes; ++k) s[k] += term(i + k);
  for (int k = 0; i <= last; ++i, ++k) s[k] += term(i);
  return combine_lanes<Lanes>(s);
}

}  // namespace vector_ops

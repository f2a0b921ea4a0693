// Threaded vector arithmetic: the operation record handed to the kernels and the dispatch of
// a kernel over a worker team, shared by the floating-point vector families.
#pragma once

#include "ServiceThreadVector.h"

class DVector;

namespace vector_ops {

// One partial-sum slot per worker (slot w for worker w, slot 0 unused). Teams hold at most
// ServiceThreadVector::max_reduction_workers workers, and run() refuses a larger one, so no
// reduction writes past the slots.
constexpr int partial_slots = 25;
static_assert(ServiceThreadVector::max_reduction_workers < partial_slots);

using Kernel = ServiceKernel;

// Number of workers of a team; 0 for none.
int team_size(const ServiceThreadVector* workers);
// True when the operation runs on the team: a team of two or more workers.
inline bool threaded(const ServiceThreadVector* workers) { return team_size(workers) > 1; }
// Runs kernel over 1..n on the team's parallel service under label; a worker's error is
// raised again here after every worker has finished.
void run(ServiceThreadVector* workers, Kernel kernel, void* data, int n, const char* label);
// Slots 1..workers added in worker order in extended precision.
long double add_partials(const long double* partial, int workers);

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

// The record a threaded operation fills on the caller's stack and hands to its kernel:
// result, up to three operands, two sets of per-worker extended partial sums and the
// operation's scalars in argument order. Fields an operation does not need stay zero; each
// reduction kernel writes only its own slot (an empty chunk writes 0).
template <class Vector, class Scalar>
struct BasicVectorOpArgs {
  explicit BasicVectorOpArgs(Vector* result, const Vector* a = nullptr, const Vector* b = nullptr,
                             const Vector* c = nullptr, Scalar x = {}, Scalar y = {}, Scalar z = {})
      : result(result), a(a), b(b), c(c), x(x), y(y), z(z) {}

  Vector* result = nullptr;
  const Vector* a = nullptr;
  const Vector* b = nullptr;
  const Vector* c = nullptr;
  long double partial[vector_ops::partial_slots] = {};
  long double partial2[vector_ops::partial_slots] = {};
  Scalar x{};
  Scalar y{};
  Scalar z{};
};

using VectorOpArgs = BasicVectorOpArgs<DVector, double>;

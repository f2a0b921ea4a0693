// A loop body over 1..n run in ranges on a worker team: the lambda form of the team's shared
// service, for the passes of the plot meshes that need no per-worker state.
#pragma once

#include "base/ServiceThreadVector.h"

// Runs body(first, last) over the ranges of 1..n on the team (all of it on the calling thread
// without one); at most ceil(n / min_items) threads take part.
template <class F>
void team_range(ServiceThreadVector* team, int n, const char* label, int min_items, F body) {
  ServiceThreadVector::run_shared(
      team, [](void* data, int first, int last, int, ThreadIndex) { (*static_cast<F*>(data))(first, last); }, &body,
      n, label, min_items);
}

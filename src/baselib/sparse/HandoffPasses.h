// Two passes over the same row chunks in one team service: each chunk runs the first pass,
// the chunk that finishes it last runs the step between the passes once, and the threads
// still in the service then share the second pass's chunks. The team is woken once for both
// passes, and the second begins on every thread the moment the first is complete, with no
// wake-up in between.
#pragma once

#include <atomic>
#include <thread>

#include "sparse/HookedProduct.h"
#include "sparse/WorkSplit.h"
#include "vector/VectorOps.h"

namespace handoff_passes {

// Spins of a thread waiting for the first pass to complete before it yields the processor:
// some tens of microseconds, about what the slower chunks of a balanced pass lag behind.
constexpr int spin_limit = 2048;

// Runs first(first_row, last_row, chunk) over the chunks of run(team, n, ...) (the chunk as
// its worker), or over the chunks of split when one is given (chunk c of the split as chunk
// c: a product cut by its rows' work), then between(chunks) once, then second(first_row,
// last_row, chunk) over the chunks of run (a pass over the vectors, whose work is the rows'
// count). Each chunk's passes see their own rows, so results kept by chunk are those of
// three separate calls, whichever thread runs which part. A thread that finishes its first
// pass while another chunk has not begun goes back to the service to take it instead of
// waiting, so a service that runs its chunks one after another on one thread (or on fewer
// threads than chunks) completes too. A pass that raises ends the call without the passes
// still to come; the service raises the error in the caller.
template <class First, class Between, class Second>
void run(ServiceThreadVector* team, int n, const char* label, const First& first,
         const Between& between, const Second& second, const WorkSplit* split = nullptr) {
  struct Span {
    int first = 1, last = 0;
  };
  const int chunks = sparse_products::partial_count(team, n);
  Span spans[vector_ops::partial_slots];
  std::atomic<int> begun{0}, finished{0}, next{0};
  std::atomic<bool> released{false}, failed{false};
  // Marks the first pass as over, for good or not; false when it failed.
  auto release = [&](bool ok) {
    if (!ok) failed.store(true, std::memory_order_relaxed);
    released.store(true, std::memory_order_release);
  };
  // True once the first pass is complete; false when this thread should leave instead: a
  // chunk has not begun (and may be waiting for this thread) or the pass failed.
  auto wait_release = [&]() {
    for (int spins = 0;; ++spins) {
      if (released.load(std::memory_order_acquire))
        return !failed.load(std::memory_order_relaxed);
      if (begun.load(std::memory_order_relaxed) < chunks) return false;
      if (spins < spin_limit)
        __builtin_ia32_pause();
      else
        std::this_thread::yield();
    }
  };
  auto body = [&](int from, int to, int chunk) {
    begun.fetch_add(1, std::memory_order_relaxed);
    try {
      if (split)
        first(split->first(chunk), split->last(chunk), chunk);
      else
        first(from, to, chunk);
    } catch (...) {
      release(false);
      throw;
    }
    spans[chunk] = Span{from, to};
    // The chunk that completes the pass sees every chunk's results (each finishing chunk's
    // increment releases them to the next one's).
    if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
      try {
        between(chunks);
      } catch (...) {
        release(false);
        throw;
      }
      release(true);
    } else if (!wait_release()) {
      return;
    }
    for (;;) {
      const int k = next.fetch_add(1, std::memory_order_relaxed) + 1;
      if (k > chunks) return;
      second(spans[k].first, spans[k].last, k);
    }
  };
  sparse_products::run(team, n, label, body);
}

}  // namespace handoff_passes

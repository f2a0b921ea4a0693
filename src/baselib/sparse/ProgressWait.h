// The wait of a team triangular solve for rows another worker is solving: that worker's
// progress counter (a solve mark in the high half, its rows finished below) must reach a
// target.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace progress_wait {

// Spins before a waiting worker starts to yield the processor: about a hundred microseconds.
constexpr int spin_limit = 4096;

// Waits until counter reaches target and returns the value seen. Spins first: the rows are
// usually being solved right now by the other worker, and giving up the processor costs a
// whole time slice on a busy machine. A worker still waiting after that lets the others run.
inline uint64_t until(const std::atomic<uint64_t>& counter, uint64_t target) {
  for (int spins = 0;; ++spins) {
    const uint64_t now = counter.load(std::memory_order_acquire);
    if (now >= target) return now;
    if (spins < spin_limit)
      __builtin_ia32_pause();
    else
      std::this_thread::yield();
  }
}

}  // namespace progress_wait

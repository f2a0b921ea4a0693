// The striped row locks of the master matrix: a test-and-set word per stripe, spun on and
// then waited on with yields, since a stripe is held only for one row's adds.
#include "solve/RowLocks.h"

#include <thread>

namespace {

// The set and stripe the calling thread holds (null and -1 when none), for the recovery
// after a fatal signal.
thread_local const RowLocks* held_set = nullptr;
thread_local int held_stripe = -1;

// Pauses spun before a waiter yields: some tens of microseconds.
constexpr int patience = 1 << 12;

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

RowLocks::RowLocks() : stripe_(std::make_unique<Stripe[]>(stripes)) {}

RowLocks::~RowLocks() = default;

void RowLocks::lock_row(int row) {
  const int s = stripe_of(row);
  std::atomic<bool>& word = stripe_[s].held;
  int spins = 0;
  while (word.exchange(true, std::memory_order_acquire)) {
    // Wait on a plain read, so that waiting does not take the line from the holder. A holder
    // that runs releases within a microsecond; yielding sooner costs a whole time slice on a
    // busy machine, so the processor is given up only when the holder seems descheduled.
    while (word.load(std::memory_order_relaxed)) {
      if (spins < patience) {
        cpu_relax();
        ++spins;
      } else {
        std::this_thread::yield();
      }
    }
  }
  held_set = this;
  held_stripe = s;
}

void RowLocks::unlock_row(int row) {
  held_set = nullptr;
  held_stripe = -1;
  stripe_[stripe_of(row)].held.store(false, std::memory_order_release);
}

void RowLocks::release_abandoned() {
  if (held_set != this || held_stripe < 0) return;
  stripe_[held_stripe].held.store(false, std::memory_order_release);
  held_set = nullptr;
  held_stripe = -1;
}

void RowLocks::reset() {
  for (int s = 0; s < stripes; ++s) stripe_[s].held.store(false, std::memory_order_relaxed);
}

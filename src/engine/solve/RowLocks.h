// Striped locks over the rows of the master matrix: every row belongs to one of a fixed set of
// stripes, and a load holds the stripe of the row it writes. Workers that assemble different
// cells write different rows nearly always, so their loads run at once instead of queueing on
// the matrix's one lock.
#pragma once

#include <atomic>
#include <memory>

class RowLocks {
public:
  // 1024 stripes of 8 consecutive rows each: a cell's rows rarely share a stripe with the rows
  // another worker writes at the same moment, and each stripe has a cache line of its own.
  static constexpr int stripes = 1024;
  static constexpr int row_shift = 3;

  RowLocks();
  ~RowLocks();
  RowLocks(const RowLocks&) = delete;
  RowLocks& operator=(const RowLocks&) = delete;

  static int stripe_of(int row) { return (row >> row_shift) & (stripes - 1); }

  // Waits for the stripe of the row (spinning briefly, then yielding the processor) and
  // takes it. A thread holds at most one stripe at a time.
  void lock_row(int row);
  void unlock_row(int row);
  // Releases the stripe the calling thread still holds in this set, if any: a fatal signal's
  // jump skips the Hold destructor of the load it interrupted.
  void release_abandoned();
  // Every stripe free; only while no load is in progress.
  void reset();

  // Holds the stripe of one row for a scope (nothing when take is false: a writer that alone
  // writes the row).
  class Hold {
  public:
    Hold(RowLocks& locks, int row, bool take = true) : locks_(locks), row_(take ? row : -1) {
      if (take) locks_.lock_row(row_);
    }
    ~Hold() {
      if (row_ >= 0) locks_.unlock_row(row_);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    RowLocks& locks_;
    int row_;
  };

private:
  struct alignas(64) Stripe {
    std::atomic<bool> held{false};
  };
  std::unique_ptr<Stripe[]> stripe_;
};

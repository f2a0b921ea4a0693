// Level schedule of a triangular solve: the levels, the workers' row lists and the waits.
#include "sparse/LevelSchedule.h"

#include <algorithm>
#include <thread>

namespace {

constexpr int spin_limit = 4096;

}  // namespace

#include "vector/VectorOps.h"

void LevelSchedule::clear() {
  n_ = workers_ = levels_ = 0;
  order_.clear();
  done_.reset();
  epoch_ = 0;
}

void LevelSchedule::build(const SparseMatrix& F, Direction direction, int workers,
                          int min_rows_per_worker) {
  clear();
  const int n = F.nrows();
  direction_ = direction;
  if (workers < 2 || n < SparseMatrix::parallel_rows()) return;
  // level[i]: 1 + the highest level among the rows row i reads (1 for none).
  std::vector<int32_t> level(static_cast<size_t>(n) + 1, 0);
  int top = 0;
  auto settle = [&](int i) {
    const LDVector& r = F.row(i);
    int32_t l = 0;
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      if (c < 1 || c > n) return false;
      if (direction == forward ? c < i : c > i) l = std::max(l, level[static_cast<size_t>(c)]);
    }
    level[static_cast<size_t>(i)] = l + 1;
    top = std::max(top, l + 1);
    return true;
  };
  if (direction == forward) {
    for (int i = 1; i <= n; ++i)
      if (!settle(i)) return;
  } else {
    for (int i = n; i >= 1; --i)
      if (!settle(i)) return;
  }
  if (static_cast<int64_t>(top) * workers * std::max(min_rows_per_worker, 1) > n) return;
  // The rows level by level, each level in solve order (ascending forward, descending
  // backward): a run never waits on a later run.
  std::vector<int64_t> level_start(static_cast<size_t>(top) + 2, 0);
  for (int i = 1; i <= n; ++i) ++level_start[static_cast<size_t>(level[static_cast<size_t>(i)]) + 1];
  for (int l = 1; l <= top + 1; ++l) level_start[static_cast<size_t>(l)] += level_start[l - 1];
  order_.resize(static_cast<size_t>(n));
  std::vector<int64_t> fill(level_start.begin(), level_start.end());
  for (int k = 1; k <= n; ++k) {
    const int i = direction == forward ? k : n + 1 - k;
    order_[static_cast<size_t>(fill[static_cast<size_t>(level[static_cast<size_t>(i)])]++)] = i;
  }
  done_ = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) done_[i].store(0, std::memory_order_relaxed);
  n_ = n;
  workers_ = workers;
  levels_ = top;
}

bool LevelSchedule::usable(const ServiceThreadVector* team) const {
  return workers_ >= 2 && vector_ops::team_size(team) == workers_;
}

uint32_t LevelSchedule::next_epoch() const {
  if (++epoch_ == 0) {
    for (int i = 0; i <= n_; ++i) done_[i].store(0, std::memory_order_relaxed);
    epoch_ = 1;
  }
  return epoch_;
}

void LevelSchedule::wait_for(int c, uint32_t epoch) const {
  // Spins first, about a hundred microseconds: the row is usually being solved right now by
  // another worker, and giving up the processor costs a whole time slice on a busy machine.
  // A worker still waiting after that lets the others run.
  for (int spins = 0; done_[c].load(std::memory_order_acquire) != epoch; ++spins) {
    if (spins < spin_limit)
      __builtin_ia32_pause();
    else
      std::this_thread::yield();
  }
}

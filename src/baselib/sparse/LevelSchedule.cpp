// Level schedule of a triangular solve: the levels, the workers' row lists and the waits.
#include "sparse/LevelSchedule.h"

#include <algorithm>
#include <thread>

#include "vector/VectorOps.h"

void LevelSchedule::clear() {
  n_ = workers_ = levels_ = 0;
  order_.clear();
  start_.clear();
  done_.reset();
  epoch_ = 0;
}

void LevelSchedule::build(const SparseMatrix& F, Direction direction, int workers) {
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
  if (static_cast<int64_t>(top) * workers * min_rows_per_worker > n) return;
  // Rows of each level in solve order (ascending forward, descending backward).
  std::vector<int64_t> level_start(static_cast<size_t>(top) + 2, 0);
  for (int i = 1; i <= n; ++i) ++level_start[static_cast<size_t>(level[static_cast<size_t>(i)]) + 1];
  for (int l = 1; l <= top + 1; ++l) level_start[static_cast<size_t>(l)] += level_start[l - 1];
  std::vector<int32_t> by_level(static_cast<size_t>(n));
  {
    std::vector<int64_t> fill(level_start.begin(), level_start.end());
    for (int k = 1; k <= n; ++k) {
      const int i = direction == forward ? k : n + 1 - k;
      by_level[static_cast<size_t>(fill[static_cast<size_t>(level[static_cast<size_t>(i)])]++)] = i;
    }
  }
  // Worker w takes the w-th consecutive share of every level, levels in order.
  order_.resize(static_cast<size_t>(n));
  start_.assign(static_cast<size_t>(workers) + 1, 0);
  for (int l = 1; l <= top; ++l) {
    const int64_t size = level_start[static_cast<size_t>(l) + 1] - level_start[static_cast<size_t>(l)];
    for (int w = 1; w <= workers; ++w) start_[static_cast<size_t>(w)] += size * w / workers - size * (w - 1) / workers;
  }
  for (int w = 1; w <= workers; ++w) start_[static_cast<size_t>(w)] += start_[w - 1];
  {
    std::vector<int64_t> fill(start_.begin(), start_.end() - 1);
    for (int l = 1; l <= top; ++l) {
      const int64_t a = level_start[static_cast<size_t>(l)];
      const int64_t size = level_start[static_cast<size_t>(l) + 1] - a;
      for (int w = 1; w <= workers; ++w)
        for (int64_t k = a + size * (w - 1) / workers; k < a + size * w / workers; ++k)
          order_[static_cast<size_t>(fill[static_cast<size_t>(w) - 1]++)] = by_level[static_cast<size_t>(k)];
    }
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
  // Short spins first: the row is usually being solved right now by another worker. A
  // worker that is not running (a busy machine) is given the processor after a while.
  for (int spins = 0; done_[c].load(std::memory_order_acquire) != epoch; ++spins)
    if (spins >= 64) std::this_thread::yield();
}

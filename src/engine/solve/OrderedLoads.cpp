// The range table and the kept terms of the ordered cell-loop loads.
#include "solve/OrderedLoads.h"

#include <atomic>

thread_local OrderedLoads* OrderedLoads::scope_table_ = nullptr;
thread_local int OrderedLoads::scope_range_ = 0;

void OrderedLoads::forget() {
  first_.clear();
  rows_ = ranges_ = cells_ = 0;
  discard();
}

void OrderedLoads::start(int rows, int ranges, int cells) {
  rows_ = rows > 0 ? rows : 0;
  cells_ = cells;
  ranges_ = ranges > 0 ? ranges : 0;
  // As many row blocks as ranges, cut as the team cuts a pass over the rows.
  block_rows_ = ranges_ > 0 ? rows_ / ranges_ + 1 : 1;
  first_.assign(static_cast<size_t>(rows_) + 1, 0);
  lists_.resize(static_cast<size_t>(ranges_) * static_cast<size_t>(ranges_));
  discard();
}

void OrderedLoads::reach(int r, int w) {
  if (r < 1 || r > rows_) return;
  std::atomic_ref<int32_t> slot(first_[static_cast<size_t>(r)]);
  int32_t seen = slot.load(std::memory_order_relaxed);
  while ((seen == 0 || seen > w) &&
         !slot.compare_exchange_weak(seen, w, std::memory_order_relaxed)) {
  }
}

OrderedLoads::RangeScope::RangeScope(OrderedLoads& loads, int w)
    : saved_table_(scope_table_), saved_range_(scope_range_) {
  // A range outside the table's keeps nothing and writes at once: only a table for one range.
  const bool inside = w >= 1 && w <= loads.ranges_;
  scope_table_ = inside ? &loads : nullptr;
  scope_range_ = inside ? w : 0;
}

OrderedLoads::RangeScope::~RangeScope() {
  scope_table_ = saved_table_;
  scope_range_ = saved_range_;
}

bool OrderedLoads::kept(int r) const {
  return scope_table_ == this && first_range(r) != scope_range_;
}

bool OrderedLoads::in_range() const { return scope_table_ == this; }

void OrderedLoads::keep(int r, int c, double v) {
  lists_[list_of(scope_range_, block_of(r))].push_back(Term{r, c, v});
}

void OrderedLoads::discard() {
  for (auto& list : lists_) list.clear();
}

int64_t OrderedLoads::kept_count() const {
  int64_t n = 0;
  for (const auto& list : lists_) n += static_cast<int64_t>(list.size());
  return n;
}

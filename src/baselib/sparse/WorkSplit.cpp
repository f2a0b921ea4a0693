// The work split of a row pass: the balance test of the equal row counts and the cut of the
// rows at equal parts of their total work.
#include "sparse/WorkSplit.h"

#include <algorithm>
#include <atomic>

#include "base/RTException.h"
#include "base/ServiceThreadVector.h"

namespace {

std::atomic<bool> split_on{true};

// Work of rows 1..r: their pairs and r row costs.
struct Prefix {
  const int32_t* starts;
  int64_t cost;
  int64_t operator()(int r) const {
    return static_cast<int64_t>(starts[r + 1]) - starts[1] + cost * r;
  }
};

}  // namespace

bool WorkSplit::enabled() { return split_on.load(std::memory_order_relaxed); }

bool WorkSplit::set_enabled(bool on) { return split_on.exchange(on, std::memory_order_relaxed); }

bool WorkSplit::cut(const int32_t* starts, int n, int chunks, int64_t row_cost) {
  if (chunks < 1 || chunks >= vector_ops::partial_slots) uncle("Bad chunk count in WorkSplit::cut");
  if (n < 0) n = 0;
  chunks_ = chunks;
  by_work_ = false;
  const Prefix work{starts, std::max<int64_t>(row_cost, 0)};
  bound_[0] = 0;
  int64_t heaviest = 0;
  for (int c = 1; c <= chunks; ++c) {
    int first = 0, last = 0;
    ServiceThreadVector::chunk_range(n, chunks, c, first, last);
    bound_[c] = std::max(last, bound_[c - 1]);
    heaviest = std::max(heaviest, work(bound_[c]) - work(bound_[c - 1]));
  }
  if (!enabled() || chunks < 2 || n == 0) return false;
  const int64_t total = work(n);
  if (static_cast<double>(heaviest) * chunks <= (1 + tolerance) * static_cast<double>(total))
    return false;
  // Boundary c: the row whose prefix work lies nearest c/chunks of the total (the first such
  // row on a tie), never before boundary c-1.
  for (int c = 1; c < chunks; ++c) {
    const int64_t target = total * c / chunks;
    int lo = bound_[c - 1], hi = n;  // work(lo) may be below target, work(hi) is not
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (work(mid) >= target)
        hi = mid;
      else
        lo = mid + 1;
    }
    int r = lo;
    if (r > bound_[c - 1] && target - work(r - 1) < work(r) - target) --r;
    bound_[c] = r;
  }
  bound_[chunks] = n;
  by_work_ = true;
  return true;
}

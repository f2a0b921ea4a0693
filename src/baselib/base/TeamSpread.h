// The fill of a grown array spread over a worker team: body(first, last) runs over ranges
// [first, last) of the array's elements in blocks, so that the fresh pages of a large array
// are zeroed, and first touched, by many threads instead of one. Small arrays and a team of
// one are filled on the calling thread in one piece.
#pragma once

#include <algorithm>
#include <cstddef>

#include "base/ServiceThreadVector.h"

class TeamSpread {
public:
  // Elements per block, and the fewest blocks a worker takes.
  static constexpr size_t block = size_t{1} << 14;
  static constexpr int blocks_per_worker = 2;

  explicit TeamSpread(ServiceThreadVector* team) : team_(team) {}

  template <class F>
  void operator()(size_t count, F body) const {
    const size_t blocks = (count + block - 1) / block;
    if (!team_ || team_->count() < 2 || blocks < 2 * blocks_per_worker) {
      if (count > 0) body(size_t{0}, count);
      return;
    }
    struct Work {
      F* body;
      size_t count;
    } work{&body, count};
    ServiceThreadVector::run_shared(
        team_,
        [](void* data, int first, int last, int, ThreadIndex) {
          // A chunk may be empty (first past last) when there are fewer blocks than chunks.
          const Work& w = *static_cast<const Work*>(data);
          const size_t lo = static_cast<size_t>(first - 1) * block;
          const size_t hi = std::min(w.count, static_cast<size_t>(last) * block);
          if (lo < hi) (*w.body)(lo, hi);
        },
        &work, static_cast<int>(blocks), "grow_fill", blocks_per_worker);
  }

private:
  ServiceThreadVector* team_;
};

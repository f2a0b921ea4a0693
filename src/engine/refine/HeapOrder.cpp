// The heap sort of the vectors' index sort, split into its build phase and single extraction
// steps so that a caller can stop early. The comparisons are those of the index sort (key of
// one index below the key of the other), made on the keys carried in the heap.
#include "refine/HeapOrder.h"

#include <algorithm>

#include "base/ServiceThreadVector.h"

namespace {

// The team build splits the heap below this depth: 64 subtrees.
constexpr int split_depth = 6;
constexpr int subtree_count = 1 << split_depth;

struct Build {
  HeapOrder* self = nullptr;
  const double* keys = nullptr;
};

}  // namespace

// The build phase sifts every inner position from n/2 down to 1. A sift moves entries only
// within the subtree of its position and reads only that subtree, so a subtree's heap
// depends on its own entries alone once its inner positions are sifted children first; the
// subtrees below one depth are built side by side and the positions above them after, which
// gives the heap of the descending loop.
void HeapOrder::start(const DVector& keys, ServiceThreadVector* team) {
  n_ = keys.length;
  r_ = n_;
  done_ = n_ <= 0;
  if (done_) return;
  heap_.resize(static_cast<size_t>(n_) + 1);
  Entry* heap = heap_.data();
  if (team && team->count() >= 2 && n_ >= team_size) {
    Build build{this, keys.data};
    ServiceThreadVector::run_shared(team, build_subtrees, &build, subtree_count, "heap_order", subtree_count / 16);
    for (int i = 1; i < subtree_count; ++i) heap[i] = Entry{keys.data[i], i};
    for (int l = subtree_count - 1; l >= 1; --l) sift(heap[l], l);
  } else {
    for (int i = 1; i <= n_; ++i) heap[i] = Entry{keys.data[i], i};
    for (int l = n_ / 2; l >= 1; --l) sift(heap[l], l);
  }
  if (n_ == 1) done_ = true;
}

void HeapOrder::build_subtrees(void* data, int first, int last, int, ThreadIndex) {
  const Build& b = *static_cast<const Build*>(data);
  HeapOrder& h = *b.self;
  Entry* heap = h.heap_.data();
  const int n = h.n_;
  for (int t = first; t <= last; ++t) {
    // Subtree t's entries, depth by depth.
    const int q = subtree_count + t - 1;
    for (int lo = q, width = 1; lo <= n; lo *= 2, width *= 2)
      for (int i = lo, hi = std::min(lo + width - 1, n); i <= hi; ++i) heap[i] = Entry{b.keys[i], i};
    h.build_subtree(q);
  }
}

void HeapOrder::build_subtree(int q) {
  Entry* heap = heap_.data();
  const int inner = n_ / 2;
  // The deepest band of the subtree that holds an inner position.
  int lo = q, width = 1;
  while (2 * lo <= inner) lo *= 2, width *= 2;
  for (; lo >= q; lo /= 2, width /= 2)
    for (int l = std::min(lo + width - 1, inner); l >= lo; --l) sift(heap[l], l);
}

void HeapOrder::sift(Entry t, int i) {
  Entry* heap = heap_.data();
  const int r = r_;
  int j = 2 * i;
  while (j <= r) {
    // The larger child, the right one only when its key is above the left one's. The pick is
    // a coin toss on random keys, so it is made without a branch: a lone last child is
    // compared with itself.
    const int right = j < r ? j + 1 : j;
    j += heap[j].key < heap[right].key ? 1 : 0;
    if (!(t.key < heap[j].key)) break;
    heap[i] = heap[j];
    i = j;
    j *= 2;
  }
  heap[i] = t;
}

void HeapOrder::extract() {
  Entry* heap = heap_.data();
  const Entry t = heap[r_];
  heap[r_] = heap[1];
  if (--r_ <= 1) {
    heap[1] = t;
    done_ = true;
    return;
  }
  sift(t, 1);
}

int HeapOrder::at(int p) {
  while (!done_ && p <= r_) extract();
  return heap_[static_cast<size_t>(p)].index;
}

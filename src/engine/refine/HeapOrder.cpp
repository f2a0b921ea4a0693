// The heap sort of the vectors' index sort, split into its build phase and single extraction
// steps so that a caller can stop early. The comparisons are those of the index sort (key of
// one index below the key of the other), made on the keys carried in the heap.
#include "refine/HeapOrder.h"

void HeapOrder::start(const DVector& keys) {
  n_ = keys.length;
  r_ = n_;
  done_ = n_ <= 0;
  if (done_) return;
  heap_.resize(static_cast<size_t>(n_) + 1);
  Entry* heap = heap_.data();
  for (int i = 1; i <= n_; ++i) heap[i] = Entry{keys.data[i], i};
  // The build phase: sift every inner position from n/2 down to 1.
  for (int l = n_ / 2; l >= 1; --l) sift(heap[l], l);
  if (n_ == 1) done_ = true;
}

void HeapOrder::sift(Entry t, int i) {
  Entry* heap = heap_.data();
  const int r = r_;
  int j = 2 * i;
  while (j <= r) {
    if (j < r && heap[j].key < heap[j + 1].key) ++j;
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

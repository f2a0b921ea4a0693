// The heap sort of the vectors' index sort, split into its build phase and single extraction
// steps so that a caller can stop early.
#include "refine/HeapOrder.h"

void HeapOrder::start(const DVector& keys) {
  n_ = keys.length;
  keys_ = keys.data;
  index_.name = "heap order";
  if (index_.length != n_ || index_.limit() < n_) index_.resize(n_, n_);
  r_ = n_;
  done_ = n_ <= 0;
  if (done_) return;
  int* index = index_.data;
  for (int i = 1; i <= n_; ++i) index[i] = i;
  // The build phase: sift every inner position from n/2 down to 1.
  for (int l = n_ / 2; l >= 1; --l) sift(index, index[l], l);
  if (n_ == 1) done_ = true;
}

void HeapOrder::sift(int* index, int t, int i) const {
  const double* key = keys_;
  int j = 2 * i;
  while (j <= r_) {
    if (j < r_ && key[index[j]] < key[index[j + 1]]) ++j;
    if (!(key[t] < key[index[j]])) break;
    index[i] = index[j];
    i = j;
    j *= 2;
  }
  index[i] = t;
}

void HeapOrder::extract() {
  int* index = index_.data;
  const int t = index[r_];
  index[r_] = index[1];
  if (--r_ <= 1) {
    index[1] = t;
    done_ = true;
    return;
  }
  sift(index, t, 1);
}

int HeapOrder::at(int p) {
  while (!done_ && p <= r_) extract();
  return index_.data[p];
}

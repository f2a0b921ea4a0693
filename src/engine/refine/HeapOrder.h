// The ascending index order of a key vector as the vectors' heap sort makes it (the same
// steps, so equal keys come out in the same order), handed out from the largest end while it
// is being built. The heap is built at once (linear in n); each further position from the top
// costs one extraction (log n). A walk that reads only the largest keys pays for those alone,
// and a read near the bottom finishes the sort.
#pragma once

#include <vector>

#include "vector/DVector.h"

class HeapOrder {
public:
  // Starts the order of keys[1..n] (n = keys.length): fills the index and builds the heap.
  void start(const DVector& keys);
  // The index of the key at ascending position p (1..n), extracting as far as it needs.
  int at(int p);
  // Positions p..n are final.
  int final_from() const { return done_ ? 1 : r_ + 1; }
  int size() const { return n_; }

private:
  // One step of the extraction phase: the largest key of the heap goes to position r.
  void extract();
  // Each heap place holds its key beside its index, so that the comparisons read one array.
  struct Entry {
    double key;
    int index;
  };
  // Sifts t down from position i within 1..r.
  void sift(Entry t, int i);

  std::vector<Entry> heap_;  // places 1..n
  int n_ = 0, r_ = 0;
  bool done_ = true;
};

// The ascending index order of a key vector as the vectors' heap sort makes it (the same
// steps, so equal keys come out in the same order), handed out from the largest end while it
// is being built. The heap is built at once (linear in n); each further position from the top
// costs one extraction (log n). A walk that reads only the largest keys pays for those alone,
// and a read near the bottom finishes the sort. The build may run on a team: the heap is the
// same.
#pragma once

#include <vector>

#include "base/ThreadRecord.h"
#include "vector/DVector.h"

class ServiceThreadVector;

class HeapOrder {
public:
  // Starts the order of keys[1..n] (n = keys.length): fills the index and builds the heap.
  // With a team of two or more workers a large heap is built on it: the same heap.
  void start(const DVector& keys, ServiceThreadVector* team = nullptr);
  // Heaps of at least this many keys are built on a team.
  static constexpr int team_size = 4096;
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
  // The build phase within the subtree of position q: its inner positions deepest first.
  void build_subtree(int q);
  // Subtrees first..last of the team build (a team kernel).
  static void build_subtrees(void* data, int first, int last, int worker, ThreadIndex index);

  std::vector<Entry> heap_;  // places 1..n
  int n_ = 0, r_ = 0;
  bool done_ = true;
};

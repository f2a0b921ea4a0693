// Index sorts: a permutation that lists n items in the order of a caller's comparison,
// without moving the items; and the sign function of the same unit.
#pragma once

class LVector;

// The caller's ordering of items 1..n.
class IndexOrder {
public:
  virtual ~IndexOrder() = default;
  // True when item a must come before item b.
  virtual bool before(int a, int b) const = 0;
};

// Each sort resizes perm to n (capacity n) when its length or capacity differs, sets it to
// 1..n and permutes it so that perm[1..n] lists the items in ascending order of `before`.
// A negative n is taken as 0.

// Exchange sort: n^2/2 comparisons; not stable.
void index_exchange_sort(const IndexOrder& order, LVector& perm, int n);
// Insertion sort: items that compare equal keep their input order.
void index_insertion_sort(const IndexOrder& order, LVector& perm, int n);
// Heap sort: n log n comparisons; not stable.
void index_heap_sort(const IndexOrder& order, LVector& perm, int n);

// -1.0 for x < 0, else 1.0 (also for -0.0 and NaN).
double sign_of(double x);

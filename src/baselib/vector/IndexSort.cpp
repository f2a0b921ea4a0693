// Index sorts over an LVector permutation: exchange, insertion and heap sort.
#include "vector/IndexSort.h"

#include <utility>

#include "vector/LVector.h"
#include "base/TraceGuard.h"

namespace {

// Makes perm the identity 1..n; returns the item count to sort.
int start_permutation(LVector& perm, int n) {
  if (n < 0) n = 0;
  if (perm.length != n || perm.limit() != n) perm.resize(n, n);
  for (int i = 1; i <= n; ++i) perm[i] = i;
  return n;
}

// Moves perm[k] down the heap perm[1..n] until neither child comes after it.
void sift_down(const IndexOrder& order, LVector& perm, int k, int n) {
  const int item = perm[k];
  while (2 * k <= n) {
    int child = 2 * k;
    if (child < n && order.before(perm[child], perm[child + 1])) ++child;
    if (!order.before(item, perm[child])) break;
    perm[k] = perm[child];
    k = child;
  }
  perm[k] = item;
}

}  // namespace

void index_exchange_sort(const IndexOrder& order, LVector& perm, int n) {
  TRACE_ROUTINE("index_exchange_sort");
  n = start_permutation(perm, n);
  for (int i = 2; i <= n; ++i)
    for (int j = i; j <= n; ++j)
      if (order.before(perm[j], perm[i - 1])) std::swap(perm[j], perm[i - 1]);
}

void index_insertion_sort(const IndexOrder& order, LVector& perm, int n) {
  TRACE_ROUTINE("index_insertion_sort");
  n = start_permutation(perm, n);
  for (int i = 2; i <= n; ++i) {
    // Item i still sits at position i; strictly earlier entries stay ahead of it.
    int j = i - 1;
    while (j >= 1 && order.before(i, perm[j])) {
      perm[j + 1] = perm[j];
      --j;
    }
    perm[j + 1] = i;
  }
}

void index_heap_sort(const IndexOrder& order, LVector& perm, int n) {
  TRACE_ROUTINE("index_heap_sort");
  n = start_permutation(perm, n);
  for (int k = n / 2; k >= 1; --k) sift_down(order, perm, k, n);
  for (int last = n; last > 1; --last) {
    std::swap(perm[1], perm[last]);
    sift_down(order, perm, 1, last - 1);
  }
}

double sign_of(double x) { return x < 0 ? -1.0 : 1.0; }

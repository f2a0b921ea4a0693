// List, set, search and sort operations shared by the vector families of ordered scalars
// (doubles, floats, integers of every width): one template over the family traits.
#pragma once

#include <cmath>
#include <type_traits>

#include "vector/ListVector.h"

// Operations on values compare with the element type's own == and <, so for floating-point
// families a NaN equals nothing and 0 equals -0. Positions are 1-based; a search that finds
// nothing returns 0. Index vectors (sort_index) are LVectors (L64Vectors for the 64-bit
// family); they are a template parameter because LVector is itself built on this template.
//
// Scalar arguments come as the family's Value type and are converted to an element once, on
// entry (Traits::to_element): a 16-bit family takes an int and keeps its low 16 bits, so
// every comparison and store is made on what the vector can hold.
template <class Traits>
class ScalarVector : public ListVector<Traits, typename Traits::Value> {
public:
  using Base = ListVector<Traits, typename Traits::Value>;
  using Element = typename Base::Element;
  using Value = typename Traits::Value;
  using Base::Base;
  using Base::data;
  using Base::length;
  using Base::name;
  using Base::insert;
  using Base::push;
  using Base::remove_at;

  // Index of the first element equal to x; else x is pushed and its new index returned.
  int push_unique(Value v) {
    const Element x = Traits::to_element(v);
    int i = find(x);
    return i > 0 ? i : push(x);
  }
  // push_unique unless x equals 0, which returns 0 and changes nothing.
  int push_unique_nonzero(Value v) {
    const Element x = Traits::to_element(v);
    return x == Element{} ? 0 : push_unique(x);
  }
  void push_unique_nonzero(Value a, Value b) {
    push_unique_nonzero(a);
    push_unique_nonzero(b);
  }
  void push_unique_nonzero(Value a, Value b, Value c) {
    push_unique_nonzero(a, b);
    push_unique_nonzero(c);
  }
  // push_unique of every nonzero element of v, in order.
  void push_unique_nonzero(const ScalarVector& v) {
    const int n = v.length;
    for (int i = 1; i <= n; ++i)
      if (!(v.data[i] == Element{})) push_unique(v.data[i]);
  }

  // For an ascending vector: x goes before the first greater element; an equal one stops it.
  void insert_sorted(Value v) {
    const Element x = Traits::to_element(v);
    for (int i = 1; i <= length; ++i) {
      if (data[i] == x) return;
      if (x < data[i]) {
        insert(i, x);
        return;
      }
    }
    push(x);
  }
  void merge_sorted(const ScalarVector& v) {
    const int n = v.length;
    for (int i = 1; i <= n; ++i) insert_sorted(v.data[i]);
  }

  // ---- Removal.

  // The first element equal to x is overwritten by the last (order not kept).
  void remove(Value x) {
    int i = find(x);
    if (i == 0) return;
    data[i] = data[length];
    --length;
  }
  // The first element equal to x is removed, the later ones move down (order kept).
  void remove_ordered(Value x) { remove_at(find(x)); }
  // Only for 1 <= position <= length: elements position..length become 1..length-position+1.
  void remove_before(int position) {
    if (position < 1 || position > length) return;
    std::copy(data + position, data + length + 1, data + 1);
    length = length - position + 1;
  }
  // Removes every element equal to 0; the others keep their order.
  void compact() {
    int k = 0;
    for (int i = 1; i <= length; ++i)
      if (!(data[i] == Element{})) data[++k] = data[i];
    length = k;
  }
  // This vector becomes the nonzero elements of a that occur in b, each once, in a's order.
  // Empty when this vector is a or b. Returns the new length.
  int intersect(const ScalarVector& a, const ScalarVector& b) {
    length = 0;
    for (int i = 1; i <= a.length; ++i) {
      Element x = a.data[i];
      if (!(x == Element{}) && b.find(x) > 0) push_unique(x);
    }
    return length;
  }

  // ---- Searches.

  int find(Value x) const { return find_from(x, 1); }
  // First element equal to x at or after max(start, 1).
  int find_from(Value v, int start) const {
    const Element x = Traits::to_element(v);
    for (int i = std::max(start, 1); i <= length; ++i)
      if (data[i] == x) return i;
    return 0;
  }
  // Lowers min and raises max by every element; both are in-out and not reset.
  void minmax(Element& min, Element& max) const {
    for (int i = 1; i <= length; ++i) {
      if (data[i] < min) min = data[i];
      if (data[i] > max) max = data[i];
    }
  }

  // Bisection of an ascending vector of at least two elements (lo 0 means 1, hi 0 means
  // length): i with element[i] <= x < element[i+1] inside, clamped to 1..length-1 outside;
  // an x equal to an interior element returns its index. An empty vector gives 0.
  int bracket(Value v, int lo, int hi) const {
    const Element x = Traits::to_element(v);
    if (length < 1) return 0;
    if (lo == 0) lo = 1;
    if (hi == 0) hi = length;
    if (data[lo] >= x) return std::max(lo - 1, 1);
    if (data[hi] <= x) return std::min(hi, length - 1);
    while (hi - lo > 1) {
      int mid = (lo + hi) / 2;
      if (x < data[mid])
        hi = mid;
      else
        lo = mid;
    }
    return lo;
  }
  // bracket starting from the caller's remembered interval, which is written back; a null
  // hint means bracket(x, 0, 0). A hint outside 1..length-1 starts afresh.
  int locate(Value v, int* hint) const {
    const Element x = Traits::to_element(v);
    if (!hint) return bracket(x, 0, 0);
    int h = *hint;
    if (h < 1 || h >= length)
      h = bracket(x, 0, 0);
    else if (data[h] > x)
      h = bracket(x, 1, h);
    else if (x > data[h + 1])
      h = bracket(x, h, 0);
    *hint = h;
    return h;
  }

  // first, first+step, ... (n-1 values by repeated addition), then last itself, where
  // n = (last-first)/step + 1.99999 truncated. A zero step raises.
  int fill_range(Value first_value, Value step_value, Value last_value) {
    const Element first = Traits::to_element(first_value);
    const Element step = Traits::to_element(step_value);
    const Element last = Traits::to_element(last_value);
    if (step == Element{}) {
      char text[ThreadRecord::scratch_size];
      snprintf(text, sizeof text, "Zero step in %s::fill_range", Traits::family);
      trap(text);
    }
    double count =
        (static_cast<double>(last) - static_cast<double>(first)) / static_cast<double>(step) +
        1.99999;
    // Counts beyond the largest limit are refused by the resize below.
    int n = !(count >= 1)
                ? 0
                : static_cast<int>(std::min(count, static_cast<double>(Traits::max_limit) + 1));
    if (length != 0 || this->limit() < n) this->resize(0, n);
    Element v = first;
    for (int i = 1; i < n; ++i) {
      push(v);
      v = plus(v, step);
    }
    return push(last);
  }

  // ---- Sorts.

  // Ascending exchange sort: for i < j, elements i and j swap when element[i] > element[j].
  void sort() {
    for (int i = 1; i < length; ++i)
      for (int j = i + 1; j <= length; ++j)
        if (data[j] < data[i]) std::swap(data[i], data[j]);
  }
  // The same sort; every swap is applied to the companion at the same two indices.
  void sort_with(ScalarVector& companion) {
    check_companion(companion);
    for (int i = 1; i < length; ++i)
      for (int j = i + 1; j <= length; ++j)
        if (data[j] < data[i]) {
          std::swap(data[i], data[j]);
          std::swap(companion.data[i], companion.data[j]);
        }
  }

  // Fills index (an LVector) with the permutation listing the elements in ascending order.
  template <class Index>
  void sort_index(Index& index) const {
    sort_index_by(index, [this](auto a, auto b) { return data[a] < data[b]; });
  }
  // The same, equal elements ordered by tie1.
  template <class Index>
  void sort_index(Index& index, const ScalarVector& tie1) const {
    check_companion(tie1);
    sort_index_by(index, [this, &tie1](auto a, auto b) {
      if (data[a] < data[b]) return true;
      if (data[b] < data[a]) return false;
      return tie1.data[a] < tie1.data[b];
    });
  }
  // The same, equal (element, tie1) pairs ordered by tie2.
  template <class Index>
  void sort_index(Index& index, const ScalarVector& tie1, const ScalarVector& tie2) const {
    check_companion(tie1);
    check_companion(tie2);
    sort_index_by(index, [this, &tie1, &tie2](auto a, auto b) {
      if (data[a] < data[b]) return true;
      if (data[b] < data[a]) return false;
      if (tie1.data[a] < tie1.data[b]) return true;
      if (tie1.data[b] < tie1.data[a]) return false;
      return tie2.data[a] < tie2.data[b];
    });
  }

  // In-place heap sort of index[1..n] (32- or 64-bit entries) by less(a, b) on the entries.
  // The exact steps fix the order of equal keys (two give 2, 1; three give 2, 3, 1), which
  // callers rely on.
  template <class Entry, class Less>
  static void heap_sort_index(Entry* index, int n, Less less) {
    int l = n / 2 + 1;
    int r = n;
    for (;;) {
      Entry t;
      if (l > 1) {
        t = index[--l];
      } else {
        t = index[r];
        index[r] = index[1];
        if (--r <= 1) {
          index[1] = t;
          return;
        }
      }
      int i = l;
      int j = 2 * l;
      while (j <= r) {
        if (j < r && less(index[j], index[j + 1])) ++j;
        if (!less(t, index[j])) break;
        index[i] = index[j];
        i = j;
        j *= 2;
      }
      index[i] = t;
    }
  }

protected:
  // a + b in the element type; integers wrap around in two's complement instead of
  // overflowing (which C++ leaves undefined).
  static Element plus(Element a, Element b) {
    if constexpr (std::is_integral_v<Element>) {
      using Unsigned = std::make_unsigned_t<Element>;
      using Modular = std::common_type_t<Unsigned, unsigned>;
      const Modular sum = Modular(Unsigned(a)) + Modular(Unsigned(b));
      return static_cast<Element>(static_cast<Unsigned>(sum));
    } else {
      return static_cast<Element>(a + b);
    }
  }

  // A companion or tie vector must reach as far as this vector's elements.
  void check_companion(const ScalarVector& other) const {
    if (other.limit() < length) index_error(length, other.limit(), Traits::family, other.name);
  }

private:
  template <class Index, class Less>
  void sort_index_by(Index& index, Less less) const {
    const int n = length;
    if (index.length != n || index.limit() < n) index.resize(n, n);
    if (n <= 0) return;
    for (int i = 1; i <= n; ++i) index.data[i] = i;
    heap_sort_index(index.data, n, less);
  }
};

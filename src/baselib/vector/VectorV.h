// The contract of the vectors of vector addresses (DVectorV, LVectorV): a 1-based vector of
// addresses of separately allocated vectors, so that the vectors keep their address when it
// grows, with the list vocabulary applied to the addresses.
#pragma once

#include <cstdint>
#include <functional>

#include "vector/NestedPrints.h"
#include "vector/ScalarVector.h"

// An element: the address of a vector, or null for an empty slot. It converts to and from a
// plain pointer; comparisons order addresses as unsigned numbers (std::less), so sorted
// lists and bisection by address are well defined.
template <class V>
struct VectorAddress {
  V* p = nullptr;

  VectorAddress() = default;
  VectorAddress(V* p) : p(p) {}  // implicit: slots take plain pointers
  operator V*() const { return p; }
  V* operator->() const { return p; }
  V& operator*() const { return *p; }

  friend bool operator==(VectorAddress a, VectorAddress b) { return a.p == b.p; }
  friend bool operator==(VectorAddress a, V* b) { return a.p == b; }
  friend bool operator<(VectorAddress a, VectorAddress b) { return std::less<V*>{}(a.p, b.p); }
  friend bool operator>(VectorAddress a, VectorAddress b) { return b < a; }
  friend bool operator<=(VectorAddress a, VectorAddress b) { return !(b < a); }
  friend bool operator>=(VectorAddress a, VectorAddress b) { return !(a < b); }
};

// Traits base of a vector of V addresses: elements are VectorAddress<V>, scalars plain V*.
template <class V>
struct VectorVTraitsBase : VectorTraitsBase<VectorAddress<V>> {
  using Value = V*;
  static VectorAddress<V> to_element(V* p) { return VectorAddress<V>(p); }
  static void print_value(FILE* file, const VectorAddress<V>& x, int) {
    fprintf(file, " %p", static_cast<void*>(x.p));
  }
};

// The address array is counted like any vector storage; the vectors pointed at are
// allocated one by one (by extend, or by the pools), are not counted by this vector and
// count their own storage. release frees the address array only; release_all (true) also
// releases and deletes the vectors, which is how an owner disposes of them.
template <class V, class Traits>
class VectorV : public ScalarVector<Traits>, public NestedPrints<VectorV<V, Traits>> {
public:
  using Scalar = ScalarVector<Traits>;
  using Prints = NestedPrints<VectorV<V, Traits>>;
  using Prints::print;
  using Scalar::data;
  using Scalar::length;
  using Scalar::push_unique_nonzero;
  using Scalar::resize;
  using Scalar::Scalar;

  // With release_vectors, every slot 1..limit that holds a vector: the vector is released
  // and deleted and the slot nulled; then the address array is released.
  void release_all(bool release_vectors) {
    if (release_vectors)
      for (int i = 1; i <= this->limit(); ++i)
        if (V* v = data[i]) {
          v->release();
          delete v;
          data[i] = nullptr;
        }
    this->release();
  }
  // Grows to limit*5/4 + max(8, n) and gives every new slot a new empty vector.
  void extend(int n) {
    const int old_limit = this->limit();
    const int64_t wanted = static_cast<int64_t>(old_limit) * 5 / 4 + std::max(8, n);
    const int32_t new_limit =
        static_cast<int32_t>(std::min<int64_t>(wanted, Traits::max_limit + int64_t{1}));
    resize(length, new_limit);
    for (int i = old_limit + 1; i <= this->limit(); ++i)
      if (!data[i]) data[i] = new V();
  }
  // The vectors in slots 1..length each become a copy of v (a null slot gets a vector).
  void fill(const V& v) {
    for (int i = 1; i <= length; ++i) slot(i).copy(v);
  }
  // values: a plain 0-based array of n vector addresses. Resized to length n when it
  // differs; the vector in slot i becomes a copy of values[i-1] (a null slot gets a vector).
  void load(V* const* values, int n) {
    if (length != n) resize(n, -1);
    for (int i = 1; i <= n; ++i) slot(i).copy(*values[i - 1]);
  }

  // A null pointer returns 0 and is not stored; else as ScalarVector::push_unique.
  int push_unique(V* p) { return push_unique_nonzero(p); }
  void push_unique(V* p, V* q) {
    push_unique(p);
    push_unique(q);
  }
  void push_unique(V* p, V* q, V* r) {
    push_unique(p, q);
    push_unique(r);
  }
  void push_unique(const VectorV& v) {
    for (int i = 1; i <= v.length; ++i) push_unique(v.data[i].p);
  }

  // The nested print forms (NestedPrints) run over the vectors pointed at; null slots are
  // skipped (the compact form shows them as empty).
  auto element_at() const {
    return [this](int i) -> const V* { return data[i].p; };
  }

protected:  // The vector in slot i, made when the slot is null.
  V& slot(int i) {
    if (!data[i]) data[i] = new V();
    return *data[i];
  }
};

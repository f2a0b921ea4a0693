// The contract of the nested vector families (vectors of vectors): one array of element
// headers stored by value, grown by moving the headers, released with the elements, and the
// nested print forms that add one "%s[%d]" to the title per level.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <type_traits>

#include "vector/NestedPrints.h"
#include "base/ThreadTable.h"
#include "vector/VectorHeader.h"

// How to add a nested family
// --------------------------
// A traits record with NESTED_FAMILY_TEXTS(Name) and a class derived from
// NestedVector<Element, Traits>, where Element is a one-dimensional family (a VectorHeader,
// PairVector or BitVector family) or another nested family. The element needs a default
// constructor that makes it empty, the fields length, name and owner, limit(),
// holds_storage() and swap_header(). Operations are instantiated only when used, so a family
// has exactly the element operations its element type offers (nested arithmetic forwards to
// the element's operation of the same name, with any trailing arguments, such as a worker
// team, passed on).

// The family name, the thread-check labels and the header print of a nested family. The
// label of Create reads "Release", as in every nested family.
#define NESTED_FAMILY_TEXTS(Family)                                \
  static constexpr const char* family = #Family;                   \
  static constexpr const char* create_label = #Family "::Release"; \
  static constexpr const char* resize_label = #Family "::Resize";  \
  static constexpr const char* header_format = "%s " #Family "(%d,%d,%p)%s";

// The nested header: elements (limit+1 element headers, element 0 included), length, limit
// (a plain number: nested vectors are never views), name, owner. Element headers stay in
// place until a growing Resize or Release, which is how long a reference to one is valid.
// The array counts (limit+1) * sizeof(Element) bytes against the calling thread; the
// elements count their own storage.
template <class Element, class Traits>
class NestedVector : public NestedPrints<NestedVector<Element, Traits>> {
public:
  using element_type = Element;
  using traits_type = Traits;
  static constexpr int nested_level = nested_vector::level_of<Element>() + 1;

  Element* elements = nullptr;
  int32_t length = 0;
  int32_t lim = 0;
  const char* name = nullptr;
  ThreadIndex owner = -1;

  NestedVector() { Create(0, 0); }
  // Takes other's array and fields, leaving it empty.
  NestedVector(NestedVector&& other) noexcept { swap_header(other); }
  NestedVector(const NestedVector&) = delete;
  NestedVector& operator=(const NestedVector&) = delete;
  // Frees every element's storage and the array (Release(true) that never raises: an element
  // that is a view is left alone, and an element's written-over spare entry is only logged).
  ~NestedVector() {
    if (lim > 0) {
      ThreadRecord* record = find_thread_record(owner);
      delete[] elements;
      record->bytes_in_use -= bytes_of(lim);
    }
  }

  int32_t limit() const { return lim; }
  bool holds_storage() const { return lim > 0; }
  Element& operator[](int i) { return elements[i]; }
  const Element& operator[](int i) const { return elements[i]; }
  Element* begin() { return elements ? elements + 1 : nullptr; }
  Element* end() { return elements ? elements + 1 + length : nullptr; }
  const Element* begin() const { return elements ? elements + 1 : nullptr; }
  const Element* end() const { return elements ? elements + 1 + length : nullptr; }

  // ---- Storage.

  // limit = max(length, limit); when positive, limit+1 empty element headers bound to the
  // calling thread and counted; otherwise no array. The name becomes null. Raises on a
  // vector that already holds an array (it would be lost uncounted).
  void Create(int length, int limit) {
    if (lim > 0)
      vector_header::refuse_held_storage(Traits::create_label, this->length, lim, elements);
    limit = std::max(length, limit);
    if (limit > 0) {
      vector_header::make_limit_word(limit, 0, vector_header::largest_limit, Traits::create_label);
      elements = new Element[static_cast<size_t>(limit) + 1]();
      owner = vector_header::tally_storage(-1, Traits::create_label, bytes_of(limit));
    } else {
      elements = nullptr;
      limit = 0;
    }
    lim = limit;
    this->length = length;
    name = nullptr;
  }

  // Without an array: Create. Within the limit only the length changes; beyond it the
  // element headers move into a new array of limit+1 (their storage follows them) and the
  // old array is freed.
  void Resize(int length, int limit) {
    limit = std::max(length, limit);
    if (lim == 0) {
      Create(length, limit);
      return;
    }
    if (lim < limit) {
      vector_header::make_limit_word(limit, 0, vector_header::largest_limit, Traits::resize_label);
      Element* grown = new Element[static_cast<size_t>(limit) + 1]();
      for (int i = 0; i <= lim; ++i) grown[i].swap_header(elements[i]);
      delete[] elements;
      owner = vector_header::tally_storage(owner, Traits::resize_label,
                                           bytes_of(limit) - bytes_of(lim));
      elements = grown;
      lim = limit;
    }
    this->length = length;
  }

  // Frees the element storage and the array: with release_elements the elements holding
  // storage are released first in ascending order (an element view raises there), then the
  // array's destruction releases whatever remains. Length and limit 0; name and owner kept.
  void Release(bool release_elements) {
    if (lim > 0) {
      ThreadRecord* record = find_thread_record(owner);
      if (release_elements)
        for (int i = 1; i <= lim; ++i)
          if (elements[i].holds_storage()) release_element(elements[i]);
      delete[] elements;
      record->bytes_in_use -= bytes_of(lim);
    }
    elements = nullptr;
    length = 0;
    lim = 0;
  }

  void set_owner(ThreadIndex index) { owner = index; }

  // Exchanges every field with other (how a deeper nested vector moves this header).
  void swap_header(NestedVector& other) noexcept {
    std::swap(elements, other.elements);
    std::swap(length, other.length);
    std::swap(lim, other.lim);
    std::swap(name, other.name);
    std::swap(owner, other.owner);
  }

  // ---- Shape.

  // The shape of v with zeroed contents: Create(v.length, v.limit), then every element
  // 1..limit created with the length and limit of v's element (an array held before is
  // released first).
  void create_like(const NestedVector& v) {
    if (&v == this) return;
    Release(true);
    Create(v.length, v.lim);
    for (int i = 1; i <= lim; ++i) {
      if constexpr (nested_vector::is_nested<Element>)
        elements[i].create_like(v.elements[i]);
      else
        elements[i].create(v.elements[i].length, v.elements[i].limit());
    }
  }

  // Resize(v.length, v.limit); elements 1..length take this vector's name and grow to the
  // length and limit of v's elements where they differ (contents kept).
  void resize_like(const NestedVector& v) {
    if (&v == this) return;
    Resize(v.length, v.lim);
    for (int i = 1; i <= length; ++i) {
      Element& e = elements[i];
      const Element& w = v.elements[i];
      if constexpr (nested_vector::is_nested<Element>) {
        e.resize_like(w);
      } else {
        if (e.length != w.length || e.limit() < w.limit()) e.resize(w.length, w.limit());
      }
      e.name = name;
    }
  }

  // Resize(n, 0); elements 1..n take this vector's name and get length m: one-dimensional
  // elements are resized to (m, -1) when their length differs; nested elements are unbound
  // (owner -1) and Resized to (m, 0).
  void resize_all(int n, int m) {
    Resize(n, 0);
    for (int i = 1; i <= n; ++i) {
      Element& e = elements[i];
      if constexpr (nested_vector::is_nested<Element>) {
        e.owner = -1;
        e.Resize(m, 0);
      } else {
        if (e.length != m) e.resize(m, -1);
      }
      e.name = name;
    }
  }

  // Length + 1, growing to limit*5/4+8 when that passes the limit; returns the new length.
  // The new last element is not cleared: it is empty unless it held data before.
  int grow() {
    const int n = length + 1;
    if (n > lim) Resize(n, grown_limit());
    length = n;
    return n;
  }
  // Appends a copy of v (which may be one of this vector's own elements); returns the new
  // length.
  int push(const Element& v) {
    const int source = index_of(&v);
    const int n = length + 1;
    if (length >= lim) Resize(n, grown_limit());
    length = n;
    elements[n].copy(source >= 0 ? elements[source] : v);
    return n;
  }

  // ---- Values (element operations on elements 1..length).

  // Elements 1..v.length become copies of v's (trailing arguments such as a worker team are
  // passed to the element copy); grows to v's length and limit when the limit is smaller.
  template <class... Extra>
  void copy(const NestedVector& v, Extra... extra) {
    if (&v == this) return;
    if (lim < v.length) Resize(v.length, v.lim);
    for (int i = 1; i <= v.length; ++i) elements[i].copy(v.elements[i], extra...);
    length = v.length;
  }
  template <class X>
  void fill(X x) {
    for (int i = 1; i <= length; ++i) elements[i].fill(x);
  }
  // Lengths of the elements 1..limit set to 0, storage kept; one level deep. This vector's
  // own length is unchanged.
  void clear() {
    for (int i = 1; i <= lim; ++i) elements[i].length = 0;
  }

  template <class... Extra>
  void negate(Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].negate(extra...);
  }
  template <class... Extra>
  void add(const NestedVector& v, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].add(v.elements[i], extra...);
  }
  template <class... Extra>
  void sub(const NestedVector& v, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].sub(v.elements[i], extra...);
  }
  template <class... Extra>
  void mul(const NestedVector& v, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].mul(v.elements[i], extra...);
  }
  template <class... Extra>
  void div(const NestedVector& v, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].div(v.elements[i], extra...);
  }
  template <class C, class... Extra>
  void addc(C c, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].addc(c, extra...);
  }
  template <class C, class... Extra>
  void subc(C c, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].subc(c, extra...);
  }
  template <class C, class... Extra>
  void mulc(C c, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].mulc(c, extra...);
  }
  template <class C, class... Extra>
  void divc(C c, Extra... extra) {
    for (int i = 1; i <= length; ++i) elements[i].divc(c, extra...);
  }

  // this = a op b element by element over a.length (b of the same shape); grows to
  // (a.length, min(a.limit, b.limit)) when the limit is too small.
  template <class... Extra>
  void sum(const NestedVector& a, const NestedVector& b, Extra... extra) {
    shape_for(a, b);
    for (int i = 1; i <= length; ++i) elements[i].sum(a.elements[i], b.elements[i], extra...);
  }
  template <class... Extra>
  void diff(const NestedVector& a, const NestedVector& b, Extra... extra) {
    shape_for(a, b);
    for (int i = 1; i <= length; ++i) elements[i].diff(a.elements[i], b.elements[i], extra...);
  }
  template <class... Extra>
  void prod(const NestedVector& a, const NestedVector& b, Extra... extra) {
    shape_for(a, b);
    for (int i = 1; i <= length; ++i) elements[i].prod(a.elements[i], b.elements[i], extra...);
  }
  template <class... Extra>
  void quot(const NestedVector& a, const NestedVector& b, Extra... extra) {
    shape_for(a, b);
    for (int i = 1; i <= length; ++i) elements[i].quot(a.elements[i], b.elements[i], extra...);
  }

  // Element i = b_i + x*a_i. Note the order: the flat DVector::twosum (a, b, x) is a + x*b;
  // the nested form is (b + x*a) at every level. Resizes to (a.length, min(a.limit, b.limit));
  // each element is sized, and its lengths checked, by the element operation.
  template <class X>
  void twosum(const NestedVector& a, const NestedVector& b, X x) {
    Resize(a.length, std::min(a.lim, b.lim));
    for (int i = 1; i <= length; ++i) {
      if constexpr (nested_vector::is_nested<Element>)
        elements[i].twosum(a.elements[i], b.elements[i], x);
      else
        elements[i].twosum(b.elements[i], a.elements[i], x);
    }
  }
  // Element i = x*a_i + y*b_i.
  template <class X>
  void twosum(const NestedVector& a, const NestedVector& b, X x, X y) {
    Resize(a.length, std::min(a.lim, b.lim));
    for (int i = 1; i <= length; ++i) elements[i].twosum(a.elements[i], b.elements[i], x, y);
  }

  // ---- Prints (the six nested forms come from NestedPrints).

  // "%s <Family>(%d,%d,%p)%s" with prefix, length, limit, elements address and suffix.
  void print_header(FILE* file, const char* prefix, const char* suffix) const {
    fprintf(file, Traits::header_format, vector_header::text_or_empty(prefix), length, lim,
            static_cast<const void*>(elements), vector_header::text_or_empty(suffix));
  }
  // Element i's address, for the shared prints.
  auto element_at() const {
    return [this](int i) -> const Element* { return &elements[i]; };
  }

private:
  static int64_t bytes_of(int32_t limit) {
    return (static_cast<int64_t>(limit) + 1) * static_cast<int64_t>(sizeof(Element));
  }
  int32_t grown_limit() const {
    return vector_header::grown_limit(lim, vector_header::largest_limit, Traits::resize_label);
  }
  // Index of an element of this array, -1 for anything else.
  int index_of(const Element* e) const {
    const std::less<const Element*> before;
    if (!elements || before(e, elements) || before(elements + lim, e)) return -1;
    return static_cast<int>(e - elements);
  }
  static void release_element(Element& e) {
    if constexpr (nested_vector::is_nested<Element>)
      e.Release(true);
    else
      e.release();
  }
  void shape_for(const NestedVector& a, const NestedVector& b) {
    if (lim < std::max(a.length, b.length)) Resize(a.length, std::min(a.lim, b.lim));
    length = a.length;
  }
};

// List operations shared by the vector families of plain records (points and boxes of
// doubles, floats and integers): filling, pushing, taking out, insertion and removal, and
// the index sort by one coordinate. One template over the family traits.
#pragma once

#include <algorithm>
#include <cstdio>

#include "BString.h"
#include "LVector.h"
#include "ScalarVector.h"
#include "VectorHeader.h"

// Positions are 1-based. Records are compared only through the coordinates a family names;
// they have no order of their own, so these families neither sort by value nor search.
template <class Traits>
class RecordVector : public VectorHeader<Traits> {
public:
  using Base = VectorHeader<Traits>;
  using Element = typename Base::Element;
  using Base::Base;
  using Base::data;
  using Base::length;
  using Base::name;
  using Base::push;

  // Elements 1..length become x.
  void fill(const Element& x) {
    for (int i = 1; i <= length; ++i) data[i] = x;
  }
  // Pushes in argument order; returns the new length.
  int push(const Element& a, const Element& b) {
    push(a);
    return push(b);
  }
  int push(const Element& a, const Element& b, const Element& c) {
    push(a, b);
    return push(c);
  }
  int push(const Element& a, const Element& b, const Element& c, const Element& d) {
    push(a, b, c);
    return push(d);
  }
  int push(const Element& a, const Element& b, const Element& c, const Element& d,
           const Element& e) {
    push(a, b, c, d);
    return push(e);
  }
  // Pushes v's elements 1..v.length in order; v is another vector.
  void append(const RecordVector& v) {
    const int n = v.length;
    for (int i = 1; i <= n; ++i) push(v.data[i]);
  }

  // The last element, removed; the all-zero record and no change when empty.
  Element pop() {
    if (length <= 0) return Element{};
    return data[length--];
  }
  // The first element, the others moved down one place; the all-zero record when empty.
  Element pop_front() {
    if (length <= 0) return Element{};
    Element x = data[1];
    std::copy(data + 2, data + length + 1, data + 1);
    --length;
    return x;
  }

  // Inserts x before element position (pushes when position > length). A position below 1
  // raises the index error.
  void insert(int position, const Element& x) {
    if (position < 1) index_error(position, length, Traits::family, name);
    if (position > length) {
      push(x);
      return;
    }
    push(data[length]);
    std::copy_backward(data + position, data + length - 1, data + length);
    data[position] = x;
  }
  // Only for 1 <= position <= length: later elements move down one place.
  void remove_at(int position) {
    if (position < 1 || position > length) return;
    std::copy(data + position + 1, data + length + 1, data + position);
    --length;
  }

protected:
  // Fills idx (an LVector, resized to this length when its length differs or its limit is
  // short) with the element indices in ascending order of key(element), by the heap sort of
  // the scalar families; the order of equal keys is the one that sort produces.
  template <class Key>
  void sort_index_by(LVector& idx, Key key) const {
    const int n = length;
    if (idx.length != n || idx.limit() < n) idx.resize(n, n);
    if (n <= 0) return;
    for (int i = 1; i <= n; ++i) idx.data[i] = i;
    const Element* e = data;
    ScalarVector<LVectorTraits>::heap_sort_index(
        idx.data, n, [e, &key](int32_t a, int32_t b) { return key(e[a]) < key(e[b]); });
  }
  // The sort axis must be one of the family's coordinates 1..dimensions.
  void check_axis(int axis, int dimensions, const char* where) const {
    if (axis < 1 || axis > dimensions) index_error(axis, dimensions, where, name);
  }
};

namespace record_print {

// Title line of the record-vector prints: "\n        %s\n".
inline void title(FILE* file, const char* title) {
  fprintf(file, "\n        %s\n", vector_header::text_or_empty(title));
}
// Opening of row i: "%5u (".
inline void row(FILE* file, int i) { fprintf(file, "%5u (", static_cast<unsigned>(i)); }
// One number by format_significant with the given digits (no trim, narrow exponent), then
// the text after it.
inline void number(FILE* file, BString& s, double x, int digits, const char* after) {
  format_significant(s, digits, false, false, x);
  fprintf(file, "%s%s", s.c_str(), after);
}

}  // namespace record_print

// List operations shared by every vector family built on VectorHeader, scalars and records
// alike: filling, pushing several values, taking out, insertion and removal at a position.
#pragma once

#include <algorithm>
#include <type_traits>

#include "vector/VectorHeader.h"

// Arg is the type the family takes its values as. Record families take const Element&, and
// values go in unchanged; scalar families take their Value type by value, and each value is
// converted to an element once, on entry (Traits::to_element). Positions are 1-based.
template <class Traits, class Arg>
class ListVector : public VectorHeader<Traits> {
public:
  using Base = VectorHeader<Traits>;
  using Element = typename Base::Element;
  using Base::Base;
  using Base::data;
  using Base::length;
  using Base::name;

  // Elements 1..length become x.
  void fill(Arg v) {
    const Element x = to_element(v);
    for (int i = 1; i <= length; ++i) data[i] = x;
  }
  // Appends x, growing a full vector by the family's rule; returns x's index.
  int push(Arg x) { return Base::push(to_element(x)); }
  // Pushes in argument order; returns the new length.
  int push(Arg a, Arg b) {
    push(a);
    return push(b);
  }
  int push(Arg a, Arg b, Arg c) {
    push(a, b);
    return push(c);
  }
  int push(Arg a, Arg b, Arg c, Arg d) {
    push(a, b, c);
    return push(d);
  }
  int push(Arg a, Arg b, Arg c, Arg d, Arg e) {
    push(a, b, c, d);
    return push(e);
  }
  // Pushes v's elements 1..v.length in order.
  void append(const ListVector& v) {
    const int n = v.length;
    for (int i = 1; i <= n; ++i) push(v.data[i]);
  }

  // The last element, removed; the zero element (0, or the all-zero record) and no change
  // when empty.
  Element pop() {
    if (length <= 0) return Element{};
    return data[length--];
  }
  // The first element, the others moved down one place; the zero element when empty.
  Element pop_front() {
    if (length <= 0) return Element{};
    Element x = data[1];
    std::copy(data + 2, data + length + 1, data + 1);
    --length;
    return x;
  }

  // Inserts x before element position (pushes when position > length). A position below 1
  // raises the index error.
  void insert(int position, Arg v) {
    const Element x = to_element(v);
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
  static Element to_element(Arg v) {
    if constexpr (std::is_reference_v<Arg>)
      return v;
    else
      return Traits::to_element(v);
  }
};

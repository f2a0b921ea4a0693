// The nested form of the point vector families (vectors of point vectors, and one level
// more): the nested storage contract with a point fill, drop_last and a title-only print.
#pragma once

#include <cstdio>
#include <cstring>

#include "vector/NestedVector.h"
#include "base/RTException.h"

namespace point_nested {

// Element titles of the point prints are formatted into 40 bytes.
constexpr int title_size = 40;

// "%s[%d]" of a title and an index in title_size bytes. A title too long to fit is cut
// short so that the index still shows.
struct Title {
  char text[title_size];
  Title(const char* title, int i) {
    const char* t = vector_header::text_or_empty(title);
    int n = snprintf(text, sizeof text, "%s[%d]", t, i);
    if (n < 0) {
      text[0] = 0;
    } else if (n >= title_size) {
      char index[16];
      const int m = snprintf(index, sizeof index, "[%d]", i);
      const int keep = title_size - 1 - m;
      memcpy(text, t, static_cast<size_t>(keep));
      memcpy(text + keep, index, static_cast<size_t>(m) + 1);
    }
  }
};

}  // namespace point_nested

// Element is a point vector family (DPoint2Vector, LPointVector ...) or another nested point
// family. The point families have the nested storage, shape, copy, fill and clear
// operations; they have no header print, no element-wise arithmetic and none of the titled,
// compact or hexadecimal prints, which are hidden here.
template <class Element, class Traits>
class PointNestedVector : public NestedVector<Element, Traits> {
  using Base = NestedVector<Element, Traits>;

public:
  using Base::Base;
  using Base::elements;
  using Base::length;
  using Base::name;

  // Shortens the length by one; returns the new length. An empty vector raises the index
  // error and is left as it was.
  int drop_last() {
    if (length < 1) index_error(length, length, Traits::drop_label, name);
    return --length;
  }

  // No line of its own: element i = 1..length printed by its family's print under the title
  // "%s[%d]" (title, i) with the same digits or field width.
  void print(FILE* file, const char* title, int digits) const {
    for (int i = 1; i <= length; ++i)
      elements[i].print(file, point_nested::Title(title, i).text, digits);
  }

private:
  using Base::add;
  using Base::addc;
  using Base::diff;
  using Base::div;
  using Base::divc;
  using Base::mul;
  using Base::mulc;
  using Base::negate;
  using Base::print_compact;
  using Base::print_header;
  using Base::print_hex;
  using Base::print_hex_titled;
  using Base::print_labelled_titled;
  using Base::print_titled;
  using Base::prod;
  using Base::quot;
  using Base::sub;
  using Base::subc;
  using Base::sum;
  using Base::twosum;
};

// Vector families of plain records (points and boxes of doubles, floats and integers): the
// shared list operations of ListVector, and the index sort by one coordinate.
#pragma once

#include <algorithm>
#include <cstdio>

#include "BString.h"
#include "LVector.h"
#include "ListVector.h"
#include "ScalarVector.h"
#include "VectorHeader.h"

// Positions are 1-based. Records are compared only through the coordinates a family names;
// they have no order of their own, so these families neither sort by value nor search.
template <class Traits>
class RecordVector : public ListVector<Traits, const typename VectorHeader<Traits>::Element&> {
public:
  using Base = ListVector<Traits, const typename VectorHeader<Traits>::Element&>;
  using Element = typename Base::Element;
  using Base::Base;
  using Base::data;
  using Base::length;
  using Base::name;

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

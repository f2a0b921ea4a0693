// Vector families of plain records (points and boxes of doubles, floats and integers): the
// shared list operations of ListVector, and the index sort by one coordinate.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "base/BString.h"
#include "vector/LVector.h"
#include "vector/ListVector.h"
#include "vector/ScalarVector.h"
#include "vector/VectorHeader.h"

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

// The members of r, in order, each by number: "," between them, after the last.
template <class Record, class Number, size_t N>
void members(FILE* file, BString& s, const Record& r, Number Record::* const (&list)[N],
             int digits, const char* after) {
  for (size_t k = 0; k < N; ++k) number(file, s, r.*list[k], digits, k + 1 < N ? "," : after);
}

}  // namespace record_print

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
  // sort_index_by on the coordinate axis (1..N) picked from the family's coordinate
  // members; an axis outside 1..N raises the index error, naming where.
  template <class Number, size_t N>
  void sort_index_on(LVector& idx, int axis, Number Element::* const (&axes)[N],
                     const char* where) const {
    check_axis(axis, static_cast<int>(N), where);
    Number Element::* const m = axes[axis - 1];
    sort_index_by(idx, [m](const Element& p) { return p.*m; });
  }
  // The record at x on the polyline through the elements at knots t (ascending, one per
  // element): the first or last element beyond the ends, otherwise each coordinate
  // interpolated linearly between the bracketing elements (hint as in t.locate).
  template <class Knots, class Number, size_t N>
  Element interpolate_on(const Knots& t, int& hint, double x,
                         Number Element::* const (&axes)[N]) const {
    const int n = length;
    if (x < t[1]) return data[1];
    if (x > t[n]) return data[n];
    const int b = t.locate(x, &hint);
    const double s = (x - t[b]) / (t[b + 1] - t[b]);
    const Element& p = data[b];
    const Element& q = data[b + 1];
    Element r{};
    for (Number Element::* m : axes) r.*m = q.*m * s + p.*m * (1 - s);
    return r;
  }
  // Title line, then for each element the row opening and write(file, s, element), which
  // writes the rest of the row and its line end.
  template <class Write>
  void print_rows(FILE* file, const char* title, Write write) const {
    record_print::title(file, title);
    BString s;
    for (int i = 1; i <= length; ++i) {
      record_print::row(file, i);
      write(file, s, data[i]);
    }
  }
  // The sort axis must be one of the family's coordinates 1..dimensions.
  void check_axis(int axis, int dimensions, const char* where) const {
    if (axis < 1 || axis > dimensions) index_error(axis, dimensions, where, name);
  }
};

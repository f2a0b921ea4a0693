// Kernels on single sparse rows (ascending (column, value) pairs in an LDVector), shared by
// the sparse matrix units: searches, dot products and the in-place merge of two rows.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vector/LDVector.h"
#include "vector/VectorHeader.h"

namespace sparse_rows {

// The first row of a row range whose first <= 0 means 1.
inline int range_start(int first) { return first <= 0 ? 1 : first; }

// Rows at most this long are searched linearly.
constexpr int linear_search_length = 16;

// The first position whose column is at least c; length+1 when there is none.
inline int first_at_least(const LDVector& r, int c) {
  const int n = r.length;
  const int32_t* k = r.keys;
  if (n <= linear_search_length) {
    int p = 1;
    while (p <= n && k[p] < c) ++p;
    return p;
  }
  return static_cast<int>(std::lower_bound(k + 1, k + n + 1, c) - k);
}

// Position of column c, 0 when not stored.
inline int position_of(const LDVector& r, int c) {
  const int p = first_at_least(r, c);
  return p <= r.length && r.keys[p] == c ? p : 0;
}

// The first position of mirror whose column is at least i, for a run of lookups of ascending
// i in the same row: at holds one past the position the last lookup found (0: none yet), and
// each lookup resumes there instead of searching the row again.
inline int resume_at_least(const LDVector& mirror, int i, int32_t& at) {
  int q;
  if (at == 0) {
    q = 0;
    mirror.locate(i, q);  // the last column not above i (0: none)
    if (q == 0 || mirror.keys[q] != i) ++q;
  } else {
    q = at - 1;
  }
  while (q <= mirror.length && mirror.keys[q] < i) ++q;
  at = q + 1;
  return q;
}

// Row times a dense vector over all stored pairs, each product formed and summed in extended
// precision. The caller guarantees that x holds every stored column.
inline long double dot_dense(const LDVector& r, const double* x) {
  const int n = r.length;
  const int32_t* k = r.keys;
  const double* v = r.values;
  long double s = 0;
  for (int p = 1; p <= n; ++p) s += static_cast<long double>(v[p]) * x[k[p]];
  return s;
}

// Rows ahead whose arrays the row-by-row products prefetch: the row headers stream in order,
// but each row's arrays sit elsewhere on the heap, one dependent load away.
constexpr int prefetch_rows = 32;

// Prefetches the arrays of row i + prefetch_rows of a table of n rows.
inline void prefetch_row(const LDVector* rows, int i, int n) {
  if (i + prefetch_rows > n) return;
  const LDVector& r = rows[i + prefetch_rows];
  __builtin_prefetch(r.keys);
  __builtin_prefetch(r.values);
  __builtin_prefetch(r.values + 8);
}

// Sum of the packed terms [start[k], start[k+1]) of a copied row times y, each product
// formed and summed in extended precision in their order (the copies keep a row's terms in
// the order its own solve sums them).
inline long double packed_sum(const int64_t* start, const int32_t* columns, const double* values,
                              int64_t k, const double* y) {
  long double s = 0;
  for (int64_t q = start[k]; q < start[k + 1]; ++q) s += static_cast<long double>(values[q]) * y[columns[q]];
  return s;
}

// ---- Rows of the triangular solves. Serial and team forms call the same row kernels, so a
// row's arithmetic is one and the same in both.

// The lower sum of a forward substitution: sum of the row's pairs with column below i times
// x, in extended precision; p ends at the first pair whose column is at least i.
inline long double lower_sum(const LDVector& r, int i, const double* x, int& p) {
  long double s = 0;
  for (p = 1; p <= r.length && r.keys[p] < i; ++p)
    s += static_cast<long double>(r.values[p]) * x[r.keys[p]];
  return s;
}

// Position of the first pair of the row whose column exceeds i, given the diagonal search
// position p (first column at least i).
inline int upper_start(const LDVector& r, int p, int i) {
  return (p <= r.length && r.keys[p] == i) ? p + 1 : p;
}

// Row i of the forward solve with a factor holding the reciprocal pivot at the first
// position whose column is at least i: y_i = d_i (b_i - lower sum). False (y_i untouched)
// for a row without a pair there; an empty row leaves y_i and is true.
inline bool forward_row(const LDVector& r, int i, double* y, const double* b) {
  if (r.length == 0) return true;
  int p;
  const long double s = lower_sum(r, i, y, p);
  if (p > r.length) return false;
  y[i] = static_cast<double>(r.values[p] * (b[i] - s));
  return true;
}

// Position of the reciprocal pivot the backward solve uses: the first of positions
// 1..length-1 whose column is at least i, else the last.
inline int backward_pivot(const LDVector& r, int i) {
  int p = 1;
  while (p < r.length && r.keys[p] < i) ++p;
  return p;
}

// Row i of the backward solve: y_i = d_i (b_i - sum of the pairs after the pivot times y).
// An empty row leaves y_i.
inline void backward_row(const LDVector& r, int i, double* y, const double* b) {
  const int n = r.length;
  if (n == 0) return;
  const int p = backward_pivot(r, i);
  long double s = 0;
  for (int q = p + 1; q <= n; ++q) s += static_cast<long double>(r.values[q]) * y[r.keys[q]];
  y[i] = static_cast<double>(r.values[p] * (b[i] - s));
}

// Row i of the forward pass of the LU solve (unit L): y_i = b_i - lower sum; returns the
// position where the lower part ended (the diagonal's when stored).
inline int lu_forward_row(const LDVector& r, int i, double* y, const double* b) {
  int p;
  const long double s = lower_sum(r, i, y, p);
  y[i] = static_cast<double>(b[i] - s);
  return p;
}

// Row i of the backward pass of the LU solve (U over the pivot d_i), the lower part having
// ended at position p: y_i = (y_i - sum of the pairs above i times y) / d_i.
inline void lu_backward_row(const LDVector& r, int i, int p, double* y, double d) {
  long double s = 0;
  for (int q = upper_start(r, p, i); q <= r.length; ++q)
    s += static_cast<long double>(r.values[q]) * y[r.keys[q]];
  y[i] = static_cast<double>((y[i] - s) / d);
}

// Sum of products over the columns a and b share, up to column limit, extended.
inline long double dot_sparse(const LDVector& a, const LDVector& b, int limit) {
  long double s = 0;
  int i = 1, j = 1;
  const int n = a.length, m = b.length;
  while (i <= n && j <= m) {
    const int ca = a.keys[i], cb = b.keys[j];
    if (ca > limit || cb > limit) break;
    if (ca < cb) {
      ++i;
    } else if (cb < ca) {
      ++j;
    } else {
      s += static_cast<long double>(a.values[i]) * b.values[j];
      ++i;
      ++j;
    }
  }
  return s;
}

// Sets the row's length to n, growing a row that is too small by the push rule (limit*5/4 + 8,
// at least n).
inline void set_length_grown(LDVector& r, int n) {
  if (n > r.limit()) {
    const int grown =
        vector_header::grown_limit(r.limit(), vector_header::largest_limit, "LDVector::xresize");
    r.xresize(n, std::max(n, grown));
  } else {
    r.length = n;
  }
}

// What a merge did to the row's pattern.
struct MergeResult {
  bool pattern_changed = false;
  int largest_column = 0;  // of the pairs inserted
};

// Merges v into row a in place: a common column takes both(a's value, v's value), a column of
// v that a lacks is inserted in order with only(v's value) (v's pairs beyond a's last column
// are appended), a's other pairs stay. keep(value) decides whether a merged or inserted pair
// is stored; a common pair it rejects is removed. Runs from the back of the grown row, so no
// pair moves more than once.
template <class Both, class Only, class Keep>
MergeResult merge(LDVector& a, const LDVector& v, Both both, Only only, Keep keep) {
  MergeResult result;
  const int n = a.length, m = v.length;
  if (m == 0) return result;
  int fresh = 0;
  for (int i = 1, j = 1; j <= m;) {
    if (i > n || v.keys[j] < a.keys[i]) {
      ++fresh;
      ++j;
    } else if (v.keys[j] == a.keys[i]) {
      ++i;
      ++j;
    } else {
      ++i;
    }
  }
  const int total = n + fresh;
  set_length_grown(a, total);
  int32_t* keys = a.keys;
  double* values = a.values;
  int i = n, j = m, w = total;
  while (j >= 1) {
    const int cv = v.keys[j];
    if (i >= 1 && keys[i] > cv) {
      keys[w] = keys[i];
      values[w] = values[i];
      --w;
      --i;
    } else if (i >= 1 && keys[i] == cv) {
      const double x = both(values[i], v.values[j]);
      if (keep(x)) {
        keys[w] = cv;
        values[w] = x;
        --w;
      } else {
        result.pattern_changed = true;
      }
      --i;
      --j;
    } else {
      const double x = only(v.values[j]);
      if (keep(x)) {
        keys[w] = cv;
        values[w] = x;
        --w;
        result.pattern_changed = true;
        result.largest_column = std::max(result.largest_column, cv);
      }
      --j;
    }
  }
  // Pairs 1..i never moved; a dropped pair left a gap between them and the merged tail.
  if (w > i) {
    const int tail = total - w;
    std::copy(keys + w + 1, keys + total + 1, keys + i + 1);
    std::copy(values + w + 1, values + total + 1, values + i + 1);
    a.length = i + tail;
  }
  return result;
}

// Removes the pairs for which drop(position) holds, keeping the others in order; returns the
// number removed.
template <class Drop>
int remove_if(LDVector& r, Drop drop) {
  int w = 0;
  const int n = r.length;
  for (int p = 1; p <= n; ++p) {
    if (drop(p)) continue;
    ++w;
    if (w != p) {
      r.keys[w] = r.keys[p];
      r.values[w] = r.values[p];
    }
  }
  r.length = w;
  return n - w;
}

// ---- What each triangular solve reads of row i, for the copies of the rows that solves
// stream (packed triangles, level schedules, patches): its terms at positions first..last
// (none when last < first), the one value its closing formula takes (head) and, for the LU
// forward pass, the diagonal search position. Keep in step with the row kernels above.
struct RowTerms {
  enum State : int8_t { solved = 0, untouched = 1, no_pivot = 2 };
  int first = 1;
  int last = 0;
  double head = 0;
  int position = 0;
  State state = solved;  // an empty row is left untouched; a forward row may lack its pivot
};

// Symmetric factor, forward: the pairs below the diagonal; head the first pair at or after i.
inline RowTerms cholesky_forward_terms(const LDVector& r, int i) {
  RowTerms t;
  if (r.length == 0) {
    t.state = RowTerms::untouched;
    return t;
  }
  const int q = first_at_least(r, i);
  t.last = q - 1;
  if (q > r.length)
    t.state = RowTerms::no_pivot;
  else
    t.head = r.values[q];
  return t;
}

// Symmetric factor, backward: the pairs after the backward pivot, whose value is the head.
inline RowTerms cholesky_backward_terms(const LDVector& r, int i) {
  RowTerms t;
  if (r.length == 0) {
    t.state = RowTerms::untouched;
    return t;
  }
  const int q = backward_pivot(r, i);
  t.head = r.values[q];
  t.first = q + 1;
  t.last = r.length;
  return t;
}

// LU factor, forward: the unit lower pairs; position the first pair at or after i.
inline RowTerms lu_forward_terms(const LDVector& r, int i) {
  RowTerms t;
  t.position = first_at_least(r, i);
  t.last = t.position - 1;
  return t;
}

// LU factor, backward: the pairs above the diagonal.
inline RowTerms lu_backward_terms(const LDVector& r, int i) {
  RowTerms t;
  t.first = upper_start(r, first_at_least(r, i), i);
  t.last = r.length;
  return t;
}

}  // namespace sparse_rows

// Sums of several sparse rows in one loop. A row's sum is one chain of dependent additions in
// extended precision, and a loop over one row at a time waits on every addition and leaves
// the loop at every row's own length; rows whose sums do not read each other are summed
// together instead, each with its own accumulator over its own terms in their order (their
// common length together, then each row's rest), so that the chains overlap and one loop test
// serves the group. The sums are bitwise those of the one-row loop. The kernels are always
// inlined: an extended value passed to a function goes through memory, which costs more than
// the overlap gains.
#pragma once

#include <algorithm>
#include <cstdint>

namespace row_groups {

// A row's terms: the products v[e] * x(k[e]) for e in [0, n), summed in that order.
struct Span {
  const int32_t* k;
  const double* v;
  int64_t n;
};

// Terms [start[k], start[k+1]) of rows packed back to back.
inline Span packed(const int64_t* start, const int32_t* columns, const double* values, int64_t k) {
  return Span{columns + start[k], values + start[k], start[k + 1] - start[k]};
}

// Reads column j of a dense vector.
struct Dense {
  const double* x;
  double operator()(int32_t j) const { return x[j]; }
};

// Rows a group takes at most (four chains and their products fit the x87 stack), and the
// rows the products take together: on 8 workers two rows a group summed a 641,601-row P2
// matrix at 6.6 pairs per ns, four at 6.0-6.3 and one at 5.1-5.4 (on 1 worker: 1.0, 1.1
// and 0.8).
constexpr int max_group_rows = 4;
constexpr int group_rows = 2;

// s += the terms of r from position e on.
template <class X>
[[gnu::always_inline]] inline long double add_terms(const Span& r, int64_t e, const X& x,
                                                    long double s) {
  for (; e < r.n; ++e) s += static_cast<long double>(r.v[e]) * x(r.k[e]);
  return s;
}

// The sums of a and b from position e on, starting from sa and sb, given to emit(0, sum) and
// emit(1, sum). The sums stay in registers: an extended value stored to memory and loaded
// again costs more than several of its additions.
template <class X, class Emit>
[[gnu::always_inline]] inline void pair_sums(const Span& a, const Span& b, int64_t e,
                                             const X& x, long double sa, long double sb,
                                             const Emit& emit) {
  const int64_t m = std::min(a.n, b.n);
  for (; e < m; ++e) {
    sa += static_cast<long double>(a.v[e]) * x(a.k[e]);
    sb += static_cast<long double>(b.v[e]) * x(b.k[e]);
  }
  emit(0, add_terms(a, e, x, sa));
  emit(1, add_terms(b, e, x, sb));
}

// The sums of r[g] for g < count (1..max_group_rows), each given to emit(g, sum) in order of g.
template <class X, class Emit>
[[gnu::always_inline]] inline void sums(const Span* r, int count, const X& x, const Emit& emit) {
  switch (count) {
    case 4: {
      long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      const int64_t m = std::min(std::min(r[0].n, r[1].n), std::min(r[2].n, r[3].n));
      int64_t e = 0;
      for (; e < m; ++e) {
        s0 += static_cast<long double>(r[0].v[e]) * x(r[0].k[e]);
        s1 += static_cast<long double>(r[1].v[e]) * x(r[1].k[e]);
        s2 += static_cast<long double>(r[2].v[e]) * x(r[2].k[e]);
        s3 += static_cast<long double>(r[3].v[e]) * x(r[3].k[e]);
      }
      pair_sums(r[0], r[1], e, x, s0, s1, emit);
      pair_sums(r[2], r[3], e, x, s2, s3, [&emit](int g, long double s) { emit(g + 2, s); });
      return;
    }
    case 3:
      pair_sums(r[0], r[1], 0, x, 0.0L, 0.0L, emit);
      emit(2, add_terms(r[2], 0, x, 0.0L));
      return;
    case 2:
      pair_sums(r[0], r[1], 0, x, 0.0L, 0.0L, emit);
      return;
    default:
      emit(0, add_terms(r[0], 0, x, 0.0L));
      return;
  }
}

// The sums of rows first..last in groups of up to G rows: span(i) gives row i's terms, and
// emit(i, s) takes its sum, in ascending row order.
template <int G = group_rows, class SpanOf, class X, class Emit>
[[gnu::always_inline]] inline void each_sum(int64_t first, int64_t last, const SpanOf& span,
                                            const X& x, const Emit& emit) {
  static_assert(G >= 1 && G <= max_group_rows);
  // Room for the largest group whatever G is: `sums` names every place of its widest case.
  Span r[max_group_rows] = {};
  for (int64_t i = first; i <= last; i += G) {
    const int count = static_cast<int>(std::min<int64_t>(G, last - i + 1));
    for (int g = 0; g < count; ++g) r[g] = span(i + g);
    sums(r, count, x, [&](int g, long double s) { emit(i + g, s); });
  }
}

}  // namespace row_groups

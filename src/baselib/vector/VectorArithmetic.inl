// Definitions of the ArithmeticVector template (VectorArithmetic.h). Included only by the
// source file of each floating-point family, which instantiates the template once.
#pragma once

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include "math/NumericHelpers.h"
#include "vector/VectorArithmetic.h"

namespace vector_arithmetic {

// The processor's truncating conversion: NaN and values outside the 32-bit range give the
// most negative integer (converting them in C++ would be undefined).
inline int32_t truncate_int32(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

inline int64_t magnitude(int32_t a) { return a < 0 ? -static_cast<int64_t>(a) : a; }

// Leading element count: n = 0 (or beyond the length) means the whole length.
inline int leading(int n, int length) { return n <= 0 || n > length ? length : n; }

}  // namespace vector_arithmetic

#define ARITHMETIC_TEMPLATE template <class Derived, class Base>
#define ARITHMETIC_VECTOR ArithmeticVector<Derived, Base>

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::check_span(const Derived& v, int first, int last) {
  if (first < 1) index_error(first, v.limit(), Traits::family, v.name);
  if (last > v.limit()) index_error(last, v.limit(), Traits::family, v.name);
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::check_operand(const Derived& v, int n) {
  if (v.limit() < n) index_error(n, v.limit(), Traits::family, v.name);
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::check_operands(int n, std::initializer_list<const Derived*> operands) {
  for (const Derived* v : operands) check_operand(*v, n);
}

ARITHMETIC_TEMPLATE
bool ARITHMETIC_VECTOR::in_range(int first, int last,
                                 std::initializer_list<const Derived*> vectors) {
  if (last < first) return false;
  for (const Derived* v : vectors) check_span(*v, first, last);
  return true;
}

// ---- The dispatchers.

ARITHMETIC_TEMPLATE
template <class Element_i>
void ARITHMETIC_VECTOR::assign(Derived& out, int first, int last,
                               std::initializer_list<const Derived*> operands,
                               Element_i element) {
  if (last < first) return;
  check_span(out, first, last);
  for (const Derived* v : operands) check_span(*v, first, last);
  Element* o = out.data;
  for (int i = first; i <= last; ++i) o[i] = element(i);
}

ARITHMETIC_TEMPLATE
template <class Range>
Derived& ARITHMETIC_VECTOR::in_place(const Derived* operand, ServiceThreadVector* workers,
                                     const char* label, Range range) {
  if (!vector_ops::threaded(workers)) {
    range(1, length);
    return self();
  }
  if (operand && length != operand->length) resize(operand->length, -1);
  vector_ops::run_ranges(workers, length, label,
                         [&range](int first, int last, int) { range(first, last); });
  return self();
}

ARITHMETIC_TEMPLATE
template <class Range>
Derived& ARITHMETIC_VECTOR::binary(const Derived& a, const Derived& b,
                                   ServiceThreadVector* workers, const char* label, Range range) {
  if (!vector_ops::threaded(workers)) {
    size_for(a, b);
    range(1, a.length);
    return self();
  }
  if (length != a.length) resize(a.length, -1);
  check_operand(b, length);
  vector_ops::run_ranges(workers, length, label,
                         [&range](int first, int last, int) { range(first, last); });
  return self();
}

ARITHMETIC_TEMPLATE
template <class Range>
Derived& ARITHMETIC_VECTOR::combination(std::initializer_list<const Derived*> operands,
                                        ServiceThreadVector* workers, const char* label,
                                        Range range) {
  if (!vector_ops::threaded(workers)) {
    check_lengths(operands, label);
    size_like(**operands.begin(), **(operands.begin() + 1));
    range(1, length);
    return self();
  }
  check_operands(length, operands);
  vector_ops::run_ranges(workers, length, label,
                         [&range](int first, int last, int) { range(first, last); });
  return self();
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::check_lengths(std::initializer_list<const Derived*> operands,
                                      const char* label) {
  const Derived* previous = nullptr;
  for (const Derived* v : operands) {
    if (previous && previous->length != v->length)
      length_error(previous->length, v->length, label);
    previous = v;
  }
}

// ---- Range forms: the kernels' bodies.

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::copy(const Derived& v, int first, int last) {
  assign(self(), first, last, {&v}, [y = v.data](int i) { return y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::add(const Derived& v, int first, int last) {
  assign(self(), first, last, {&v}, [x = data, y = v.data](int i) { return x[i] + y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::sub(const Derived& v, int first, int last) {
  assign(self(), first, last, {&v}, [x = data, y = v.data](int i) { return x[i] - y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::mul(const Derived& v, int first, int last) {
  assign(self(), first, last, {&v}, [x = data, y = v.data](int i) { return x[i] * y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::div(const Derived& v, int first, int last) {
  assign(self(), first, last, {&v}, [x = data, y = v.data](int i) { return x[i] / y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::copy_swapped(const Derived& v, int first, int last) {
  assign(self(), first, last, {&v}, [y = v.data](int i) { return Arith::byte_swapped(y[i]); });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::addw(const Derived& v, Scalar w, int first, int last) {
  assign(self(), first, last, {&v},
         [x = data, y = v.data, w](int i) { return y[i] * w + x[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::subw(const Derived& v, Scalar w, int first, int last) {
  assign(self(), first, last, {&v},
         [x = data, y = v.data, w](int i) { return x[i] - y[i] * w; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::addc(Scalar c, int first, int last) {
  assign(self(), first, last, {}, [x = data, c](int i) { return x[i] + c; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::subc(Scalar c, int first, int last) {
  assign(self(), first, last, {}, [x = data, c](int i) { return x[i] - c; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::mulc(Scalar c, int first, int last) {
  assign(self(), first, last, {}, [x = data, c](int i) { return x[i] * c; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::divc(Scalar c, int first, int last) {
  assign(self(), first, last, {}, [x = data, c](int i) { return x[i] / c; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::negate(int first, int last) {
  assign(self(), first, last, {}, [x = data](int i) { return -x[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::abs(int first, int last) {
  assign(self(), first, last, {}, [x = data](int i) { return Arith::abs(x[i]); });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::sum(const Derived& a, const Derived& b, int first, int last) {
  assign(self(), first, last, {&a, &b}, [x = a.data, y = b.data](int i) { return x[i] + y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::diff(const Derived& a, const Derived& b, int first, int last) {
  assign(self(), first, last, {&a, &b}, [x = a.data, y = b.data](int i) { return x[i] - y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::prod(const Derived& a, const Derived& b, int first, int last) {
  assign(self(), first, last, {&a, &b}, [x = a.data, y = b.data](int i) { return x[i] * y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::quot(const Derived& a, const Derived& b, int first, int last) {
  assign(self(), first, last, {&a, &b}, [x = a.data, y = b.data](int i) { return x[i] / y[i]; });
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::abs(const Derived& v, int first, int last) {
  if (length != v.length) resize(v.length, -1);
  assign(self(), first, last, {&v}, [y = v.data](int i) { return Arith::abs(y[i]); });
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::selfdot(int first, int last) const {
  if (!in_range(first, last, {&self()})) return Result{};
  const Element* x = data;
  return Arith::result(vector_ops::accumulate<Arith::lanes, Sum>(
      first, last, [x](int i) { return Arith::range_square(x[i]); }));
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::dot(const Derived& a, const Derived& b,
                                                          int first, int last) {
  if (!in_range(first, last, {&a, &b})) return Result{};
  const Element* x = a.data;
  const Element* y = b.data;
  return Arith::result(vector_ops::accumulate<Arith::lanes, Sum>(
      first, last, [x, y](int i) { return Arith::product(x[i], y[i]); }));
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::zaxpy(Derived& out, const Derived& a, const Derived& b, int first, int last,
                              Scalar x) {
  if (!in_range(first, last, {&out, &a, &b})) return;
  const Wide wx = Arith::widen(x);
  for (int i = first; i <= last; ++i)
    out.data[i] = Arith::narrow(Arith::widen(a.data[i]) + wx * Arith::widen(b.data[i]));
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::zaxpy(Derived& out, Sum& norm_z_sum, Sum& norm_xb_sum, const Derived& a,
                              const Derived& b, int first, int last, Scalar x) {
  norm_z_sum = Sum{};
  norm_xb_sum = Sum{};
  if (!in_range(first, last, {&out, &a, &b})) return;
  const Wide wx = Arith::widen(x);
  auto step = [&](int i, Sum& sz, Sum& sxb) {
    const Wide xb = wx * Arith::widen(b.data[i]);
    const Element z = Arith::narrow(xb + Arith::widen(a.data[i]));
    out.data[i] = z;
    sz += Arith::stored_square(z);
    sxb += Arith::wide_square(xb);
  };
  // With two lanes, elements at even and odd offsets from first go to separate pairs of sums,
  // for the reason given at vector_ops::accumulate.
  static_assert(Arith::norm_lanes == 1 || Arith::norm_lanes == 2, "zaxpy: 1 or 2 lanes");
  Sum sz0{}, sz1{}, sxb0{}, sxb1{};
  int i = first;
  if constexpr (Arith::norm_lanes == 2)
    for (; i + 1 <= last; i += 2) {
      step(i, sz0, sxb0);
      step(i + 1, sz1, sxb1);
    }
  for (; i <= last; ++i) step(i, sz0, sxb0);
  if constexpr (Arith::norm_lanes == 2) {
    norm_z_sum = sz0 + sz1;
    norm_xb_sum = sxb0 + sxb1;
  } else {
    norm_z_sum = sz0;
    norm_xb_sum = sxb0;
  }
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::twosum(Derived& out, const Derived& a, const Derived& b, int first,
                               int last, Scalar x, Scalar y) {
  if (!in_range(first, last, {&out, &a, &b})) return;
  const Wide wx = Arith::widen(x);
  const Wide wy = Arith::widen(y);
  for (int i = first; i <= last; ++i)
    out.data[i] = Arith::narrow(wx * Arith::widen(a.data[i]) + wy * Arith::widen(b.data[i]));
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::threesum(Derived& out, const Derived& a, const Derived& b, const Derived& c,
                                 int first, int last, Scalar x, Scalar y) {
  if (!in_range(first, last, {&out, &a, &b, &c})) return;
  const Wide wx = Arith::widen(x);
  const Wide wy = Arith::widen(y);
  for (int i = first; i <= last; ++i)
    out.data[i] = Arith::narrow(Arith::widen(a.data[i]) + wx * Arith::widen(b.data[i]) +
                                wy * Arith::widen(c.data[i]));
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::threesum(Derived& out, const Derived& a, const Derived& b, const Derived& c,
                                 int first, int last, Scalar x, Scalar y, Scalar z) {
  if (!in_range(first, last, {&out, &a, &b, &c})) return;
  const Wide wx = Arith::widen(x);
  const Wide wy = Arith::widen(y);
  const Wide wz = Arith::widen(z);
  for (int i = first; i <= last; ++i)
    out.data[i] = Arith::narrow(wx * Arith::widen(a.data[i]) + wy * Arith::widen(b.data[i]) +
                                wz * Arith::widen(c.data[i]));
}

// ---- In-place operations: serial over this length; threaded resized to the operand first.

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::add(const Derived& v, ServiceThreadVector* workers) {
  return in_place(&v, workers, labels.add, [&](int first, int last) { add(v, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::sub(const Derived& v, ServiceThreadVector* workers) {
  return in_place(&v, workers, labels.sub, [&](int first, int last) { sub(v, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::mul(const Derived& v, ServiceThreadVector* workers) {
  return in_place(&v, workers, labels.mul, [&](int first, int last) { mul(v, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::div(const Derived& v, ServiceThreadVector* workers) {
  return in_place(&v, workers, labels.div, [&](int first, int last) { div(v, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::addw(const Derived& v, Scalar w, ServiceThreadVector* workers) {
  return in_place(&v, workers, labels.addw,
                  [&](int first, int last) { addw(v, w, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::subw(const Derived& v, Scalar w, ServiceThreadVector* workers) {
  return in_place(&v, workers, labels.subw,
                  [&](int first, int last) { subw(v, w, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::addc(Scalar c, ServiceThreadVector* workers) {
  return in_place(nullptr, workers, labels.addc, [&](int first, int last) { addc(c, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::subc(Scalar c, ServiceThreadVector* workers) {
  return in_place(nullptr, workers, labels.subc, [&](int first, int last) { subc(c, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::mulc(Scalar c, ServiceThreadVector* workers) {
  return in_place(nullptr, workers, labels.mulc, [&](int first, int last) { mulc(c, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::divc(Scalar c, ServiceThreadVector* workers) {
  return in_place(nullptr, workers, labels.divc, [&](int first, int last) { divc(c, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::negate(ServiceThreadVector* workers) {
  return in_place(nullptr, workers, labels.negate, [&](int first, int last) { negate(first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::abs(ServiceThreadVector* workers) {
  return in_place(nullptr, workers, labels.abs, [&](int first, int last) { abs(first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::abs(const Derived& v) {
  abs(v, 1, v.length);
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::copy(const Derived& v, ServiceThreadVector* workers) {
  // The serial form is the storage base's copy (which also takes v's limit).
  if (!vector_ops::threaded(workers)) {
    copy(v);
    return self();
  }
  return in_place(&v, workers, labels.copy, [&](int first, int last) { copy(v, first, last); });
}

// ---- Two-operand results.

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::size_for(const Derived& a, const Derived& b) {
  const int both = std::min(a.limit(), b.limit());
  if (limit() < b.length && (a.length != length || limit() < both)) resize(a.length, both);
  // An a longer than b (and than this storage) must still fit.
  if (limit() < a.length) resize(a.length, -1);
  length = a.length;
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::sum(const Derived& a, const Derived& b, ServiceThreadVector* workers) {
  return binary(a, b, workers, labels.sum, [&](int first, int last) { sum(a, b, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::diff(const Derived& a, const Derived& b, ServiceThreadVector* workers) {
  return binary(a, b, workers, labels.diff, [&](int first, int last) { diff(a, b, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::prod(const Derived& a, const Derived& b, ServiceThreadVector* workers) {
  return binary(a, b, workers, labels.prod, [&](int first, int last) { prod(a, b, first, last); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::quot(const Derived& a, const Derived& b, ServiceThreadVector* workers) {
  return binary(a, b, workers, labels.quot, [&](int first, int last) { quot(a, b, first, last); });
}

// ---- Serial element-wise functions.

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::rsubc(Scalar c) {
  for (int i = 1; i <= length; ++i) data[i] = c - data[i];
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::mulc(Scalar c, const Derived& v) {
  if (v.length < length) index_error(length, v.length, Traits::family, v.name);
  for (int i = 1; i <= length; ++i) data[i] = v.data[i] * c;
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::copy_swapped(const Derived& v) {
  if (length != v.length || limit() < v.limit()) resize(v.length, v.limit());
  copy_swapped(v, 1, v.length);
}

// ---- Linear combinations.

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::size_like(const Derived& a, const Derived& b) {
  if (b.length != length) resize(b.length, std::min(a.limit(), b.limit()));
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::twosum(const Derived& a, const Derived& b, Scalar x) {
  return combination({&a, &b}, nullptr, labels.twosum,
                     [&](int first, int last) { zaxpy(self(), a, b, first, last, x); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::zaxpy(const Derived& a, const Derived& b, Scalar x,
                                  ServiceThreadVector* workers) {
  // The serial form checks and names itself as twosum.
  if (!vector_ops::threaded(workers)) return twosum(a, b, x);
  return combination({&a, &b}, workers, labels.zaxpy,
                     [&](int first, int last) { zaxpy(self(), a, b, first, last, x); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::twosum(const Derived& a, const Derived& b, Scalar x, Scalar y,
                                   ServiceThreadVector* workers) {
  return combination({&a, &b}, workers, labels.twosum,
                     [&](int first, int last) { twosum(self(), a, b, first, last, x, y); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::threesum(const Derived& a, const Derived& b, const Derived& c, Scalar x,
                                     Scalar y, ServiceThreadVector* workers) {
  return combination({&a, &b, &c}, workers, labels.threesum,
                     [&](int first, int last) { threesum(self(), a, b, c, first, last, x, y); });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::threesum(const Derived& a, const Derived& b, const Derived& c, Scalar x,
                                     Scalar y, Scalar z, ServiceThreadVector* workers) {
  return combination({&a, &b, &c}, workers, labels.threesum, [&](int first, int last) {
    threesum(self(), a, b, c, first, last, x, y, z);
  });
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::twosum(Result& norm_z, Result& norm_xb, const Derived& a,
                                   const Derived& b, Scalar x) {
  Sum sz{};
  Sum sxb{};
  combination({&a, &b}, nullptr, labels.twosum,
              [&](int first, int last) { zaxpy(self(), sz, sxb, a, b, first, last, x); });
  norm_z = Arith::root(sz);
  norm_xb = Arith::root(sxb);
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::zaxpy(Result& norm_z, Result& norm_xb, const Derived& a,
                                  const Derived& b, Scalar x, ServiceThreadVector* workers) {
  if (!vector_ops::threaded(workers)) return twosum(norm_z, norm_xb, a, b, x);
  check_operands(length, {&a, &b});
  Sum sz[vector_ops::partial_slots] = {};
  Sum sxb[vector_ops::partial_slots] = {};
  vector_ops::run_ranges(workers, length, labels.zaxpy, [&](int first, int last, int w) {
    zaxpy(self(), sz[w], sxb[w], a, b, first, last, x);
  });
  const int team = vector_ops::team_size(workers);
  norm_z = Arith::root(vector_ops::add_partials(sz, team));
  norm_xb = Arith::root(vector_ops::add_partials(sxb, team));
  return self();
}

// ---- Reductions.

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::selfdot(int n,
                                                              ServiceThreadVector* workers) const {
  if (n == 0) n = length;
  check_operand(self(), n);
  if (!vector_ops::threaded(workers)) {
    const Element* x = data;
    return Arith::result(vector_ops::accumulate<Arith::lanes, Sum>(
        1, n, [x](int i) { return Arith::serial_square(x[i]); }));
  }
  Sum partial[vector_ops::partial_slots] = {};
  vector_ops::run_ranges(workers, n, labels.selfdot, [&](int first, int last, int w) {
    partial[w] = Sum(selfdot(first, last));
  });
  return Arith::result(vector_ops::add_partials(partial, vector_ops::team_size(workers)));
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::dot(const Derived& v, int n,
                                                          ServiceThreadVector* workers) const {
  if (n == 0) n = length;
  check_operands(n, {&self(), &v});
  if (!vector_ops::threaded(workers)) return dot(self(), v, 1, n);
  Sum partial[vector_ops::partial_slots] = {};
  vector_ops::run_ranges(workers, n, labels.dot, [&](int first, int last, int w) {
    partial[w] = Sum(dot(self(), v, first, last));
  });
  return Arith::result(vector_ops::add_partials(partial, vector_ops::team_size(workers)));
}

// ---- Searches, extremes, totals and norms of the real families.

ARITHMETIC_TEMPLATE
int ARITHMETIC_VECTOR::find_magnitude(Element x) const
    requires Base::traits::Arith::real {
  // Only real families have these members; the test keeps compilers that instantiate
  // every member of an explicitly instantiated class from compiling the body for complex.
  if constexpr (Arith::real) {
    using namespace vector_arithmetic;
    const int64_t m = magnitude(truncate_int32(x));
    for (int i = 1; i <= length; ++i)
      if (magnitude(truncate_int32(data[i])) == m) return i;
    return 0;
  } else {
    return {};
  }
}

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::minmax_index(MinMax& record, bool carry_on) const
    requires Base::traits::Arith::real {
  // Only real families have these members; the test keeps compilers that instantiate
  // every member of an explicitly instantiated class from compiling the body for complex.
  if constexpr (Arith::real) {
    constexpr Element largest = std::numeric_limits<Element>::max();
    if (!carry_on) record = MinMax{0, 0, largest, -largest};
    for (int i = 1; i <= length; ++i) {
      if (data[i] < record.min) {
        record.min = data[i];
        record.min_index = i;
      }
      if (data[i] > record.max) {
        record.max = data[i];
        record.max_index = i;
      }
    }
  }
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::total() const
    requires Base::traits::Arith::real {
  // Only real families have these members; the test keeps compilers that instantiate
  // every member of an explicitly instantiated class from compiling the body for complex.
  if constexpr (Arith::real) {
    Sum s = 0;
    for (int i = 1; i <= length; ++i) s += data[i];
    return Arith::result(s);
  } else {
    return {};
  }
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::maxabs(int n) const
    requires Base::traits::Arith::real {
  // Only real families have these members; the test keeps compilers that instantiate
  // every member of an explicitly instantiated class from compiling the body for complex.
  if constexpr (Arith::real) {
    n = vector_arithmetic::leading(n, length);
    // A NaN entry makes the result NaN: std::max alone would pass over it, and a maximum
    // norm taken for a convergence test would then report a broken vector as small.
    Result m = 0;
    bool nan = false;
    for (int i = 1; i <= n; ++i) {
      const Result a = static_cast<Result>(std::fabs(data[i]));
      nan = nan || a != a;
      m = std::max(m, a);
    }
    if constexpr (std::is_floating_point_v<Result>) {
      if (nan) return std::numeric_limits<Result>::quiet_NaN();
    }
    return m;
  } else {
    return {};
  }
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::mean_abs(int n) const
    requires Base::traits::Arith::real {
  // Only real families have these members; the test keeps compilers that instantiate
  // every member of an explicitly instantiated class from compiling the body for complex.
  if constexpr (Arith::real) {
    n = vector_arithmetic::leading(n, length);
    if (n <= 0) return 0;
    Sum s = 0;
    for (int i = 1; i <= n; ++i) s += std::fabs(data[i]);
    return Arith::result(s / n);
  } else {
    return {};
  }
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::rms(int n) const
    requires Base::traits::Arith::real {
  // Only real families have these members; the test keeps compilers that instantiate
  // every member of an explicitly instantiated class from compiling the body for complex.
  if constexpr (Arith::real) {
    n = vector_arithmetic::leading(n, length);
    if (n <= 0) return 0;
    Sum s = 0;
    for (int i = 1; i <= n; ++i) s += Arith::product(data[i], data[i]);
    return Arith::result(std::sqrt(s / n));
  } else {
    return {};
  }
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::norm(int p,
                                                           int n) const
    requires Base::traits::Arith::real {
  // Only real families have these members; the test keeps compilers that instantiate
  // every member of an explicitly instantiated class from compiling the body for complex.
  if constexpr (Arith::real) {
    n = vector_arithmetic::leading(n, length);
    if (n <= 0) return 0;
    Sum s = 0;
    switch (p) {
      case 1:
        for (int i = 1; i <= n; ++i) s += std::fabs(data[i]);
        return Arith::result(s / n);
      case 2:
        for (int i = 1; i <= n; ++i) s += Arith::product(data[i], data[i]);
        return Arith::result(std::sqrt(s / n));
      case 4:
        for (int i = 1; i <= n; ++i) {
          const Sum xx = Arith::product(data[i], data[i]);
          s += xx * xx;
        }
        return Arith::result(std::sqrt(std::sqrt(s / n)));
      case 8:
        for (int i = 1; i <= n; ++i) {
          const Sum xx = Arith::product(data[i], data[i]);
          const Sum x4 = xx * xx;
          s += x4 * x4;
        }
        return Arith::result(std::sqrt(std::sqrt(std::sqrt(s / n))));
      default:
        break;
    }
    if (p > 8) return maxabs(n);
    for (int i = 1; i <= n; ++i) s += int_power(p, std::fabs(static_cast<double>(data[i])));
    const double total_power = static_cast<double>(s);
    return std::exp(std::log(total_power / n) / p);
  } else {
    return {};
  }
}

#undef ARITHMETIC_TEMPLATE
#undef ARITHMETIC_VECTOR

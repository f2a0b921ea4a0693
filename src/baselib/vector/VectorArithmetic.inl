// Definitions of the ArithmeticVector template (VectorArithmetic.h). Included only by the
// source file of each floating-point family, which instantiates the template once.
#pragma once

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>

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

// ---- Range forms: the kernels' bodies.

// Defines a range form with one operand vector: element i = expression.
#define ARITHMETIC_RANGE_V(op, expression)                            \
  ARITHMETIC_TEMPLATE                                                 \
  void ARITHMETIC_VECTOR::op(const Derived& v, int first, int last) { \
    if (!in_range(first, last, {&self(), &v})) return;                \
    for (int i = first; i <= last; ++i) data[i] = (expression);       \
  }

ARITHMETIC_RANGE_V(copy, v.data[i])
ARITHMETIC_RANGE_V(add, data[i] + v.data[i])
ARITHMETIC_RANGE_V(sub, data[i] - v.data[i])
ARITHMETIC_RANGE_V(mul, data[i] * v.data[i])
ARITHMETIC_RANGE_V(div, data[i] / v.data[i])
ARITHMETIC_RANGE_V(copy_swapped, Arith::byte_swapped(v.data[i]))

// Defines a range form with an operand vector and a weight.
#define ARITHMETIC_RANGE_VW(op, expression)                                     \
  ARITHMETIC_TEMPLATE                                                           \
  void ARITHMETIC_VECTOR::op(const Derived& v, Scalar w, int first, int last) { \
    if (!in_range(first, last, {&self(), &v})) return;                          \
    for (int i = first; i <= last; ++i) data[i] = (expression);                 \
  }

ARITHMETIC_RANGE_VW(addw, v.data[i] * w + data[i])
ARITHMETIC_RANGE_VW(subw, data[i] - v.data[i] * w)

// Defines a range form of this vector alone (with a constant c for the c forms).
#define ARITHMETIC_RANGE_C(op, expression)                      \
  ARITHMETIC_TEMPLATE                                           \
  void ARITHMETIC_VECTOR::op(Scalar c, int first, int last) {   \
    if (!in_range(first, last, {&self()})) return;              \
    for (int i = first; i <= last; ++i) data[i] = (expression); \
  }
#define ARITHMETIC_RANGE_0(op, expression)                      \
  ARITHMETIC_TEMPLATE                                           \
  void ARITHMETIC_VECTOR::op(int first, int last) {             \
    if (!in_range(first, last, {&self()})) return;              \
    for (int i = first; i <= last; ++i) data[i] = (expression); \
  }

ARITHMETIC_RANGE_C(addc, data[i] + c)
ARITHMETIC_RANGE_C(subc, data[i] - c)
ARITHMETIC_RANGE_C(mulc, data[i] * c)
ARITHMETIC_RANGE_C(divc, data[i] / c)
ARITHMETIC_RANGE_0(negate, -data[i])
ARITHMETIC_RANGE_0(abs, Arith::abs(data[i]))

// Defines a range form of two operand vectors: element i = a_i op b_i.
#define ARITHMETIC_RANGE_AB(op, expression)                                             \
  ARITHMETIC_TEMPLATE                                                                   \
  void ARITHMETIC_VECTOR::op(const Derived& a, const Derived& b, int first, int last) { \
    if (!in_range(first, last, {&self(), &a, &b})) return;                              \
    for (int i = first; i <= last; ++i) data[i] = (expression);                         \
  }

ARITHMETIC_RANGE_AB(sum, a.data[i] + b.data[i])
ARITHMETIC_RANGE_AB(diff, a.data[i] - b.data[i])
ARITHMETIC_RANGE_AB(prod, a.data[i] * b.data[i])
ARITHMETIC_RANGE_AB(quot, a.data[i] / b.data[i])

ARITHMETIC_TEMPLATE
void ARITHMETIC_VECTOR::abs(const Derived& v, int first, int last) {
  if (length != v.length) resize(v.length, -1);
  if (!in_range(first, last, {&self(), &v})) return;
  for (int i = first; i <= last; ++i) data[i] = Arith::abs(v.data[i]);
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

#undef ARITHMETIC_RANGE_V
#undef ARITHMETIC_RANGE_VW
#undef ARITHMETIC_RANGE_C
#undef ARITHMETIC_RANGE_0
#undef ARITHMETIC_RANGE_AB

// ---- In-place operations: serial over this length; threaded resized to the operand first.

// Defines op(v, workers): one operand vector.
#define ARITHMETIC_INPLACE_V(op)                                                     \
  ARITHMETIC_TEMPLATE                                                                \
  Derived& ARITHMETIC_VECTOR::op(const Derived& v, ServiceThreadVector* workers) {   \
    if (!vector_ops::threaded(workers)) {                                            \
      op(v, 1, length);                                                              \
      return self();                                                                 \
    }                                                                                \
    if (length != v.length) resize(v.length, -1);                                    \
    Args args(&self(), &v);                                                          \
    vector_ops::run_body(                                                            \
        workers, args, length, Traits::arithmetic_labels.op,                         \
        [](Args& r, int first, int last, int) { r.result->op(*r.a, first, last); }); \
    return self();                                                                   \
  }

ARITHMETIC_INPLACE_V(add)
ARITHMETIC_INPLACE_V(sub)
ARITHMETIC_INPLACE_V(mul)
ARITHMETIC_INPLACE_V(div)

// Defines op(v, w, workers): one operand vector and a weight.
#define ARITHMETIC_INPLACE_VW(op)                                                            \
  ARITHMETIC_TEMPLATE                                                                        \
  Derived& ARITHMETIC_VECTOR::op(const Derived& v, Scalar w, ServiceThreadVector* workers) { \
    if (!vector_ops::threaded(workers)) {                                                    \
      op(v, w, 1, length);                                                                   \
      return self();                                                                         \
    }                                                                                        \
    if (length != v.length) resize(v.length, -1);                                            \
    Args args(&self(), &v, nullptr, nullptr, w);                                             \
    vector_ops::run_body(                                                                    \
        workers, args, length, Traits::arithmetic_labels.op,                                 \
        [](Args& r, int first, int last, int) { r.result->op(*r.a, r.x, first, last); });    \
    return self();                                                                           \
  }

ARITHMETIC_INPLACE_VW(addw)
ARITHMETIC_INPLACE_VW(subw)

// Defines op(c, workers): a constant operand.
#define ARITHMETIC_INPLACE_C(op)                                                    \
  ARITHMETIC_TEMPLATE                                                               \
  Derived& ARITHMETIC_VECTOR::op(Scalar c, ServiceThreadVector* workers) {          \
    if (!vector_ops::threaded(workers)) {                                           \
      op(c, 1, length);                                                             \
      return self();                                                                \
    }                                                                               \
    Args args(&self(), nullptr, nullptr, nullptr, c);                               \
    vector_ops::run_body(                                                           \
        workers, args, length, Traits::arithmetic_labels.op,                        \
        [](Args& r, int first, int last, int) { r.result->op(r.x, first, last); }); \
    return self();                                                                  \
  }

ARITHMETIC_INPLACE_C(addc)
ARITHMETIC_INPLACE_C(subc)
ARITHMETIC_INPLACE_C(mulc)
ARITHMETIC_INPLACE_C(divc)

// Defines op(workers): no operand.
#define ARITHMETIC_INPLACE(op)                                                                  \
  ARITHMETIC_TEMPLATE                                                                           \
  Derived& ARITHMETIC_VECTOR::op(ServiceThreadVector* workers) {                                \
    if (!vector_ops::threaded(workers)) {                                                       \
      op(1, length);                                                                            \
      return self();                                                                            \
    }                                                                                           \
    Args args(&self());                                                                         \
    vector_ops::run_body(workers, args, length, Traits::arithmetic_labels.op,                   \
                         [](Args& r, int first, int last, int) { r.result->op(first, last); }); \
    return self();                                                                              \
  }

ARITHMETIC_INPLACE(negate)
ARITHMETIC_INPLACE(abs)

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::abs(const Derived& v) {
  abs(v, 1, v.length);
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::copy(const Derived& v, ServiceThreadVector* workers) {
  if (!vector_ops::threaded(workers)) {
    copy(v);
    return self();
  }
  if (length != v.length) resize(v.length, -1);
  Args args(&self(), &v);
  vector_ops::run_body(
      workers, args, length, Traits::arithmetic_labels.copy,
      [](Args& r, int first, int last, int) { r.result->copy(*r.a, first, last); });
  return self();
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

// Defines op(a, b, workers).
#define ARITHMETIC_BINARY(op)                                                              \
  ARITHMETIC_TEMPLATE                                                                      \
  Derived& ARITHMETIC_VECTOR::op(const Derived& a, const Derived& b,                       \
                                 ServiceThreadVector* workers) {                           \
    if (!vector_ops::threaded(workers)) {                                                  \
      size_for(a, b);                                                                      \
      op(a, b, 1, a.length);                                                               \
      return self();                                                                       \
    }                                                                                      \
    if (length != a.length) resize(a.length, -1);                                          \
    Args args(&self(), &a, &b);                                                            \
    check_operand(b, length);                                                              \
    vector_ops::run_body(                                                                  \
        workers, args, length, Traits::arithmetic_labels.op,                               \
        [](Args& r, int first, int last, int) { r.result->op(*r.a, *r.b, first, last); }); \
    return self();                                                                         \
  }

ARITHMETIC_BINARY(sum)
ARITHMETIC_BINARY(diff)
ARITHMETIC_BINARY(prod)
ARITHMETIC_BINARY(quot)

#undef ARITHMETIC_INPLACE_V
#undef ARITHMETIC_INPLACE_VW
#undef ARITHMETIC_INPLACE_C
#undef ARITHMETIC_INPLACE
#undef ARITHMETIC_BINARY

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

namespace vector_arithmetic {
// The length errors of the serial combinations, raised before anything is written.
template <class V>
void check_two(const V& a, const V& b, const char* label) {
  if (a.length != b.length) length_error(a.length, b.length, label);
}
template <class V>
void check_three(const V& a, const V& b, const V& c, const char* label) {
  check_two(a, b, label);
  check_two(b, c, label);
}
}  // namespace vector_arithmetic

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::twosum(const Derived& a, const Derived& b, Scalar x) {
  vector_arithmetic::check_two(a, b, Traits::arithmetic_labels.twosum);
  size_like(a, b);
  zaxpy(self(), a, b, 1, length, x);
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::zaxpy(const Derived& a, const Derived& b, Scalar x,
                                  ServiceThreadVector* workers) {
  if (!vector_ops::threaded(workers)) return twosum(a, b, x);
  check_operands(length, {&a, &b});
  Args args(&self(), &a, &b, nullptr, x);
  vector_ops::run_body(
      workers, args, length, Traits::arithmetic_labels.zaxpy,
      [](Args& r, int first, int last, int) { zaxpy(*r.result, *r.a, *r.b, first, last, r.x); });
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::twosum(const Derived& a, const Derived& b, Scalar x, Scalar y,
                                   ServiceThreadVector* workers) {
  if (!vector_ops::threaded(workers)) {
    vector_arithmetic::check_two(a, b, Traits::arithmetic_labels.twosum);
    size_like(a, b);
    twosum(self(), a, b, 1, length, x, y);
    return self();
  }
  check_operands(length, {&a, &b});
  Args args(&self(), &a, &b, nullptr, x, y);
  vector_ops::run_body(workers, args, length, Traits::arithmetic_labels.twosum,
                       [](Args& r, int first, int last, int) {
                         twosum(*r.result, *r.a, *r.b, first, last, r.x, r.y);
                       });
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::threesum(const Derived& a, const Derived& b, const Derived& c, Scalar x,
                                     Scalar y, ServiceThreadVector* workers) {
  if (!vector_ops::threaded(workers)) {
    vector_arithmetic::check_three(a, b, c, Traits::arithmetic_labels.threesum);
    size_like(a, b);
    threesum(self(), a, b, c, 1, length, x, y);
    return self();
  }
  check_operands(length, {&a, &b, &c});
  Args args(&self(), &a, &b, &c, x, y);
  vector_ops::run_body(workers, args, length, Traits::arithmetic_labels.threesum,
                       [](Args& r, int first, int last, int) {
                         threesum(*r.result, *r.a, *r.b, *r.c, first, last, r.x, r.y);
                       });
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::threesum(const Derived& a, const Derived& b, const Derived& c, Scalar x,
                                     Scalar y, Scalar z, ServiceThreadVector* workers) {
  if (!vector_ops::threaded(workers)) {
    vector_arithmetic::check_three(a, b, c, Traits::arithmetic_labels.threesum);
    size_like(a, b);
    threesum(self(), a, b, c, 1, length, x, y, z);
    return self();
  }
  check_operands(length, {&a, &b, &c});
  Args args(&self(), &a, &b, &c, x, y, z);
  vector_ops::run_body(workers, args, length, Traits::arithmetic_labels.threesum,
                       [](Args& r, int first, int last, int) {
                         threesum(*r.result, *r.a, *r.b, *r.c, first, last, r.x, r.y, r.z);
                       });
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::twosum(Result& norm_z, Result& norm_xb, const Derived& a,
                                   const Derived& b, Scalar x) {
  vector_arithmetic::check_two(a, b, Traits::arithmetic_labels.twosum);
  size_like(a, b);
  Sum sz{};
  Sum sxb{};
  zaxpy(self(), sz, sxb, a, b, 1, length, x);
  norm_z = Arith::root(sz);
  norm_xb = Arith::root(sxb);
  return self();
}

ARITHMETIC_TEMPLATE
Derived& ARITHMETIC_VECTOR::zaxpy(Result& norm_z, Result& norm_xb, const Derived& a,
                                  const Derived& b, Scalar x, ServiceThreadVector* workers) {
  if (!vector_ops::threaded(workers)) return twosum(norm_z, norm_xb, a, b, x);
  check_operands(length, {&a, &b});
  Args args(&self(), &a, &b, nullptr, x);
  vector_ops::run_body(workers, args, length, Traits::arithmetic_labels.zaxpy,
                       [](Args& r, int first, int last, int w) {
                         zaxpy(*r.result, r.partial[w], r.partial2[w], *r.a, *r.b, first, last,
                               r.x);
                       });
  const int team = vector_ops::team_size(workers);
  norm_z = Arith::root(vector_ops::add_partials(args.partial, team));
  norm_xb = Arith::root(vector_ops::add_partials(args.partial2, team));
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
  Args args(nullptr, &self());
  vector_ops::run_body(
      workers, args, n, Traits::arithmetic_labels.selfdot,
      [](Args& r, int first, int last, int w) { r.partial[w] = Sum(r.a->selfdot(first, last)); });
  return Arith::result(vector_ops::add_partials(args.partial, vector_ops::team_size(workers)));
}

ARITHMETIC_TEMPLATE
typename ARITHMETIC_VECTOR::Result ARITHMETIC_VECTOR::dot(const Derived& v, int n,
                                                          ServiceThreadVector* workers) const {
  if (n == 0) n = length;
  check_operands(n, {&self(), &v});
  if (!vector_ops::threaded(workers)) return dot(self(), v, 1, n);
  Args args(nullptr, &self(), &v);
  vector_ops::run_body(workers, args, n, Traits::arithmetic_labels.dot,
                       [](Args& r, int first, int last, int w) {
                         r.partial[w] = Sum(dot(*r.a, *r.b, first, last));
                       });
  return Arith::result(vector_ops::add_partials(args.partial, vector_ops::team_size(workers)));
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
    Result m = 0;
    for (int i = 1; i <= n; ++i) m = std::max(m, static_cast<Result>(std::fabs(data[i])));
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

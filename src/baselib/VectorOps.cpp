// The DVector arithmetic set in its serial, range and threaded forms, and the dispatch of
// kernels onto a worker team. Each kernel runs the range form of its operation, so the three
// forms compute the same element values.
#include "VectorOps.h"

#include <cmath>
#include <initializer_list>

#include "DVector.h"

// ---- Dispatch.

int vector_ops::team_size(const ServiceThreadVector* workers) {
  // No team counts as zero workers, so callers need no null test of their own.
  return workers ? workers->count() : 0;
}

void vector_ops::run(ServiceThreadVector* workers, Kernel kernel, void* data, int n,
                     const char* label) {
  // Workers are numbered from 1 and each uses the partial-sum slot of its own number. Slot 0 is
  // unused, so the team must be smaller than the number of slots; a team of exactly that size
  // would already write past the end.
  if (team_size(workers) >= partial_slots) uncle("Worker team larger than the partial-sum slots");
  workers->parallel_service(kernel, data, n, label);
}

// Adds slots 1 to workers in a fixed order, so the result does not depend on which worker finished
// first. The total stays in extended precision until the caller rounds it.
long double vector_ops::add_partials(const long double* partial, int workers) {
  long double s = 0;
  for (int w = 1; w <= workers; ++w) s += partial[w];
  return s;
}

namespace {

using vector_ops::run_body;
using vector_ops::threaded;

// Raises the index error unless elements first..last lie in v's storage.
void check_span(const DVector& v, int first, int last) {
  // Elements count from 1. The upper test is against the storage limit, not the length, so
  // elements beyond the current length but inside the storage are accepted.
  if (first < 1) index_error(first, v.limit(), DVectorTraits::family, v.name);
  if (last > v.limit()) index_error(last, v.limit(), DVectorTraits::family, v.name);
}

// Sum of term(i) over first..last in extended precision, on four interleaved accumulators
// (element i on accumulator (i - first) mod 4, added as (s0 + s1) + (s2 + s3) at the end).
// One chain of x87 additions waits on each addition's latency; four keep the adder busy, so
// the reductions stay limited by memory rather than by the adder. The grouping depends only
// on the range, so a given range always gives the same sum.
template <class Term>
long double extended_sum(int first, int last, Term term) {
  long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int i = first;
  // The loop takes only full groups of four. For 1..10 it runs at i = 1 and i = 5 and stops at 9,
  // leaving element 9 for s0 and element 10 for s1 below.
  for (; i + 3 <= last; i += 4) {
    s0 += term(i);
    s1 += term(i + 1);
    s2 += term(i + 2);
    s3 += term(i + 3);
  }
  if (i <= last) s0 += term(i++);
  if (i <= last) s1 += term(i++);
  if (i <= last) s2 += term(i);
  return (s0 + s1) + (s2 + s3);
}

// False for an empty range (last < first); raises the index error unless first..last lies
// in the storage of every vector.
bool in_range(int first, int last, std::initializer_list<const DVector*> vectors) {
  // Tested before any vector is looked at, so an empty vector, whose range is 1..0, passes quietly
  // instead of raising an error.
  if (last < first) return false;
  for (const DVector* v : vectors) check_span(*v, first, last);
  return true;
}

}  // namespace

// Asks only that the storage holds n elements; the operand's length may be shorter or longer than
// n.
void DVector::check_operand(const DVector& v, int n) {
  if (v.limit() < n) index_error(n, v.limit(), DVectorTraits::family, v.name);
}

namespace {
void check_operands(int n, std::initializer_list<const DVector*> operands) {
  for (const DVector* v : operands) DVector::check_operand(*v, n);
}
}  // namespace

// ---- Range forms: the kernels' bodies.

void DVector::copy(const DVector& v, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = v.data[i];
}

void DVector::negate(int first, int last) {
  if (!in_range(first, last, {this})) return;
  for (int i = first; i <= last; ++i) data[i] = -data[i];
}

void DVector::abs(int first, int last) {
  if (!in_range(first, last, {this})) return;
  // Negative zero is not less than zero, so it keeps its sign, and a NaN passes through unchanged.
  for (int i = first; i <= last; ++i) data[i] = data[i] < 0 ? -data[i] : data[i];
}

void DVector::abs(const DVector& v, int first, int last) {
  // The one range form that resizes this vector. Once the lengths agree the step does nothing, so
  // the length must already match before ranges are split among threads.
  if (length != v.length) resize(v.length, -1);
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = v.data[i] < 0 ? -v.data[i] : v.data[i];
}

void DVector::add(const DVector& v, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] + v.data[i];
}

void DVector::sub(const DVector& v, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] - v.data[i];
}

void DVector::mul(const DVector& v, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] * v.data[i];
}

// A zero divisor is not tested for; the element then becomes an infinity or a NaN by the usual
// floating-point rules.
void DVector::div(const DVector& v, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] / v.data[i];
}

// Adds w times v to this vector: with data 1, v 2 and w 3 the element becomes 7.
void DVector::addw(const DVector& v, double w, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = v.data[i] * w + data[i];
}

void DVector::subw(const DVector& v, double w, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] - v.data[i] * w;
}

void DVector::addc(double c, int first, int last) {
  if (!in_range(first, last, {this})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] + c;
}

void DVector::subc(double c, int first, int last) {
  if (!in_range(first, last, {this})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] - c;
}

void DVector::mulc(double c, int first, int last) {
  if (!in_range(first, last, {this})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] * c;
}

void DVector::divc(double c, int first, int last) {
  if (!in_range(first, last, {this})) return;
  for (int i = first; i <= last; ++i) data[i] = data[i] / c;
}

// The result may be the same vector as a or b, because element i is read before it is written and
// no other element depends on it. The same holds for diff, prod and quot.
void DVector::sum(const DVector& a, const DVector& b, int first, int last) {
  if (!in_range(first, last, {this, &a, &b})) return;
  for (int i = first; i <= last; ++i) data[i] = a.data[i] + b.data[i];
}

void DVector::diff(const DVector& a, const DVector& b, int first, int last) {
  if (!in_range(first, last, {this, &a, &b})) return;
  for (int i = first; i <= last; ++i) data[i] = a.data[i] - b.data[i];
}

void DVector::prod(const DVector& a, const DVector& b, int first, int last) {
  if (!in_range(first, last, {this, &a, &b})) return;
  for (int i = first; i <= last; ++i) data[i] = a.data[i] * b.data[i];
}

void DVector::quot(const DVector& a, const DVector& b, int first, int last) {
  if (!in_range(first, last, {this, &a, &b})) return;
  for (int i = first; i <= last; ++i) data[i] = a.data[i] / b.data[i];
}

void DVector::copy_swapped(const DVector& v, int first, int last) {
  if (!in_range(first, last, {this, &v})) return;
  for (int i = first; i <= last; ++i) {
    // The swapped value is kept in an integer, since its bytes need not form a meaningful double
    // and a floating-point load could alter some NaN patterns. memcpy moves the bits without
    // breaking the aliasing rules. Swapping twice restores the original.
    uint64_t bits;
    memcpy(&bits, &v.data[i], sizeof bits);
    bits = __builtin_bswap64(bits);
    memcpy(&data[i], &bits, sizeof bits);
  }
}

// The sum runs in extended precision but is rounded to double on return, so a worker's share is
// already rounded when the shares are added up.
double DVector::selfdot(int first, int last) const {
  if (!in_range(first, last, {this})) return 0;
  const double* x = data;
  return static_cast<double>(extended_sum(first, last, [x](int i) { return x[i] * x[i]; }));
}

// Works on two given vectors and touches no object of its own, which lets both the serial member
// and the worker kernel use it. Widening one factor makes the whole product extended.
double DVector::dot(const DVector& a, const DVector& b, int first, int last) {
  if (!in_range(first, last, {&a, &b})) return 0;
  const double* x = a.data;
  const double* y = b.data;
  return static_cast<double>(
      extended_sum(first, last, [x, y](int i) { return static_cast<long double>(x[i]) * y[i]; }));
}

void DVector::zaxpy(DVector& out, const DVector& a, const DVector& b, int first, int last,
                    double x) {
  if (!in_range(first, last, {&out, &a, &b})) return;
  // With x widened, the product and the sum are both formed in extended precision and rounded just
  // once, on storing. The result is a + x * b.
  const long double lx = x;
  for (int i = first; i <= last; ++i) out.data[i] = static_cast<double>(a.data[i] + lx * b.data[i]);
}

// Also returns the sums of squares of the result and of x * b. They are left without the square
// root because shares of several workers can be added only as squares.
void DVector::zaxpy(DVector& out, long double& norm_z_sum, long double& norm_xb_sum,
                    const DVector& a, const DVector& b, int first, int last, double x) {
  // Set before the range test, so a worker with an empty range contributes zero rather than
  // whatever its slot held.
  norm_z_sum = 0;
  norm_xb_sum = 0;
  if (!in_range(first, last, {&out, &a, &b})) return;
  const long double lx = x;
  // Two interleaved pairs of sums (even and odd offsets from first), for the reason given
  // at extended_sum.
  long double sz0 = 0, sz1 = 0, sxb0 = 0, sxb1 = 0;
  auto step = [&](int i, long double& sz, long double& sxb) {
    const long double xb = lx * b.data[i];
    // z is rounded to the stored double before it is squared, so its sum describes the values
    // really written, while xb stays extended. With a = 1, b = 2 and x = 3, xb is 6 and z is 7,
    // which adds 36 and 49.
    const double z = static_cast<double>(xb + a.data[i]);
    out.data[i] = z;
    sz += z * z;
    sxb += xb * xb;
  };
  int i = first;
  // For 1..5 the pairs are (1,2) and (3,4), and element 5 goes to the even sums after the loop.
  for (; i + 1 <= last; i += 2) {
    step(i, sz0, sxb0);
    step(i + 1, sz1, sxb1);
  }
  if (i <= last) step(i, sz0, sxb0);
  norm_z_sum = sz0 + sz1;
  norm_xb_sum = sxb0 + sxb1;
}

// Both operands have a factor here: out = x * a + y * b, rounded once per element.
void DVector::twosum(DVector& out, const DVector& a, const DVector& b, int first, int last,
                     double x, double y) {
  if (!in_range(first, last, {&out, &a, &b})) return;
  const long double lx = x;
  const long double ly = y;
  for (int i = first; i <= last; ++i)
    out.data[i] = static_cast<double>(lx * a.data[i] + ly * b.data[i]);
}

// Only b and c are weighted, by x and y; a enters with factor 1.
void DVector::threesum(DVector& out, const DVector& a, const DVector& b, const DVector& c,
                       int first, int last, double x, double y) {
  if (!in_range(first, last, {&out, &a, &b, &c})) return;
  const long double lx = x;
  const long double ly = y;
  for (int i = first; i <= last; ++i)
    out.data[i] = static_cast<double>(a.data[i] + lx * b.data[i] + ly * c.data[i]);
}

// All three operands are weighted; the extra argument z is what separates this overload from the
// one above.
void DVector::threesum(DVector& out, const DVector& a, const DVector& b, const DVector& c,
                       int first, int last, double x, double y, double z) {
  if (!in_range(first, last, {&out, &a, &b, &c})) return;
  const long double lx = x;
  const long double ly = y;
  const long double lz = z;
  for (int i = first; i <= last; ++i)
    out.data[i] = static_cast<double>(lx * a.data[i] + ly * b.data[i] + lz * c.data[i]);
}

// ---- In-place operations: serial over this length; threaded resized to the operand first.

// Defines op(v, workers) for an in-place operation with one operand vector.
#define DVECTOR_INPLACE_V(op, label)                                                              \
  DVector& DVector::op(const DVector& v, ServiceThreadVector* workers) {                          \
    if (!threaded(workers)) {                                                                     \
      op(v, 1, length);                                                                           \
      return *this;                                                                               \
    }                                                                                             \
    if (length != v.length) resize(v.length, -1);                                                 \
    VectorOpArgs args(this, &v);                                                                  \
    run_body(workers, args, length, label,                                                        \
             [](VectorOpArgs& r, int first, int last, int) { r.result->op(*r.a, first, last); }); \
    return *this;                                                                                 \
  }

// The serial branch calls the three-argument range form, which raises the index error if v's
// storage is shorter than this length. In the threaded branch the lambda captures nothing, so
// workers see the operation only through args. That object lives on the caller's stack and must
// outlast their work.
DVECTOR_INPLACE_V(add, "DVector::add")
DVECTOR_INPLACE_V(sub, "DVector::sub")
DVECTOR_INPLACE_V(mul, "DVector::mul")
DVECTOR_INPLACE_V(div, "DVector::div")

// Defines op(v, w, workers): one operand vector and a weight.
#define DVECTOR_INPLACE_VW(op, label)                                                      \
  DVector& DVector::op(const DVector& v, double w, ServiceThreadVector* workers) {         \
    if (!threaded(workers)) {                                                              \
      op(v, w, 1, length);                                                                 \
      return *this;                                                                        \
    }                                                                                      \
    if (length != v.length) resize(v.length, -1);                                          \
    VectorOpArgs args(this, &v, nullptr, nullptr, w);                                      \
    run_body(workers, args, length, label, [](VectorOpArgs& r, int first, int last, int) { \
      r.result->op(*r.a, r.x, first, last);                                                \
    });                                                                                    \
    return *this;                                                                          \
  }

DVECTOR_INPLACE_VW(addw, "DVector::addw")
DVECTOR_INPLACE_VW(subw, "DVector::subw")

// Defines op(c, workers): a constant operand.
#define DVECTOR_INPLACE_C(op, label)                                                             \
  DVector& DVector::op(double c, ServiceThreadVector* workers) {                                 \
    if (!threaded(workers)) {                                                                    \
      op(c, 1, length);                                                                          \
      return *this;                                                                              \
    }                                                                                            \
    VectorOpArgs args(this, nullptr, nullptr, nullptr, c);                                       \
    run_body(workers, args, length, label,                                                       \
             [](VectorOpArgs& r, int first, int last, int) { r.result->op(r.x, first, last); }); \
    return *this;                                                                                \
  }

DVECTOR_INPLACE_C(addc, "DVector::addc")
DVECTOR_INPLACE_C(subc, "DVector::subc")
DVECTOR_INPLACE_C(mulc, "DVector::mulc")
DVECTOR_INPLACE_C(divc, "DVector::divc")

// Defines op(workers): no operand.
#define DVECTOR_INPLACE(op, label)                                                          \
  DVector& DVector::op(ServiceThreadVector* workers) {                                      \
    if (!threaded(workers)) {                                                               \
      op(1, length);                                                                        \
      return *this;                                                                         \
    }                                                                                       \
    VectorOpArgs args(this);                                                                \
    run_body(workers, args, length, label,                                                  \
             [](VectorOpArgs& r, int first, int last, int) { r.result->op(first, last); }); \
    return *this;                                                                           \
  }

DVECTOR_INPLACE(negate, "DVector::negate")
DVECTOR_INPLACE(abs, "DVector::abs")

DVector& DVector::abs(const DVector& v) {
  // The sizing is done by the range form, so this vector takes over v's length there.
  abs(v, 1, v.length);
  return *this;
}

DVector& DVector::copy(const DVector& v, ServiceThreadVector* workers) {
  if (!threaded(workers)) {
    copy(v);
    return *this;
  }
  // Resizing happens here, before the team starts, because the range form run by the workers does
  // not resize and the storage must not move under them.
  if (length != v.length) resize(v.length, -1);
  VectorOpArgs args(this, &v);
  run_body(workers, args, length, "DVector::copy",
           [](VectorOpArgs& r, int first, int last, int) { r.result->copy(*r.a, first, last); });
  return *this;
}

// ---- Two-operand results.

void DVector::size_for(const DVector& a, const DVector& b) {
  // The number of elements that both operands could hold, which may be more than either length.
  const int both = std::min(a.limit(), b.limit());
  // With this length and limit 4, a of length 4 and limit 8, and b of length and limit 6, both is
  // 6 and the storage is enlarged, although the result has only 4 elements.
  if (limit() < b.length && (a.length != length || limit() < both)) resize(a.length, both);
  // An a longer than b (and than this storage) must still fit.
  if (limit() < a.length) resize(a.length, -1);
  // Needed when no resize took place: the storage is then large enough already and only the length
  // has to follow a. Old elements are not cleared, as the operation overwrites 1..length.
  length = a.length;
}

// Defines op(a, b, workers).
#define DVECTOR_BINARY(op, label)                                                          \
  DVector& DVector::op(const DVector& a, const DVector& b, ServiceThreadVector* workers) { \
    if (!threaded(workers)) {                                                              \
      size_for(a, b);                                                                      \
      op(a, b, 1, a.length);                                                               \
      return *this;                                                                        \
    }                                                                                      \
    if (length != a.length) resize(a.length, -1);                                          \
    VectorOpArgs args(this, &a, &b);                                                       \
    check_operand(b, length);                                                              \
    run_body(workers, args, length, label, [](VectorOpArgs& r, int first, int last, int) { \
      r.result->op(*r.a, *r.b, first, last);                                               \
    });                                                                                    \
    return *this;                                                                          \
  }

// The length of a decides the size of the result; b only needs storage for that many elements. In
// the threaded branch b is checked before the team starts, so a short operand raises its error in
// the calling thread and not in a worker.
DVECTOR_BINARY(sum, "DVector::sum")
DVECTOR_BINARY(diff, "DVector::diff")
DVECTOR_BINARY(prod, "DVector::prod")
DVECTOR_BINARY(quot, "DVector::quot")

#undef DVECTOR_INPLACE_V
#undef DVECTOR_INPLACE_VW
#undef DVECTOR_INPLACE_C
#undef DVECTOR_INPLACE
#undef DVECTOR_BINARY

// ---- Linear combinations.

void DVector::size_like(const DVector& a, const DVector& b) {
  // The result takes b's length. Callers compare the operand lengths first, so a's would do
  // equally well. When the length already matches, the storage is left as it is.
  if (b.length != length) resize(b.length, std::min(a.limit(), b.limit()));
}

// Computes a + x * b. The lengths are compared before the resize, so a mismatch is reported while
// this vector is still unchanged.
DVector& DVector::twosum(const DVector& a, const DVector& b, double x) {
  if (a.length != b.length) length_error(a.length, b.length, "DVector::twosum");
  size_like(a, b);
  zaxpy(*this, a, b, 1, length, x);
  return *this;
}

DVector& DVector::zaxpy(const DVector& a, const DVector& b, double x,
                        ServiceThreadVector* workers) {
  if (!threaded(workers)) return twosum(a, b, x);
  // Unlike the serial path, the threaded one does not resize: it computes as many elements as this
  // vector already has. The caller must set the length beforehand, and both operands need storage
  // for it.
  check_operands(length, {&a, &b});
  VectorOpArgs args(this, &a, &b, nullptr, x);
  run_body(workers, args, length, "DVector::zaxpy", [](VectorOpArgs& r, int first, int last, int) {
    zaxpy(*r.result, *r.a, *r.b, first, last, r.x);
  });
  return *this;
}

// Computes x * a + y * b, with the same split as zaxpy: the serial path compares lengths and sizes
// the result, the threaded path works over the present length.
DVector& DVector::twosum(const DVector& a, const DVector& b, double x, double y,
                         ServiceThreadVector* workers) {
  if (!threaded(workers)) {
    if (a.length != b.length) length_error(a.length, b.length, "DVector::twosum");
    size_like(a, b);
    twosum(*this, a, b, 1, length, x, y);
    return *this;
  }
  check_operands(length, {&a, &b});
  VectorOpArgs args(this, &a, &b, nullptr, x, y);
  run_body(workers, args, length, "DVector::twosum", [](VectorOpArgs& r, int first, int last, int) {
    // Calls the static range form, picked by its leading output vector; r.x and r.y are the
    // factors stored in args.
    twosum(*r.result, *r.a, *r.b, first, last, r.x, r.y);
  });
  return *this;
}

namespace {
// Two comparisons are enough, since a equal to b and b equal to c leaves nothing else to differ.
// The first unequal pair is the one reported.
void check_three(const DVector& a, const DVector& b, const DVector& c) {
  if (a.length != b.length) length_error(a.length, b.length, "DVector::threesum");
  if (b.length != c.length) length_error(b.length, c.length, "DVector::threesum");
}
}  // namespace

// Computes a + x * b + y * c.
DVector& DVector::threesum(const DVector& a, const DVector& b, const DVector& c, double x, double y,
                           ServiceThreadVector* workers) {
  if (!threaded(workers)) {
    check_three(a, b, c);
    // Sizing by a and b alone covers c's length too, because check_three has just found all three
    // equal. Running that check first also keeps this vector unchanged on a mismatch.
    size_like(a, b);
    threesum(*this, a, b, c, 1, length, x, y);
    return *this;
  }
  // The threaded path relies on the length this vector already has; each operand is checked for
  // storage of that size before the workers start.
  check_operands(length, {&a, &b, &c});
  VectorOpArgs args(this, &a, &b, &c, x, y);
  run_body(workers, args, length, "DVector::threesum",
           [](VectorOpArgs& r, int first, int last, int) {
             threesum(*r.result, *r.a, *r.b, *r.c, first, last, r.x, r.y);
           });
  return *this;
}

// Computes x * a + y * b + z * c, so that a is weighted as well. Sizing and checks follow the
// two-factor form.
DVector& DVector::threesum(const DVector& a, const DVector& b, const DVector& c, double x, double y,
                           double z, ServiceThreadVector* workers) {
  if (!threaded(workers)) {
    check_three(a, b, c);
    size_like(a, b);
    threesum(*this, a, b, c, 1, length, x, y, z);
    return *this;
  }
  check_operands(length, {&a, &b, &c});
  VectorOpArgs args(this, &a, &b, &c, x, y, z);
  run_body(workers, args, length, "DVector::threesum",
           [](VectorOpArgs& r, int first, int last, int) {
             threesum(*r.result, *r.a, *r.b, *r.c, first, last, r.x, r.y, r.z);
           });
  return *this;
}

// Besides a + x * b this yields the Euclidean norms of the result and of x * b. For a = (1,1), b =
// (1,2) and x = 2 the result is (3,5), so norm_z is the root of 34 and norm_xb the root of 20.
DVector& DVector::twosum(double& norm_z, double& norm_xb, const DVector& a, const DVector& b,
                         double x) {
  if (a.length != b.length) length_error(a.length, b.length, "DVector::twosum");
  size_like(a, b);
  long double sz = 0;
  long double sxb = 0;
  // The two sums select the range form that gathers squares while it writes; the roots are taken
  // once it has covered the whole range.
  zaxpy(*this, sz, sxb, a, b, 1, length, x);
  norm_z = static_cast<double>(std::sqrt(sz));
  norm_xb = static_cast<double>(std::sqrt(sxb));
  return *this;
}

DVector& DVector::zaxpy(double& norm_z, double& norm_xb, const DVector& a, const DVector& b,
                        double x, ServiceThreadVector* workers) {
  if (!threaded(workers)) return twosum(norm_z, norm_xb, a, b, x);
  check_operands(length, {&a, &b});
  VectorOpArgs args(this, &a, &b, nullptr, x);
  run_body(workers, args, length, "DVector::zaxpy",
           [](VectorOpArgs& r, int first, int last, int w) {
             // Each worker writes only its own slot in the two arrays and its own range of the
             // result, so no lock is needed.
             zaxpy(*r.result, r.partial[w], r.partial2[w], *r.a, *r.b, first, last, r.x);
           });
  const int team = vector_ops::team_size(workers);
  // The shares must be added before the root is taken: shares 9 and 16 give the root of 25, which
  // is 5, whereas adding their roots would give 7.
  norm_z = static_cast<double>(std::sqrt(vector_ops::add_partials(args.partial, team)));
  norm_xb = static_cast<double>(std::sqrt(vector_ops::add_partials(args.partial2, team)));
  return *this;
}

// ---- Reductions.

double DVector::selfdot(int n, ServiceThreadVector* workers) const {
  // A zero n stands for the whole vector, so a caller cannot ask for a sum over no elements this
  // way. Any other n may exceed the length as long as the storage holds it.
  if (n == 0) n = length;
  check_operand(*this, n);
  if (!threaded(workers)) {
    const double* x = data;
    return static_cast<double>(
        extended_sum(1, n, [x](int i) { return static_cast<long double>(x[i]) * x[i]; }));
  }
  // There is no result vector in a reduction; the operand goes into the a field and the sums come
  // back through partial.
  VectorOpArgs args(nullptr, this);
  run_body(workers, args, n, "DVector::selfdot", [](VectorOpArgs& r, int first, int last, int w) {
    // Each share arrives rounded to double, and the grouping depends on how the range was split,
    // so the last digits can differ from the serial sum and between team sizes.
    r.partial[w] = r.a->selfdot(first, last);
  });
  return static_cast<double>(
      vector_ops::add_partials(args.partial, vector_ops::team_size(workers)));
}

double DVector::dot(const DVector& v, int n, ServiceThreadVector* workers) const {
  if (n == 0) n = length;
  check_operand(*this, n);
  // Both vectors are checked for n elements here, so a v with too little storage is reported
  // before any worker runs.
  check_operand(v, n);
  // The leading vector argument selects the static range form, the same one that each worker calls
  // on its share below.
  if (!threaded(workers)) return dot(*this, v, 1, n);
  VectorOpArgs args(nullptr, this, &v);
  run_body(workers, args, n, "DVector::dot", [](VectorOpArgs& r, int first, int last, int w) {
    r.partial[w] = dot(*r.a, *r.b, first, last);
  });
  // Read only after run_body returns, when the workers' slots are filled; the shares are added in
  // extended precision and rounded at the end.
  return static_cast<double>(
      vector_ops::add_partials(args.partial, vector_ops::team_size(workers)));
}

// The arithmetic set of the floating-point vector families (double, float, complex) as one
// template: serial, range and threaded forms of every operation, with each family's
// precision rules supplied by a small arithmetic policy.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "math/ComplexHelpers.h"
#include "math/DComplex.h"
#include "vector/VectorHeader.h"
#include "vector/VectorOps.h"

class ServiceThreadVector;

// The labels of the arithmetic set, handed to the worker team and used in the length errors.
struct ArithmeticLabels {
  const char* negate;
  const char* abs;
  const char* copy;
  const char* add;
  const char* addw;
  const char* addc;
  const char* sub;
  const char* subw;
  const char* subc;
  const char* mul;
  const char* mulc;
  const char* div;
  const char* divc;
  const char* sum;
  const char* diff;
  const char* prod;
  const char* quot;
  const char* selfdot;
  const char* dot;
  const char* zaxpy;
  const char* twosum;
  const char* threesum;
};

// Defines the family's arithmetic labels ("DVector::add" ...) in its traits.
#define VECTOR_ARITHMETIC_TEXTS(Family)                                             \
  static constexpr ArithmeticLabels arithmetic_labels = {                           \
      #Family "::negate", #Family "::abs",     #Family "::copy", #Family "::add",   \
      #Family "::addw",   #Family "::addc",    #Family "::sub",  #Family "::subw",  \
      #Family "::subc",   #Family "::mul",     #Family "::mulc", #Family "::div",   \
      #Family "::divc",   #Family "::sum",     #Family "::diff", #Family "::prod",  \
      #Family "::quot",   #Family "::selfdot", #Family "::dot",  #Family "::zaxpy", \
      #Family "::twosum", #Family "::threesum"};

// ---- Arithmetic policies: how a family computes.
//
// Element-wise operations compute in the element type. The combinations twosum, threesum and
// zaxpy widen operands and coefficients to Wide, compute the whole right-hand side there and
// round once to the element. Reductions accumulate in Sum (also the type of the per-worker
// slots) and return Result. selfdot squares by serial_square in its serial form and by
// range_square in its range form and in the worker kernels; the norms of twosum and zaxpy
// add stored_square of each stored result and wide_square of each increment.

// Doubles: combinations and sums in the 80-bit extended format, rounded to double once. The
// serial selfdot squares in extended precision, its range form and kernels in double.
struct DoubleArithmetic {
  static constexpr bool real = true;
  using Element = double;
  using Scalar = double;
  using Wide = long double;
  using Sum = long double;
  using Result = double;
  static constexpr int lanes = 4;       // accumulators of a range sum (VectorOps.h)
  static constexpr int norm_lanes = 2;  // pairs of accumulators of zaxpy with norms

  static Wide widen(double x) { return x; }
  static double narrow(Wide x) { return static_cast<double>(x); }
  // -x when x < 0, else x (-0 and NaN unchanged).
  static double abs(double x) { return x < 0 ? -x : x; }
  static Sum serial_square(double x) { return static_cast<Sum>(x) * x; }
  static Sum range_square(double x) { return x * x; }
  static Sum product(double a, double b) { return static_cast<Sum>(a) * b; }
  static Sum stored_square(double z) { return z * z; }
  static Sum wide_square(Wide d) { return d * d; }
  static Result result(Sum s) { return static_cast<double>(s); }
  static Result root(Sum s) { return static_cast<double>(std::sqrt(s)); }
  static double byte_swapped(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    bits = __builtin_bswap64(bits);
    memcpy(&x, &bits, sizeof bits);
    return x;
  }
};

// Floats: element arithmetic in single precision; combinations in double rounded once to
// float; every sum in double, elements widened before they are squared or multiplied in
// every form, so that the number of workers never turns a finite sum into an overflow.
struct FloatArithmetic {
  static constexpr bool real = true;
  using Element = float;
  using Scalar = float;
  using Wide = double;
  using Sum = double;
  using Result = double;
  static constexpr int lanes = 1;
  static constexpr int norm_lanes = 1;

  static Wide widen(float x) { return x; }
  static float narrow(Wide x) { return static_cast<float>(x); }
  static float abs(float x) { return x < 0 ? -x : x; }
  static Sum serial_square(float x) { return static_cast<double>(x) * static_cast<double>(x); }
  static Sum range_square(float x) { return serial_square(x); }
  static Sum product(float a, float b) { return static_cast<double>(a) * static_cast<double>(b); }
  static Sum stored_square(float z) { return serial_square(z); }
  static Sum wide_square(Wide d) { return d * d; }
  static Result result(Sum s) { return s; }
  static Result root(Sum s) { return std::sqrt(s); }
  static float byte_swapped(float x) {
    uint32_t bits;
    memcpy(&bits, &x, sizeof bits);
    bits = __builtin_bswap32(bits);
    memcpy(&x, &bits, sizeof bits);
    return x;
  }
};

// Complex doubles: complex arithmetic without conjugation; sums are complex sums in double
// (real and imaginary parts separately) added in index order; the norms of twosum and zaxpy
// are Complex_root_abs of the unconjugated sums of squares, as a real part with imaginary
// part 0.
struct ComplexArithmetic {
  static constexpr bool real = false;
  using Element = DComplex;
  using Scalar = DComplex;
  using Wide = DComplex;
  using Sum = DComplex;
  using Result = DComplex;
  static constexpr int lanes = 1;
  static constexpr int norm_lanes = 1;

  static Wide widen(const DComplex& x) { return x; }
  static DComplex narrow(const Wide& x) { return x; }
  // |x| + 0i.
  static DComplex abs(const DComplex& x) { return {modulus(x), 0}; }
  static Sum serial_square(const DComplex& x) { return square(x); }
  static Sum range_square(const DComplex& x) { return square(x); }
  static Sum product(const DComplex& a, const DComplex& b) { return a * b; }
  static Sum stored_square(const DComplex& z) { return square(z); }
  static Sum wide_square(const Wide& d) { return square(d); }
  static Result result(const Sum& s) { return s; }
  static Result root(const Sum& s) { return {Complex_root_abs(s.re, s.im), 0}; }
  // Each 8-byte part reversed in place (a byte-order conversion of both doubles).
  static DComplex byte_swapped(const DComplex& x) {
    return {DoubleArithmetic::byte_swapped(x.re), DoubleArithmetic::byte_swapped(x.im)};
  }
};

// Result of minmax_index: positions of the first minimum and maximum and their values.
template <class T>
struct BasicMinMaxIndex {
  int32_t min_index = 0;
  int32_t max_index = 0;
  T min = 0;
  T max = 0;
};

// The arithmetic set of a floating-point family, between the family's storage base (Base:
// VectorHeader or ScalarVector over the family traits) and the family class Derived. The
// traits carry the policy (Arith) and the labels (VECTOR_ARITHMETIC_TEXTS).
//
// Forms: a serial form; a threaded form taking a worker team as its last argument, which runs
// the serial form when the team is null or has one thread; and a range form over elements
// first..last (no team, no resize, no length check) that computes exactly what the kernel of
// the same operation computes for that range. The kernels run the range forms, so the three
// forms give the same element values. Operands shorter than the elements worked on raise
// the index error. The members are defined in VectorArithmetic.inl and instantiated once per
// family in its source file.
template <class Derived, class Base>
class ArithmeticVector : public Base {
public:
  using Traits = typename Base::traits;
  using Arith = typename Traits::Arith;
  using Element = typename Base::Element;
  using Scalar = typename Arith::Scalar;
  using Wide = typename Arith::Wide;
  using Sum = typename Arith::Sum;
  using Result = typename Arith::Result;
  using MinMax = BasicMinMaxIndex<Element>;
  static_assert(std::is_same_v<Element, typename Arith::Element>, "policy of another element");

  using Base::Base;
  using Base::copy;
  using Base::data;
  using Base::length;
  using Base::limit;
  using Base::name;
  using Base::resize;

  // ---- In-place operations. Threaded forms resize this vector to the operand's length when
  // they differ; serial forms run over this length without resizing.

  // -x: the sign flipped, also of 0 and NaN (both parts of a complex number).
  Derived& negate(ServiceThreadVector* workers = nullptr);
  // The family's absolute value: -x when x < 0 (-0 and NaN unchanged); |x| + 0i for complex.
  Derived& abs(ServiceThreadVector* workers = nullptr);
  Derived& add(const Derived& v, ServiceThreadVector* workers = nullptr);
  // x + v*w and x - v*w.
  Derived& addw(const Derived& v, Scalar w, ServiceThreadVector* workers = nullptr);
  Derived& sub(const Derived& v, ServiceThreadVector* workers = nullptr);
  Derived& subw(const Derived& v, Scalar w, ServiceThreadVector* workers = nullptr);
  Derived& mul(const Derived& v, ServiceThreadVector* workers = nullptr);
  Derived& div(const Derived& v, ServiceThreadVector* workers = nullptr);
  Derived& addc(Scalar c, ServiceThreadVector* workers = nullptr);
  Derived& subc(Scalar c, ServiceThreadVector* workers = nullptr);
  Derived& mulc(Scalar c, ServiceThreadVector* workers = nullptr);
  Derived& divc(Scalar c, ServiceThreadVector* workers = nullptr);
  // Serial: copy (v); threaded: resized to v's length when it differs, then copied.
  Derived& copy(const Derived& v, ServiceThreadVector* workers);
  // this = a op b over a's length. Serial: grows to (a.length, min(a.limit, b.limit)) when
  // the limit is below b.length and the length or limit does not fit; threaded: resized to
  // a's length when it differs.
  Derived& sum(const Derived& a, const Derived& b, ServiceThreadVector* workers = nullptr);
  Derived& diff(const Derived& a, const Derived& b, ServiceThreadVector* workers = nullptr);
  Derived& prod(const Derived& a, const Derived& b, ServiceThreadVector* workers = nullptr);
  Derived& quot(const Derived& a, const Derived& b, ServiceThreadVector* workers = nullptr);
  // Serial |v|: resized to v's length when it differs.
  Derived& abs(const Derived& v);

  // ---- Serial element-wise functions outside the threaded set.

  // x = c - x.
  void rsubc(Scalar c);
  // x = v_i * c over this length, no resize; v must be at least as long.
  void mulc(Scalar c, const Derived& v);
  // Elements of v with the bytes of each number reversed (a byte-order conversion); resized
  // to v when the length differs or the limit is smaller.
  void copy_swapped(const Derived& v);

  // ---- Linear combinations, computed in Wide and rounded once per element. The serial forms
  // check that the operands have equal lengths ("Length Error %d:%d in <Family>::twosum" or
  // "... ::threesum", nothing written) and resize to (b.length, min(a.limit, b.limit)) when
  // the length differs; the threaded forms run over this length with no check and no resize.

  Derived& twosum(const Derived& a, const Derived& b, Scalar x);  // a + x*b
  Derived& zaxpy(const Derived& a, const Derived& b, Scalar x, ServiceThreadVector* workers);
  Derived& twosum(const Derived& a, const Derived& b, Scalar x, Scalar y,
                  ServiceThreadVector* workers = nullptr);  // x*a + y*b
  Derived& threesum(const Derived& a, const Derived& b, const Derived& c, Scalar x, Scalar y,
                    ServiceThreadVector* workers = nullptr);  // a + x*b + y*c
  Derived& threesum(const Derived& a, const Derived& b, const Derived& c, Scalar x, Scalar y,
                    Scalar z, ServiceThreadVector* workers = nullptr);  // x*a + y*b + z*c
  // a + x*b with the norms of the result and of the increment x*b: the roots (Arith::root)
  // of the sums of their squares. An empty result gives both norms 0.
  Derived& twosum(Result& norm_z, Result& norm_xb, const Derived& a, const Derived& b, Scalar x);
  Derived& zaxpy(Result& norm_z, Result& norm_xb, const Derived& a, const Derived& b, Scalar x,
                 ServiceThreadVector* workers);

  // ---- Reductions over elements 1..n (n = 0: this length). Threaded: each worker's partial
  // is its range form's result, the partials added in worker order 1, 2, ... in Sum.

  // Sum of squares (for complex the unconjugated x*x).
  Result selfdot(int n, ServiceThreadVector* workers = nullptr) const;
  // Sum of this_i * v_i (v not conjugated).
  Result dot(const Derived& v, int n, ServiceThreadVector* workers = nullptr) const;

  // ---- Range forms.

  void copy(const Derived& v, int first, int last);
  void negate(int first, int last);
  void abs(int first, int last);
  // Resized to v's length when it differs, then |v_i| over the range.
  void abs(const Derived& v, int first, int last);
  void add(const Derived& v, int first, int last);
  void sub(const Derived& v, int first, int last);
  void mul(const Derived& v, int first, int last);
  void div(const Derived& v, int first, int last);
  void addw(const Derived& v, Scalar w, int first, int last);
  void subw(const Derived& v, Scalar w, int first, int last);
  void addc(Scalar c, int first, int last);
  void subc(Scalar c, int first, int last);
  void mulc(Scalar c, int first, int last);
  void divc(Scalar c, int first, int last);
  void sum(const Derived& a, const Derived& b, int first, int last);
  void diff(const Derived& a, const Derived& b, int first, int last);
  void prod(const Derived& a, const Derived& b, int first, int last);
  void quot(const Derived& a, const Derived& b, int first, int last);
  void copy_swapped(const Derived& v, int first, int last);
  // Sum of range_square over the range.
  Result selfdot(int first, int last) const;
  static Result dot(const Derived& a, const Derived& b, int first, int last);
  static void zaxpy(Derived& out, const Derived& a, const Derived& b, int first, int last,
                    Scalar x);
  // Also returns the sums of the stored results squared and of the increments squared,
  // without the roots.
  static void zaxpy(Derived& out, Sum& norm_z_sum, Sum& norm_xb_sum, const Derived& a,
                    const Derived& b, int first, int last, Scalar x);
  static void twosum(Derived& out, const Derived& a, const Derived& b, int first, int last,
                     Scalar x, Scalar y);
  static void threesum(Derived& out, const Derived& a, const Derived& b, const Derived& c,
                       int first, int last, Scalar x, Scalar y);
  static void threesum(Derived& out, const Derived& a, const Derived& b, const Derived& c,
                       int first, int last, Scalar x, Scalar y, Scalar z);

  // ---- Searches, extremes, totals and norms of the real families (n leading elements,
  // 0 meaning the whole length), accumulated in Sum.

  // First element whose value truncated to a 32-bit integer has the magnitude of x truncated
  // the same way (values outside the integer range truncate to the most negative integer,
  // as the processor's conversion does).
  int find_magnitude(Element x) const requires Base::traits::Arith::real;
  // Positions and values of the first minimum and maximum (strict comparisons; a NaN never
  // changes the record); restarted from 0, 0, the largest value and its negative unless
  // carry_on.
  void minmax_index(MinMax& record, bool carry_on) const requires Base::traits::Arith::real;
  // Sum of the elements; 0 when empty.
  Result total() const requires Base::traits::Arith::real;
  Result maxabs(int n) const requires Base::traits::Arith::real;
  Result mean_abs(int n) const requires Base::traits::Arith::real;
  Result rms(int n) const requires Base::traits::Arith::real;
  // p-norm mean: p = 1, 2, 4, 8 by the closed forms, p > 8 the maximum norm, any other p by
  // exp(log(s/n)/p) with s = sum of |x|^p.
  Result norm(int p, int n) const requires Base::traits::Arith::real;

  // Raises the index error unless v's storage holds elements 1..n.
  static void check_operand(const Derived& v, int n);

protected:
  // The resize of serial twosum and threesum: to (b.length, min(a.limit, b.limit)) when the
  // length differs from b's.
  void size_like(const Derived& a, const Derived& b);
  // The resize of the serial two-operand results (sum, diff, prod, quot).
  void size_for(const Derived& a, const Derived& b);
  // Raises the index error unless elements first..last lie in v's storage.
  static void check_span(const Derived& v, int first, int last);
  // check_operand (v, n) of each operand.
  static void check_operands(int n, std::initializer_list<const Derived*> operands);
  // False for an empty range (last < first); raises the index error unless first..last lies
  // in the storage of every vector.
  static bool in_range(int first, int last, std::initializer_list<const Derived*> vectors);
  // The length error ("Length Error %d:%d in <label>") of the first neighbouring pair of
  // operands whose lengths differ, raised before anything is written.
  static void check_lengths(std::initializer_list<const Derived*> operands, const char* label);

  // ---- The dispatchers: every operation is its element rule handed to one of these, so
  // that the serial, range and team forms of all of them share one loop and one sizing rule.

  // out_i = element(i) for i in first..last, after the index checks of out and the operands;
  // an empty range does nothing.
  template <class ElementRule>
  static void assign(Derived& out, int first, int last,
                     std::initializer_list<const Derived*> operands, ElementRule element);
  // An in-place operation whose range form is range(first, last): serially over this length;
  // on a team over chunks of this length, after resizing this vector to the operand's length
  // when it differs (no operand: no resize).
  template <class Range>
  Derived& in_place(const Derived* operand, ServiceThreadVector* workers, const char* label,
                    Range range);
  // A two-operand result this = a op b: serially sized by size_for and run over a's length;
  // on a team resized to a's length, b checked to hold it, and run over chunks.
  template <class Range>
  Derived& binary(const Derived& a, const Derived& b, ServiceThreadVector* workers,
                  const char* label, Range range);
  // A linear combination of the operands: serially their lengths checked (check_lengths),
  // sized by size_like of the first two and run over this length; on a team every operand
  // checked to hold this length and run over chunks of it.
  template <class Range>
  Derived& combination(std::initializer_list<const Derived*> operands,
                       ServiceThreadVector* workers, const char* label, Range range);

private:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }
  static constexpr const ArithmeticLabels& labels = Traits::arithmetic_labels;
};

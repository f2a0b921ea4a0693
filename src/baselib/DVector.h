// DVector: the 1-based vector of doubles: solution, residual, weight, coordinate and table
// vectors of the engine and the work vectors of its solvers.
#pragma once

#include <cstdint>

#include "BStringVector.h"
#include "LVector.h"
#include "ScalarVector.h"

class RANTABLE;
class ServiceThreadVector;

struct DVectorTraits : VectorTraitsBase<double> {
  VECTOR_FAMILY_TEXTS(DVector, "DVECTORREF")
  // " %s" with the value's significant-digit text (width = digits).
  static void print_value(FILE* file, const double& x, int digits);
};

// Result of DVector::minmax_index.
struct MinMaxIndex {
  int32_t min_index = 0;
  int32_t max_index = 0;
  double min = 0;
  double max = 0;
};

// Sums marked "extended" are accumulated in the 80-bit long double of x86-64 and rounded to
// double once at the end.
//
// The arithmetic set (negate, abs, copy, add, addw, addc, sub, subw, subc, mul, mulc, div,
// divc, sum, diff, prod, quot, selfdot, dot, zaxpy, twosum, threesum) comes in a serial form,
// a range form over elements first..last and a threaded form taking a worker team as its last
// argument; a null team or a team of one thread runs the serial form. Those are defined in
// VectorOps.cpp beside their kernels.
class DVector : public ScalarVector<DVectorTraits> {
public:
  using ScalarVector::copy;
  using ScalarVector::ScalarVector;

  // ---- Searches and element-wise functions.

  // First element whose value truncated to a 32-bit integer has the magnitude of x truncated
  // the same way (values outside the integer range truncate to the most negative integer,
  // as the processor's conversion does).
  int find_magnitude(double x) const;
  // element = c - element.
  void rsubc(double c);
  // element i = v_i * c over this length, no resize; v must be at least as long.
  void mulc(double c, const DVector& v);
  // this = v * c (nothing when v is this vector); grows to v's length and limit when needed.
  void scale(const DVector& v, double c);
  // element i = 1 / v_i, 1e300 for a zero element; resized to v when the length differs or
  // the limit is smaller.
  void reciprocal(const DVector& v);
  // Square roots in place / of v; an element that is not >= 0 raises "Negative Square Root"
  // with the elements before it already replaced.
  void vsqrt();
  void vsqrt(const DVector& v);
  // Square roots of the magnitudes.
  void sqrt_abs();
  void sqrt_abs(const DVector& v);
  // Elements of v with their eight bytes reversed (a byte-order conversion).
  void copy_swapped(const DVector& v);
  // element = a + r*(b - a) when a is not 0, r*b when b is not 1, else r; r from table.
  void random_fill(RANTABLE& table, double a, double b);
  // element at+i-1 = v_i (add_sub: +=); "Subvector overrun" when v does not fit, the index
  // error when at < 1.
  void set_sub(const DVector& v, int at);
  void add_sub(const DVector& v, int at);

  // ---- Extremes, totals and norms (n leading elements, 0 meaning the whole length).

  // out[0] = smallest, out[1] = largest; for an empty vector the largest double and its negative.
  void range(double out[2]) const;
  // Indices and values of the first minimum and maximum; restarted unless carry_on.
  void minmax_index(MinMaxIndex& record, bool carry_on) const;
  // Sum of the elements, extended; 0 when empty.
  double total() const;
  double maxabs(int n) const;
  double mean_abs(int n) const;
  double rms(int n) const;
  // p-norm mean: p = 1, 2, 4, 8 by the closed forms, p > 8 the maximum norm, any other p
  // by exp(log(s/n)/p) with s = sum of |x|^p.
  double norm(int p, int n) const;

  // ---- Integration and interpolation (this vector holds ordinates y over ascending x of
  // the same length, at least two points; hint as for locate).

  // Trapezoid integral of y over x.
  double integral(const DVector& x) const;
  // This vector becomes the running trapezoid integral of y over x.
  void integral_cumulative(const DVector& y, const DVector& x);
  // Linear interpolation at t, the end intervals extended outside the table.
  double interp(const DVector& x, int* hint, double t) const;
  // Linear interpolation clamped to y[1] and y[n] outside the table.
  double interp_clamped(const DVector& x, int* hint, double t) const;
  // y2 = second derivatives of the natural cubic spline through (x, y).
  void spline(DVector& y2, const DVector& x) const;
  // Spline value at t, clamped to y[1] and y[n] outside the table.
  double splint(const DVector& y2, const DVector& x, int* hint, double t) const;
  // Spline slope at t (not clamped).
  double spline_slope(const DVector& y2, const DVector& x, int* hint, double t) const;
  // Slope and curvature of the parabola through each point and its two neighbours.
  void quadratic_coeff(DVector& slopes, DVector& curvatures, const DVector& x) const;
  // Blend of the parabolas of the interval's two ends, clamped outside the table.
  double quadratic_interp(const DVector& curvatures, const DVector& slopes, const DVector& x,
                          int* hint, double t) const;

  // ---- Labelled prints (values by BString::set_real).

  // "%s\n" with the title, then per element "(%s.%d) %8s\n": the name selected by element i
  // of name_index (a 1-based vector of name positions, such as an NVector), element i of
  // numbers, and the value. Elements max(first, 1) .. last, or .. length when last is 0 or
  // not below the length.
  template <class NameIndex>
  void print_named(FILE* file, int first, int last, const NameIndex& name_index,
                   const LVector& numbers, const BStringVector& names, const char* title) const;
  // "%s\n" with the title, then "(%s%d) %8s\n": prefix, a count from 1, the value.
  void print_indexed(FILE* file, int first, int last, const char* prefix, const char* title) const;

  // ---- Arithmetic set (VectorOps.cpp).

  DVector& negate(ServiceThreadVector* workers = nullptr);
  DVector& abs(ServiceThreadVector* workers = nullptr);
  // Threaded forms resize this vector to v's length when they differ; serial forms run over
  // this length without resizing.
  DVector& add(const DVector& v, ServiceThreadVector* workers = nullptr);
  DVector& addw(const DVector& v, double w, ServiceThreadVector* workers = nullptr);
  DVector& sub(const DVector& v, ServiceThreadVector* workers = nullptr);
  DVector& subw(const DVector& v, double w, ServiceThreadVector* workers = nullptr);
  DVector& mul(const DVector& v, ServiceThreadVector* workers = nullptr);
  DVector& div(const DVector& v, ServiceThreadVector* workers = nullptr);
  DVector& addc(double c, ServiceThreadVector* workers = nullptr);
  DVector& subc(double c, ServiceThreadVector* workers = nullptr);
  DVector& mulc(double c, ServiceThreadVector* workers = nullptr);
  DVector& divc(double c, ServiceThreadVector* workers = nullptr);
  // Serial: copy (v); threaded: resized to v's length when it differs, then copied.
  DVector& copy(const DVector& v, ServiceThreadVector* workers);
  // this = a op b over a's length.
  DVector& sum(const DVector& a, const DVector& b, ServiceThreadVector* workers = nullptr);
  DVector& diff(const DVector& a, const DVector& b, ServiceThreadVector* workers = nullptr);
  DVector& prod(const DVector& a, const DVector& b, ServiceThreadVector* workers = nullptr);
  DVector& quot(const DVector& a, const DVector& b, ServiceThreadVector* workers = nullptr);
  // Serial |v|: resized to v's length when it differs.
  DVector& abs(const DVector& v);

  // Linear combinations, extended precision, one rounding per element. The serial forms check
  // that the operands have equal lengths ("Length Error %d:%d in DVector::twosum" or
  // "... DVector::threesum") and size the result; the threaded forms run over this length.
  DVector& twosum(const DVector& a, const DVector& b, double x);  // a + x*b
  DVector& zaxpy(const DVector& a, const DVector& b, double x, ServiceThreadVector* workers);
  DVector& twosum(const DVector& a, const DVector& b, double x, double y,
                  ServiceThreadVector* workers = nullptr);  // x*a + y*b
  DVector& threesum(const DVector& a, const DVector& b, const DVector& c, double x, double y,
                    ServiceThreadVector* workers = nullptr);  // a + x*b + y*c
  DVector& threesum(const DVector& a, const DVector& b, const DVector& c, double x, double y,
                    double z, ServiceThreadVector* workers = nullptr);  // x*a + y*b + z*c
  // a + x*b, with norm_z = |result| and norm_xb = |x*b| (square roots of extended sums).
  DVector& twosum(double& norm_z, double& norm_xb, const DVector& a, const DVector& b, double x);
  DVector& zaxpy(double& norm_z, double& norm_xb, const DVector& a, const DVector& b, double x,
                 ServiceThreadVector* workers);

  // Reductions over elements 1..n (n = 0: this length).
  double selfdot(int n, ServiceThreadVector* workers = nullptr) const;
  double dot(const DVector& v, int n, ServiceThreadVector* workers = nullptr) const;

  // Range forms over first..last: no team, no resize, no length check; each computes what
  // the kernel of the same operation computes for that range.
  void copy(const DVector& v, int first, int last);
  void negate(int first, int last);
  void abs(int first, int last);
  // Resized to v's length when it differs, then |v_i| over the range.
  void abs(const DVector& v, int first, int last);
  void add(const DVector& v, int first, int last);
  void sub(const DVector& v, int first, int last);
  void mul(const DVector& v, int first, int last);
  void div(const DVector& v, int first, int last);
  void addw(const DVector& v, double w, int first, int last);
  void subw(const DVector& v, double w, int first, int last);
  void addc(double c, int first, int last);
  void subc(double c, int first, int last);
  void mulc(double c, int first, int last);
  void divc(double c, int first, int last);
  void sum(const DVector& a, const DVector& b, int first, int last);
  void diff(const DVector& a, const DVector& b, int first, int last);
  void prod(const DVector& a, const DVector& b, int first, int last);
  void quot(const DVector& a, const DVector& b, int first, int last);
  void copy_swapped(const DVector& v, int first, int last);
  // Squares in double, sum extended, rounded to double.
  double selfdot(int first, int last) const;
  // Products and sum extended, rounded to double.
  static double dot(const DVector& a, const DVector& b, int first, int last);
  static void zaxpy(DVector& out, const DVector& a, const DVector& b, int first, int last,
                    double x);
  // Also returns the extended sums of the new elements squared and of (x*b_i) squared.
  static void zaxpy(DVector& out, long double& norm_z_sum, long double& norm_xb_sum,
                    const DVector& a, const DVector& b, int first, int last, double x);
  static void twosum(DVector& out, const DVector& a, const DVector& b, int first, int last,
                     double x, double y);
  static void threesum(DVector& out, const DVector& a, const DVector& b, const DVector& c,
                       int first, int last, double x, double y);
  static void threesum(DVector& out, const DVector& a, const DVector& b, const DVector& c,
                       int first, int last, double x, double y, double z);

  // Raises the index error unless v's storage holds elements 1..n.
  static void check_operand(const DVector& v, int n);

private:
  // Last element of the labelled prints.
  int print_end(int last) const;
  // The resize of serial twosum and threesum: to (b.length, min(a.limit, b.limit)) when the
  // length differs from b's.
  void size_like(const DVector& a, const DVector& b);
  // The resize of the serial two-operand results (sum, diff, prod, quot).
  void size_for(const DVector& a, const DVector& b);
};

template <class NameIndex>
void DVector::print_named(FILE* file, int first, int last, const NameIndex& name_index,
                          const LVector& numbers, const BStringVector& names,
                          const char* title) const {
  fprintf(file, "%s\n", vector_header::text_or_empty(title));
  BString text;
  for (int i = std::max(first, 1), end = print_end(last); i <= end; ++i) {
    text.set_real(data[i]);
    fprintf(file, "(%s.%d) %8s\n", names[static_cast<int>(name_index[i])].c_str(), numbers[i],
            text.c_str());
  }
}

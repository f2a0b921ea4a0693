// DVector: the 1-based vector of doubles: solution, residual, weight, coordinate and table
// vectors of the engine and the work vectors of its solvers.
#pragma once

#include <cstdint>

#include "text/BStringVector.h"
#include "vector/LVector.h"
#include "vector/ScalarVector.h"
#include "vector/VectorArithmetic.h"

class RANTABLE;
class ServiceThreadVector;

struct DVectorTraits : VectorTraitsBase<double> {
  VECTOR_FAMILY_TEXTS(DVector, "DVECTORREF")
  VECTOR_ARITHMETIC_TEXTS(DVector)
  using Arith = DoubleArithmetic;
  // " %s" with the value's significant-digit text (width = digits).
  static void print_value(FILE* file, const double& x, int digits);
};

// Result of DVector::minmax_index.
using MinMaxIndex = BasicMinMaxIndex<double>;

// Sums marked "extended" are accumulated in the 80-bit long double of x86-64 and rounded to
// double once at the end.
//
// The arithmetic set (negate, abs, copy, add, addw, addc, sub, subw, subc, mul, mulc, div,
// divc, sum, diff, prod, quot, selfdot, dot, zaxpy, twosum, threesum) in its serial, range
// and threaded forms, rsubc, mulc (c, v), copy_swapped, find_magnitude and the extremes,
// totals and norms (minmax_index, total, maxabs, mean_abs, rms, norm) come from the
// ArithmeticVector template (VectorArithmetic.h) with the extended-precision policy
// DoubleArithmetic; it is instantiated for DVector in VectorOps.cpp.
class DVector : public ArithmeticVector<DVector, ScalarVector<DVectorTraits>> {
public:
  using ArithmeticVector::ArithmeticVector;

  // ---- Element-wise functions.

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
  // element = a + r*(b - a) when a is not 0, r*b when b is not 1, else r; r from table.
  void random_fill(RANTABLE& table, double a, double b);
  // element at+i-1 = v_i (add_sub: +=); "Subvector overrun" when v does not fit, the index
  // error when at < 1.
  void set_sub(const DVector& v, int at);
  void add_sub(const DVector& v, int at);

  // out[0] = smallest, out[1] = largest; for an empty vector the largest double and its negative.
  void range(double out[2]) const;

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

private:
  // Last element of the labelled prints.
  int print_end(int last) const;
};

extern template class ArithmeticVector<DVector, ScalarVector<DVectorTraits>>;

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

// dnurbcurve: a B-spline knot vector of degree 1 to 3 with precomputed reciprocal spans; it
// locates parameters, evaluates the basis and its derivatives, and evaluates curves whose
// control data are passed in. The spline data tables evaluate through it on many threads.
#pragma once

#include <cstdint>

#include "dense/DBandMatrix.h"
#include "dense/DMatrix.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DPoint4Vector.h"
#include "vector/DVector.h"
#include "base/RTException.h"

// Result and search hint of one caller's location of a parameter. A curve shared by several
// threads is evaluated with one record per thread (the evaluations write nothing else), and
// the caller reads the range fields of its own record after its evaluation.
struct NurbCursor {
  // Last knot interval found: where the next search begins (0: from scratch).
  int32_t hint = 0;
  // 1 when the last located parameter lay outside the knots by more than half an end span.
  int32_t out_of_range = 0;
  // That parameter, before clamping.
  double out_x = 0;
};

// Nonzero basis values of one span, index 0..degree.
using NurbBasis = double[4];
// Derivatives of orders 0..3 of the nonzero basis functions, [function][order].
using NurbBasisTable = double[4][4];

class dnurbcurve {
public:
  dnurbcurve() = default;
  dnurbcurve(const dnurbcurve&) = delete;
  dnurbcurve& operator=(const dnurbcurve&) = delete;

  // ---- Knot set-up (each builder ends with extend_ends and inverse_spans).

  // Stores n and degree (1, 2 or 3; n at least degree + 1, else a clear error), hint 0,
  // m = n - degree; sizes the knot and reciprocal vectors.
  void set_size(int n, int degree);
  // t_i = i.
  void make_uniform(int n, int degree, bool periodic);
  // t_i = (i - 1) step.
  void make_uniform_step(int n, int degree, bool periodic, double step);
  // n = v's length; t_i = v_i for i = 1 .. m+1.
  void set_knots(const DVector& v, int degree, bool periodic);
  // Knots at the interpolation parameters: n = L for degree 1, L + 2 for degree 3; degree 2
  // leaves a knot without a parameter and is refused.
  void set_interpolation_knots(const DVector& params, int degree, bool periodic);
  // Cumulative chord lengths of the points, from 0.
  void make_chord_length2(const DPoint2Vector& P, int degree, bool periodic);
  void make_chord_length3(const DPoint3Vector& P, int degree, bool periodic);
  // The knots beyond the ends: periodic repeats of the end spans, or the end knots repeated.
  void extend_ends(bool periodic);
  // inv1, inv2, inv3 from the knots (0 for an empty span).
  void inverse_spans();

  // ---- Location and basis. x is clamped into the knot range in place. Without a cursor
  // the curve's own record is used (one thread only).

  // Span s in 1..m of x (Algorithms of the location: t_s <= x < t_{s+1} inside).
  int locate(double& x, NurbCursor* cursor = nullptr) const;
  void basis(NurbBasis out, double x, int s) const;
  void basis_d1(NurbBasis out, double x, int s) const;
  void basis_d2(NurbBasis out, double x, int s) const;
  int basis_at(NurbBasis out, double& x, NurbCursor* cursor = nullptr) const;
  int basis_d1_at(NurbBasis out, double& x, NurbCursor* cursor = nullptr) const;
  int basis_d2_at(NurbBasis out, double& x, NurbCursor* cursor = nullptr) const;
  // Order 0, 1 or 2; any other raises "Derivative order not supported".
  int basis_order(NurbBasis out, double& x, int order, NurbCursor* cursor = nullptr) const;
  // Orders 0..count (count <= 3; orders above the degree are 0) on span s.
  void basis_all(NurbBasisTable out, int s, int count, double x) const;
  // One whole basis function: N_{j-2,3} for degree 3, N_{j-1,p} for degrees 1 and 2; 0
  // outside its support.
  double basis_function(int j, double x) const;
  double basis_function_d1(int j, double x) const;
  double basis_function_d2(int j, double x) const;
  // The same with j the span of x.
  double basis_function(double& x, NurbCursor* cursor = nullptr) const;
  double basis_function_d1(double& x, NurbCursor* cursor = nullptr) const;
  double basis_function_d2(double& x, NurbCursor* cursor = nullptr) const;

  // ---- Curve evaluation: order 0, 1 or 2 gives the value, first or second derivative.
  // Control vectors must hold at least n controls.

  double value(const DVector& c, int order, double& x, NurbCursor* cursor = nullptr) const;
  void point2(DPoint2& out, const DPoint2Vector& P, int order, double& x,
              NurbCursor* cursor = nullptr) const;
  void point3(DPoint3& out, const DPoint3Vector& P, int order, double& x,
              NurbCursor* cursor = nullptr) const;
  // out is sized to M's columns; out_k = sum N_j M(s+j, k).
  void vector(DVector& out, const DMatrix& M, int order, double& x,
              NurbCursor* cursor = nullptr) const;
  double component(const DMatrix& M, int k, int order, double& x,
                   NurbCursor* cursor = nullptr) const;
  // Weighted sums of (value, weight) controls: out = (sum N w v, sum N w).
  void weighted_value(double out[2], const DPoint2Vector& P, int order, double& x,
                      NurbCursor* cursor = nullptr) const;
  void weighted_point2(DPoint3& out, const DPoint3Vector& P, int order, double& x,
                       NurbCursor* cursor = nullptr) const;
  void weighted_point3(DPoint4& out, const DPoint4Vector& P, int order, double& x,
                       NurbCursor* cursor = nullptr) const;
  // Weights in M's last column J: out_k = sum N w M(., k) for k < J, out_J = sum N w.
  void weighted_vector(DVector& out, const DMatrix& M, int order, double& x,
                       NurbCursor* cursor = nullptr) const;
  // The rational curve or its first (order 1) or second (order 2 and above) derivative.
  double rational_value(const DPoint2Vector& P, int order, double& x,
                        NurbCursor* cursor = nullptr) const;
  // The rational curve of M's first J - 1 columns over the weights in column J; out is sized
  // to J - 1. The sums are kept in the calling thread's NurbWork.
  void rinterp(DVector& out, const DMatrix& M, int order, double& x,
               NurbCursor* cursor = nullptr) const;
  void rinterp2(double out[2], const DPoint3Vector& P, int order, double& x,
                NurbCursor* cursor = nullptr) const;
  void rinterp3(double out[3], const DPoint4Vector& P, int order, double& x,
                NurbCursor* cursor = nullptr) const;

  // ---- Interpolation (cubic B-spline with natural ends, through the band LU).

  // Cubic interpolation of the rows of D (L >= 2 rows) at the L parameters: C receives L + 2
  // rows of control points, one column per column of D. The degree must be 3.
  void interpolate(DMatrix& C, const DVector& params, const DMatrix& D, int degree,
                   bool periodic);

  // The cubic interpolation system with natural ends at the parameters, factored: the knots
  // are set at the parameters and band holds the factors (rows as interpolate describes).
  // Solving it for the right-hand side (v_1, 0, v_2 .. v_(L-1), 0, v_L) gives the controls.
  void interpolation_system(DBandMatrix& band, const DVector& params, bool periodic);

  // Knot t_i, i from 1 - degree to n + 1.
  double t(int i) const { return knots[i + offset]; }

  uint8_t periodic = 0;
  uint8_t degree = 0;
  int32_t n = 0;
  int32_t m = 0;
  // The curve's own location record, used when no cursor is passed.
  mutable NurbCursor location;
  // t_i is knots[i + offset]; inv1, inv2, inv3 use the same offset (= degree).
  DVector knots;
  DVector inv1, inv2, inv3;
  uint8_t offset = 0;

  static constexpr const char* bad_order = "Derivative order not supported";
  static constexpr const char* bad_degree = "dnurbcurve: degree must be 1, 2 or 3";
  static constexpr const char* too_few_controls =
      "dnurbcurve: fewer control points than the degree needs";
  static constexpr const char* no_degree2_interpolation =
      "dnurbcurve: degree 2 interpolation knots are not supported";
  static constexpr const char* interpolation_degree = "dnurbcurve::interpolate: degree must be 3";
  static constexpr const char* too_few_parameters =
      "dnurbcurve::interpolate: at least two parameters are needed";
  static constexpr const char* unordered_parameters =
      "dnurbcurve::interpolate: the parameters must ascend strictly";
  static constexpr const char* singular_interpolation =
      "dnurbcurve::interpolate: the parameters do not give a solvable system";

protected:
  // The interpolation over a data accessor get(i, j), i = 1..L (the parameters' length),
  // j = 1..J.
  template <class Get>
  void interpolate_columns(DMatrix& C, const DVector& params, int J, Get get, int degree,
                           bool periodic);

private:
  double& tk(int i) { return knots[i + offset]; }
  // 1/(t_{a+L} - t_a) for span lengths L = 1, 2, 3 (0 for an empty span).
  double recip(int a, int L) const;
  // Span and basis of the given order at x (locate first).
  int basis_of(NurbBasis out, double& x, int order, NurbCursor* cursor) const;
  // One whole basis function's derivative of the given order.
  double whole_function(int j, double x, int order) const;
  // Raises unless a control list holds n controls.
  void check_controls(int count, const char* where) const;
  // Weighted sums of orders 0..count and the rational curve of components 1..J-1 (weights
  // in component J) into out, from a control accessor get(i, k).
  template <class Get>
  void rational(double* out, int J, Get get, int order, double& x, NurbCursor* cursor,
                bool thread_work) const;
};

// Cubic interpolation with natural ends: a band system of L + 2 rows with one diagonal on
// each side, factored once and solved once per data column.
template <class Get>
void dnurbcurve::interpolate_columns(DMatrix& C, const DVector& params, int J, Get get,
                                     int p, bool is_periodic) {
  if (p != 3) trap(interpolation_degree);
  const int L = params.length;
  const int rows = L + 2;
  DBandMatrix band;
  interpolation_system(band, params, is_periodic);
  if (C.I != rows || C.J != J) C.Resize(rows, J, 0);
  DVector rhs(rows), x;
  for (int j = 1; j <= J; ++j) {
    rhs[1] = get(1, j);
    rhs[2] = 0;
    for (int i = 3; i <= L; ++i) rhs[i] = get(i - 1, j);
    rhs[L + 1] = 0;
    rhs[L + 2] = get(L, j);
    band.LUSolve(x, rhs);
    for (int i = 1; i <= rows; ++i) C(i, j) = x[i];
  }
}

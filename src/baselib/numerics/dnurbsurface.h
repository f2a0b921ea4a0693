// dnurbsurface: the tensor product of two dnurbcurve knot vectors (u and v). It evaluates
// surfaces and their mixed partial derivatives for controls passed in, and turns a
// two-dimensional data table into a surface, bilinear or bicubic.
#pragma once

#include <cstdint>

#include "dense/DBandLU.h"
#include "dense/DMatrix.h"
#include "geometry/DPoint.h"
#include "dense/DPoint2Matrix.h"
#include "dense/DPoint3Matrix.h"
#include "dense/DPoint4Matrix.h"
#include "geometry/DPoint4Vector.h"
#include "dense/DTensor3.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "numerics/dnurbcurve.h"

// One caller's location records on both axes and the range flags of its last evaluation.
struct NurbSurfaceCursor {
  NurbCursor u, v;
  // 1 when u lay more than half an end span outside, plus 2 for v; 0 when neither.
  int32_t flags = 0;
  // The coordinates that lay outside, before clamping.
  double u_out = 0, v_out = 0;
};

namespace nurb_surface {
struct Sums;
}

class dnurbsurface {
public:
  dnurbsurface() = default;
  dnurbsurface(const dnurbsurface&) = delete;
  dnurbsurface& operator=(const dnurbsurface&) = delete;

  // ---- Evaluations at (u, v), each coordinate clamped in place. Without a cursor the
  // surface's own record is used (one thread only). With s_u, s_v the spans and N_i, M_j the
  // nonzero basis values of u and v: control (s_u + i, s_v + j).

  // Scalar controls: C[alpha][beta].
  double value(double& u, double& v, const DVector2& C, NurbSurfaceCursor* cursor = nullptr) const;
  // out_k = sum N_i M_j T(s_u + i, s_v + j, k) for k = 1 .. out's current length.
  void vector(DVector& out, double& u, double& v, const DTensor3& T,
              NurbSurfaceCursor* cursor = nullptr) const;
  // out (count+1 square, count reduced to the smaller degree) entry (k+1, l+1) =
  // d^(k+l)/du^k dv^l of the scalar surface.
  void derivatives(DMatrix& out, double& u, double& v, const DVector2& C, int count,
                   NurbSurfaceCursor* cursor = nullptr) const;
  // Slice k+1, row l+1 of out holds the J components of d^(k+l)/du^k dv^l.
  void vector_derivatives(DTensor3& out, double& u, double& v, const DTensor3& T, int count,
                          NurbSurfaceCursor* cursor = nullptr) const;

  // ---- Point controls: nested vectors of DPoint2 or DPoint3 lists arranged like the scalar
  // controls (C[alpha][beta]), or for DPoint4 controls an array of DPoint4Vector lists
  // indexed from 1. In the weighted and rational forms the last coordinate is the weight.

  template <class Controls>
  void point2(DPoint2& out, double& u, double& v, const Controls& C,
              NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void point3(DPoint3& out, double& u, double& v, const Controls& C,
              NurbSurfaceCursor* cursor = nullptr) const;
  // Derivative tables as for derivatives, of plane or space points.
  template <class Controls>
  void derivatives2(DPoint2Matrix& out, double& u, double& v, const Controls& C, int count,
                    NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void derivatives3(DPoint3Matrix& out, double& u, double& v, const Controls& C, int count,
                    NurbSurfaceCursor* cursor = nullptr) const;
  // Adds (sum N M w v, sum N M w) of (value, weight) controls to out.
  template <class Controls>
  void weighted_value(double out[2], double& u, double& v, const Controls& C,
                      NurbSurfaceCursor* cursor = nullptr) const;
  // Adds the weighted coordinate sums and the weight sum of (x, y, w) controls to out.
  template <class Controls>
  void weighted_point2(DPoint3& out, double& u, double& v, const Controls& C,
                       NurbSurfaceCursor* cursor = nullptr) const;
  // The same for DPoint4 controls (x, y, z, w).
  template <class Controls>
  void weighted_point3(DPoint4& out, double& u, double& v, const Controls& C,
                       NurbSurfaceCursor* cursor = nullptr) const;
  // Derivative tables of the weighted sums, zeroed first.
  template <class Controls>
  void weighted_derivatives(DPoint2Matrix& out, double& u, double& v, const Controls& C,
                            int count, NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void weighted_derivatives2(DPoint3Matrix& out, double& u, double& v, const Controls& C,
                             int count, NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void weighted_derivatives3(DPoint4Matrix& out, double& u, double& v, const Controls& C,
                             int count, NurbSurfaceCursor* cursor = nullptr) const;
  // The rational surface: weighted sums over the weight sum (a zero weight sum divides by 1).
  template <class Controls>
  double rational_value(double& u, double& v, const Controls& C,
                        NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void rational_point2(double out[2], double& u, double& v, const Controls& C,
                       NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void rational_point3(DPoint3& out, double& u, double& v, const Controls& C,
                       NurbSurfaceCursor* cursor = nullptr) const;
  // Derivatives of the rational surface up to total order 2 (count reduced to the smaller
  // degree and to 2; entries of higher total order are 0).
  template <class Controls>
  void rational_derivatives(DMatrix& out, double& u, double& v, const Controls& C, int count,
                            NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void rational_derivatives2(DPoint2Matrix& out, double& u, double& v, const Controls& C,
                             int count, NurbSurfaceCursor* cursor = nullptr) const;
  template <class Controls>
  void rational_derivatives3(DPoint3Matrix& out, double& u, double& v, const Controls& C,
                             int count, NurbSurfaceCursor* cursor = nullptr) const;

  // ---- Building from a table: u axis values U (nu), v axis values V (nv), data D[i][j] at
  // (U_i, V_j).

  // Degree 1: bilinear (controls = data); degree 3: bicubic interpolation; any other degree
  // raises "Unimplemented Nurb Degree". The axes ascend strictly and D has their shape.
  void build(const DVector& U, const DVector& V, const DVector2& D, int degree, bool periodic);
  // Knot vectors of both axes at the axis values and the bicubic interpolation system of
  // (nu + 2)(nv + 2) equations, control (alpha, beta) being unknown (alpha - 1)(nv + 2) + beta.
  void build_system(const DVector& U, const DVector& V, int degree, bool periodic);
  // Bicubic interpolation with natural ends: the surface passes through every data point and
  // its corner controls equal the corner data.
  void interpolate(const DVector& U, const DVector& V, const DVector2& D, bool periodic);
  // The same surface from rows R[j][i] at (U_i, V_j) (one row over u per v value, the data
  // tables' layout), solved one axis at a time: the tensor system factors into the curve
  // interpolations over u (one per row) and over v (one per resulting control column), each
  // system factored once; O(nu nv) work in place of the whole band system.
  void interpolate_axes(const DVector& U, const DVector& V, const DVector2& R);

  // Locates both coordinates and sets the range flags of the record.
  void locate(double& u, double& v, int& su, int& sv, NurbSurfaceCursor& c) const;

  dnurbcurve u_knots;
  dnurbcurve v_knots;
  // The surface's own record, used when no cursor is passed.
  mutable NurbSurfaceCursor location;
  // Control P(alpha, beta) of a table is slice alpha, row beta, column 1.
  DTensor3 controls;
  // The bicubic interpolation system; empty except during a build. The system is not
  // symmetric; its unknowns couple only within one control row or column of their own, so
  // it is a band and is solved directly by the pivoting band LU.
  DBandLU system;

  static constexpr const char* bad_degree = "Unimplemented Nurb Degree";
  static constexpr const char* bad_axis =
      "dnurbsurface: table axes need at least two strictly ascending values";
  static constexpr const char* singular_system =
      "dnurbsurface: the table axes do not give a solvable system";

private:
  NurbSurfaceCursor& record(NurbSurfaceCursor* cursor) const { return cursor ? *cursor : location; }
  // Check that the scalar controls cover the knot vectors' control points.
  void check_controls(const DVector2& C, const char* where) const;
  void check_controls(const DTensor3& T, const char* where) const;
  template <class Controls>
  void check_points(const Controls& C, const char* where) const;
  // Sums of the derivatives (k, l), k and l up to count (reduced to the smaller degree and
  // returned), of the controls' components, weighted by their last one when asked.
  template <class Controls>
  int gather(nurb_surface::Sums& S, double& u, double& v, const Controls& C, int count,
             bool weighted, NurbSurfaceCursor* cursor, const char* where) const;
  template <class Matrix, class Controls>
  void point_derivatives(Matrix& out, double& u, double& v, const Controls& C, int count,
                         bool weighted, NurbSurfaceCursor* cursor, const char* where) const;
  template <class Matrix, class Controls>
  void rational_table(Matrix& out, double& u, double& v, const Controls& C, int count,
                      NurbSurfaceCursor* cursor, const char* where) const;
};

#include "numerics/dnurbsurface.inl"

// dnurbsurface: the tensor product of two dnurbcurve knot vectors (u and v). It evaluates
// surfaces and their mixed partial derivatives for controls passed in, and turns a
// two-dimensional data table into a surface, bilinear or bicubic.
#pragma once

#include <cstdint>

#include "DBandLU.h"
#include "DMatrix.h"
#include "DTensor3.h"
#include "DVector.h"
#include "DVector2.h"
#include "dnurbcurve.h"

// One caller's location records on both axes and the range flags of its last evaluation.
struct NurbSurfaceCursor {
  NurbCursor u, v;
  // 1 when u lay more than half an end span outside, plus 2 for v; 0 when neither.
  int32_t flags = 0;
  // The coordinates that lay outside, before clamping.
  double u_out = 0, v_out = 0;
};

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
};

// Tensor-product B-spline surfaces: location on both knot vectors with the range flags,
// scalar and component evaluations with their mixed derivatives, and the table builds.
#include "dnurbsurface.h"

#include <algorithm>

#include "RTException.h"
#include "TraceGuard.h"

// Overwrites u and v with their clamped values. The flags start afresh on every call, and 3 means
// both axes were outside; u_out and v_out keep older values unless their flag is set.
void dnurbsurface::locate(double& u, double& v, int& su, int& sv, NurbSurfaceCursor& c) const {
  su = u_knots.locate(u, &c.u);
  sv = v_knots.locate(v, &c.v);
  c.flags = 0;
  if (c.u.out_of_range) {
    c.flags |= 1;
    c.u_out = c.u.out_x;
  }
  if (c.v.out_of_range) {
    c.flags |= 2;
    c.v_out = c.v.out_x;
  }
}

// Controls larger than the knot vectors need are accepted; only too few are refused. Callers check
// before locate, so a refusal leaves their coordinates and cursor untouched.
void dnurbsurface::check_controls(const DVector2& C, const char* where) const {
  if (C.length < u_knots.n) length_error(C.length, u_knots.n, where);
  for (int a = 1; a <= u_knots.n; ++a)
    if (C[a].length < v_knots.n) length_error(C[a].length, v_knots.n, where);
}

// The component count T.J is not checked here; each evaluation sets its own limit from it.
void dnurbsurface::check_controls(const DTensor3& T, const char* where) const {
  if (T.slices < u_knots.n) length_error(T.slices, u_knots.n, where);
  if (T.slice_rows < v_knots.n) length_error(T.slice_rows, v_knots.n, where);
}

double dnurbsurface::value(double& u, double& v, const DVector2& C, NurbSurfaceCursor* cursor) const {
  check_controls(C, "dnurbsurface::value");
  int su, sv;
  // Locating must precede the basis calls, which need the span and the clamped coordinate.
  locate(u, v, su, sv, record(cursor));
  NurbBasis N, M;
  u_knots.basis(N, u, su);
  v_knots.basis(M, v, sv);
  double sum = 0;
  // Only the controls around the span contribute. With degree 1 on both axes, su = 2 and sv = 3,
  // these are C[2][3], C[2][4], C[3][3] and C[3][4].
  for (int i = 0; i <= u_knots.degree; ++i)
    for (int j = 0; j <= v_knots.degree; ++j) sum += N[i] * M[j] * C[su + i][sv + j];
  return sum;
}

void dnurbsurface::vector(DVector& out, double& u, double& v, const DTensor3& T,
                          NurbSurfaceCursor* cursor) const {
  check_controls(T, "dnurbsurface::vector");
  int su, sv;
  locate(u, v, su, sv, record(cursor));
  NurbBasis N, M;
  u_knots.basis(N, u, su);
  v_knots.basis(M, v, sv);
  out.fill(0);
  // Components of out beyond T.J stay 0 from the fill, and those T holds beyond out's length are
  // ignored.
  const int K = std::min(out.length, T.J);
  for (int i = 0; i <= u_knots.degree; ++i)
    for (int j = 0; j <= v_knots.degree; ++j) {
      const double w = N[i] * M[j];
      for (int k = 1; k <= K; ++k) out[k] += w * T.element(su + i, sv + j, k);
    }
}

void dnurbsurface::derivatives(DMatrix& out, double& u, double& v, const DVector2& C, int count,
                               NurbSurfaceCursor* cursor) const {
  check_controls(C, "dnurbsurface::derivatives");
  // On a bicubic surface a count of 5 becomes 3, and a negative count becomes 0, leaving just the
  // value. One limit serves both axes, so the lower degree decides.
  count = std::clamp(count, 0, std::min<int>(u_knots.degree, v_knots.degree));
  int su, sv;
  locate(u, v, su, sv, record(cursor));
  NurbBasisTable N, M;
  u_knots.basis_all(N, su, count, u);
  v_knots.basis_all(M, sv, count, v);
  if (out.I != count + 1 || out.J != count + 1) out.Resize(count + 1, count + 1, 0);
  out.Fill(0);
  for (int k = 0; k <= count; ++k)
    for (int l = 0; l <= count; ++l) {
      double sum = 0;
      for (int i = 0; i <= u_knots.degree; ++i)
        for (int j = 0; j <= v_knots.degree; ++j) sum += N[i][k] * M[j][l] * C[su + i][sv + j];
      // Orders count from 0 but matrix indices from 1: (1, 1) is the value, (2, 1) the first u
      // derivative and (1, 2) the first v derivative.
      out(k + 1, l + 1) = sum;
    }
}

void dnurbsurface::vector_derivatives(DTensor3& out, double& u, double& v, const DTensor3& T,
                                      int count, NurbSurfaceCursor* cursor) const {
  check_controls(T, "dnurbsurface::vector_derivatives");
  count = std::clamp(count, 0, std::min<int>(u_knots.degree, v_knots.degree));
  int su, sv;
  locate(u, v, su, sv, record(cursor));
  NurbBasisTable N, M;
  u_knots.basis_all(N, su, count, u);
  v_knots.basis_all(M, sv, count, v);
  const int J = T.J;
  // Unlike vector, this sizes out to all J components. Out must not be the same tensor as T, whose
  // controls would be cleared before they are read.
  out.Resize(count + 1, count + 1, J, count + 1);
  out.fill(0);
  for (int k = 0; k <= count; ++k)
    for (int l = 0; l <= count; ++l)
      for (int i = 0; i <= u_knots.degree; ++i)
        for (int j = 0; j <= v_knots.degree; ++j) {
          // The weight is shared by all components of one control, so it is formed once outside
          // the component loop.
          const double w = N[i][k] * M[j][l];
          for (int c = 1; c <= J; ++c) out.element(k + 1, l + 1, c) += w * T.element(su + i, sv + j, c);
        }
}

void dnurbsurface::build(const DVector& U, const DVector& V, const DVector2& D, int degree,
                         bool periodic) {
  TRACE_ROUTINE("dnurbsurface::build");
  if (degree != 1) trap(bad_degree);
  const int nu = U.length, nv = V.length;
  // The table's shape is checked exactly, before the knots or controls change, so a mismatch
  // leaves the previous surface in place.
  if (D.length != nu) length_error(D.length, nu, "dnurbsurface::build");
  for (int a = 1; a <= nu; ++a)
    if (D[a].length != nv) length_error(D[a].length, nv, "dnurbsurface::build");
  u_knots.set_knots(U, 1, periodic);
  v_knots.set_knots(V, 1, periodic);
  controls.Resize(nu, nv, 1, nu);
  // A degree 1 spline passes through its controls, so the data are copied without solving a
  // system. They fill column 1, which lets vector evaluate the table with an out of length 1.
  for (int a = 1; a <= nu; ++a)
    for (int b = 1; b <= nv; ++b) controls.element(a, b, 1) = D[a][b];
}

// Tensor-product B-spline surfaces: location on both knot vectors with the range flags,
// scalar and component evaluations with their mixed derivatives, and the table builds.
#include "numerics/dnurbsurface.h"

#include <algorithm>

#include "base/RTException.h"
#include "base/TraceGuard.h"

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

void dnurbsurface::check_controls(const DVector2& C, const char* where) const {
  if (C.length < u_knots.n) length_error(C.length, u_knots.n, where);
  for (int a = 1; a <= u_knots.n; ++a)
    if (C[a].length < v_knots.n) length_error(C[a].length, v_knots.n, where);
}

void dnurbsurface::check_controls(const DTensor3& T, const char* where) const {
  if (T.slices < u_knots.n) length_error(T.slices, u_knots.n, where);
  if (T.slice_rows < v_knots.n) length_error(T.slice_rows, v_knots.n, where);
}

double dnurbsurface::value(double& u, double& v, const DVector2& C, NurbSurfaceCursor* cursor) const {
  check_controls(C, "dnurbsurface::value");
  int su, sv;
  locate(u, v, su, sv, record(cursor));
  NurbBasis N, M;
  u_knots.basis(N, u, su);
  v_knots.basis(M, v, sv);
  double sum = 0;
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
  out.Resize(count + 1, count + 1, J, count + 1);
  out.fill(0);
  for (int k = 0; k <= count; ++k)
    for (int l = 0; l <= count; ++l)
      for (int i = 0; i <= u_knots.degree; ++i)
        for (int j = 0; j <= v_knots.degree; ++j) {
          const double w = N[i][k] * M[j][l];
          for (int c = 1; c <= J; ++c) out.element(k + 1, l + 1, c) += w * T.element(su + i, sv + j, c);
        }
}

namespace {

void check_axis(const DVector& A) {
  if (A.length < 2) trap(dnurbsurface::bad_axis);
  for (int i = 1; i < A.length; ++i)
    if (!(A[i] < A[i + 1])) trap(dnurbsurface::bad_axis);
}

}  // namespace

void dnurbsurface::build(const DVector& U, const DVector& V, const DVector2& D, int degree,
                         bool periodic) {
  TRACE_ROUTINE("dnurbsurface::build");
  if (degree != 1 && degree != 3) trap(bad_degree);
  check_axis(U);
  check_axis(V);
  const int nu = U.length, nv = V.length;
  if (D.length != nu) length_error(D.length, nu, "dnurbsurface::build");
  for (int a = 1; a <= nu; ++a)
    if (D[a].length != nv) length_error(D[a].length, nv, "dnurbsurface::build");
  if (degree == 3) {
    interpolate(U, V, D, periodic);
    return;
  }
  u_knots.set_knots(U, 1, periodic);
  v_knots.set_knots(V, 1, periodic);
  controls.Resize(nu, nv, 1, nu);
  for (int a = 1; a <= nu; ++a)
    for (int b = 1; b <= nv; ++b) controls.element(a, b, 1) = D[a][b];
}

namespace {

// The interpolation equations of one axis with L values: the coefficients of the row that
// holds the second derivative at the first value (controls 1..3), the values at the inner
// values (value k: controls k..k+2) and the second derivative at the last value (controls
// L..L+2), from the knot vector built at those values.
struct AxisRows {
  double first_d2[3], last_d2[3];
  DVector2 values;  // values[k] for k = 2 .. L-1, three coefficients each

  AxisRows(const dnurbcurve& c, const DVector& A) {
    const int L = A.length;
    NurbBasis N;
    c.basis_d2(N, A[1], 1);
    for (int k = 0; k < 3; ++k) first_d2[k] = N[k];
    c.basis_d2(N, A[L], L - 1);
    for (int k = 0; k < 3; ++k) last_d2[k] = N[k + 1];
    values.Resize(L, 0);
    for (int i = 2; i < L; ++i) {
      c.basis(N, A[i], i);
      values[i].resize(3, -1);
      for (int k = 0; k < 3; ++k) values[i][k + 1] = N[k];
    }
  }
};

}  // namespace

void dnurbsurface::build_system(const DVector& U, const DVector& V, int degree, bool periodic) {
  if (degree != 3) trap(bad_degree);
  check_axis(U);
  check_axis(V);
  u_knots.set_interpolation_knots(U, 3, periodic);
  v_knots.set_interpolation_knots(V, 3, periodic);
  const int nu = U.length, nv = V.length;
  const int rows_v = nv + 2;
  const int N = (nu + 2) * rows_v;
  // Every equation reaches at most one control row and one control column away.
  const int width = rows_v + 1;
  system.Create(N, width, width);
  auto var = [rows_v](int a, int b) { return (a - 1) * rows_v + b; };
  auto add = [&](int row, int column, double value) { system.element(row, column) += value; };
  const AxisRows nu_rows(u_knots, U), nv_rows(v_knots, V);

  // The v-system of control row a at equation row beta: the end controls, the second
  // derivatives at both ends and the values at the inner v values.
  auto v_equation = [&](int a, int beta, int row) {
    if (beta == 1 || beta == nv + 2) {
      add(row, var(a, beta), 1);
    } else if (beta == 2) {
      for (int j = 0; j < 3; ++j) add(row, var(a, 1 + j), nv_rows.first_d2[j]);
    } else if (beta == nv + 1) {
      for (int j = 0; j < 3; ++j) add(row, var(a, nv + j), nv_rows.last_d2[j]);
    } else {
      for (int j = 0; j < 3; ++j) add(row, var(a, beta - 1 + j), nv_rows.values[beta - 1][j + 1]);
    }
  };
  for (int a = 1; a <= nu + 2; ++a) {
    for (int b = 1; b <= nv + 2; ++b) {
      const int row = var(a, b);
      if (a == 1 || a == nu + 2) {
        v_equation(a, b, row);
      } else if (a == 2 || a == nu + 1) {
        // Second derivative across the u border, for every control column; the rows of the
        // v-system's second derivatives add theirs (their diagonals are summed).
        const double* d2 = a == 2 ? nu_rows.first_d2 : nu_rows.last_d2;
        const int first = a == 2 ? 1 : nu;
        for (int i = 0; i < 3; ++i) add(row, var(first + i, b), d2[i]);
        if (b == 2 || b == nv + 1) v_equation(a, b, row);
      } else {
        const int k = a - 1;  // data row
        const DVector& Nk = nu_rows.values[k];
        if (b == 1 || b == nv + 2) {
          for (int i = 0; i < 3; ++i) add(row, var(k + i, b), Nk[i + 1]);
        } else if (b == 2 || b == nv + 1) {
          v_equation(a, b, row);
        } else {
          const DVector& Mb = nv_rows.values[b - 1];
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) add(row, var(k + i, b - 1 + j), Nk[i + 1] * Mb[j + 1]);
        }
      }
    }
  }
}

void dnurbsurface::interpolate(const DVector& U, const DVector& V, const DVector2& D,
                               bool periodic) {
  TRACE_ROUTINE("dnurbsurface::interpolate");
  build_system(U, V, 3, periodic);
  const int nu = U.length, nv = V.length, rows_v = nv + 2;
  controls.Resize(nu + 2, rows_v, 1, nu + 2);
  // Right-hand side: the pattern (D(k,1), 0, D(k,2) .. D(k,nv-1), 0, D(k,nv)) of data row k
  // in the blocks of the end control rows and the inner data rows; zeros in blocks 2, nu+1.
  DVector rhs((nu + 2) * rows_v), x;
  for (int a = 1; a <= nu + 2; ++a) {
    if (a == 2 || a == nu + 1) continue;
    const int k = a == 1 ? 1 : a == nu + 2 ? nu : a - 1;
    const int base = (a - 1) * rows_v;
    rhs[base + 1] = D[k][1];
    for (int b = 3; b <= nv; ++b) rhs[base + b] = D[k][b - 1];
    rhs[base + nv + 2] = D[k][nv];
  }
  system.factor();
  const bool singular = system.zero_pivots() != 0;
  if (!singular) system.solve(x, rhs);
  system.Release();
  if (singular) trap(singular_system);
  for (int a = 1; a <= nu + 2; ++a)
    for (int b = 1; b <= rows_v; ++b) controls.element(a, b, 1) = x[(a - 1) * rows_v + b];
}

void dnurbsurface::interpolate_axes(const DVector& U, const DVector& V, const DVector2& R) {
  TRACE_ROUTINE("dnurbsurface::interpolate_axes");
  check_axis(U);
  check_axis(V);
  const int nu = U.length, nv = V.length;
  if (R.length != nv) length_error(R.length, nv, "dnurbsurface::interpolate_axes");
  for (int j = 1; j <= nv; ++j)
    if (R[j].length != nu) length_error(R[j].length, nu, "dnurbsurface::interpolate_axes");
  DBandMatrix bu, bv;
  u_knots.interpolation_system(bu, U, false);
  v_knots.interpolation_system(bv, V, false);
  // The right-hand side of a curve through values get(1..L): (v_1, 0, v_2 .. v_(L-1), 0, v_L).
  auto load = [](DVector& rhs, int L, auto get) {
    rhs[1] = get(1);
    rhs[2] = 0;
    for (int i = 3; i <= L; ++i) rhs[i] = get(i - 1);
    rhs[L + 1] = 0;
    rhs[L + 2] = get(L);
  };
  // Along u: row j of the data is a curve over the u values; its controls are stored as
  // column j of Q (Q[a][j]: u control a, v value j), ready for the v curves.
  DVector2 Q;
  Q.Resize(nu + 2, nu + 2);
  for (int a = 1; a <= nu + 2; ++a) Q[a].resize(nv, nv);
  DVector rhs(nu + 2), x;
  for (int j = 1; j <= nv; ++j) {
    const DVector& row = R[j];
    load(rhs, nu, [&](int i) { return row[i]; });
    bu.LUSolve(x, rhs);
    for (int a = 1; a <= nu + 2; ++a) Q[a][j] = x[a];
  }
  // Along v: the u controls of every v value, control a, are a curve over the v values.
  controls.Resize(nu + 2, nv + 2, 1, nu + 2);
  DVector rhs_v(nv + 2);
  for (int a = 1; a <= nu + 2; ++a) {
    const DVector& column = Q[a];
    load(rhs_v, nv, [&](int j) { return column[j]; });
    bv.LUSolve(x, rhs_v);
    for (int b = 1; b <= nv + 2; ++b) controls.element(a, b, 1) = x[b];
  }
}

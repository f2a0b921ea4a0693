// Point, weighted and rational surface evaluations of dnurbsurface, written once over the
// control containers: any nested vector of point lists (C[alpha][beta], C.length and the
// lists' lengths), or a plain array of DPoint4Vector lists indexed from 1.
#pragma once

#include <algorithm>
#include <type_traits>

namespace nurb_surface {

// Components of a control point; a weighted control gives (w x, w y, .., w).
inline void components(const DPoint2& p, double* c) {
  c[0] = p.x;
  c[1] = p.y;
}
inline void components(const DPoint3& p, double* c) {
  c[0] = p.x;
  c[1] = p.y;
  c[2] = p.z;
}
inline void components(const DPoint4& p, double* c) {
  c[0] = p.x;
  c[1] = p.y;
  c[2] = p.z;
  c[3] = p.w;
}
inline void set_components(double& p, const double* c) { p = c[0]; }
inline void set_components(DPoint2& p, const double* c) { p = {c[0], c[1]}; }
inline void set_components(DPoint3& p, const double* c) { p = {c[0], c[1], c[2]}; }
inline void set_components(DPoint4& p, const double* c) { p = {c[0], c[1], c[2], c[3]}; }
template <class Point>
constexpr int count_of() {
  if constexpr (std::is_same_v<Point, DPoint2>) return 2;
  if constexpr (std::is_same_v<Point, DPoint3>) return 3;
  return 4;
}
// The last component scales the others.
template <class Point>
void weighted_components(const Point& p, double* c) {
  constexpr int K = count_of<Point>();
  components(p, c);
  for (int k = 0; k < K - 1; ++k) c[k] *= c[K - 1];
}

// Sums of derivative (k, l) of K components, k and l up to 3.
struct Sums {
  double d[4][4][4] = {};
};

// The rational result of weighted sums S (the weight sum last, component K - 1) for the
// derivative (k, l) of total order at most 2; a zero weight sum divides by 1.
inline void rational(const Sums& S, int K, int count, double out[4][4][3]) {
  const int n = K - 1;
  const double W = S.d[0][0][n];
  const double r = W == 0 ? 1 : 1 / W;
  const double Wu = S.d[1][0][n], Wv = S.d[0][1][n];
  for (int c = 0; c < n; ++c) {
    const double C = S.d[0][0][c] * r;
    out[0][0][c] = C;
    if (count < 1) continue;
    const double Cu = (S.d[1][0][c] - Wu * C) * r;
    const double Cv = (S.d[0][1][c] - Wv * C) * r;
    out[1][0][c] = Cu;
    out[0][1][c] = Cv;
    out[1][1][c] = (S.d[1][1][c] - S.d[1][1][n] * C - Wu * Cv - Wv * Cu) * r;
    if (count < 2) continue;
    out[2][0][c] = (S.d[2][0][c] - 2 * Wu * Cu - S.d[2][0][n] * C) * r;
    out[0][2][c] = (S.d[0][2][c] - 2 * Wv * Cv - S.d[0][2][n] * C) * r;
  }
}

}  // namespace nurb_surface

template <class Controls>
void dnurbsurface::check_points(const Controls& C, const char* where) const {
  if constexpr (requires { C.length; }) {
    if (C.length < u_knots.n) length_error(C.length, u_knots.n, where);
  }
  for (int a = 1; a <= u_knots.n; ++a)
    if (C[a].length < v_knots.n) length_error(C[a].length, v_knots.n, where);
}

template <class Controls>
int dnurbsurface::gather(nurb_surface::Sums& S, double& u, double& v, const Controls& C,
                         int count, bool weighted, NurbSurfaceCursor* cursor,
                         const char* where) const {
  using Point = std::remove_cvref_t<decltype(C[1][1])>;
  constexpr int K = nurb_surface::count_of<Point>();
  check_points(C, where);
  count = std::clamp(count, 0, std::min<int>(u_knots.degree, v_knots.degree));
  int su, sv;
  locate(u, v, su, sv, record(cursor));
  NurbBasisTable N, M;
  u_knots.basis_all(N, su, count, u);
  v_knots.basis_all(M, sv, count, v);
  for (int i = 0; i <= u_knots.degree; ++i)
    for (int j = 0; j <= v_knots.degree; ++j) {
      double c[4];
      if (weighted)
        nurb_surface::weighted_components(C[su + i][sv + j], c);
      else
        nurb_surface::components(C[su + i][sv + j], c);
      for (int k = 0; k <= count; ++k)
        for (int l = 0; l <= count; ++l) {
          const double w = N[i][k] * M[j][l];
          for (int q = 0; q < K; ++q) S.d[k][l][q] += w * c[q];
        }
    }
  return count;
}

template <class Controls>
void dnurbsurface::point2(DPoint2& out, double& u, double& v, const Controls& C,
                          NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, false, cursor, "dnurbsurface::point2");
  out = {S.d[0][0][0], S.d[0][0][1]};
}

template <class Controls>
void dnurbsurface::point3(DPoint3& out, double& u, double& v, const Controls& C,
                          NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, false, cursor, "dnurbsurface::point3");
  out = {S.d[0][0][0], S.d[0][0][1], S.d[0][0][2]};
}

template <class Matrix, class Controls>
void dnurbsurface::point_derivatives(Matrix& out, double& u, double& v, const Controls& C,
                                     int count, bool weighted, NurbSurfaceCursor* cursor,
                                     const char* where) const {
  nurb_surface::Sums S;
  count = gather(S, u, v, C, count, weighted, cursor, where);
  if (out.I != count + 1 || out.J != count + 1) out.Resize(count + 1, count + 1, 0);
  out.Fill({});
  for (int k = 0; k <= count; ++k)
    for (int l = 0; l <= count; ++l) nurb_surface::set_components(out(k + 1, l + 1), S.d[k][l]);
}

template <class Controls>
void dnurbsurface::derivatives2(DPoint2Matrix& out, double& u, double& v, const Controls& C,
                                int count, NurbSurfaceCursor* cursor) const {
  point_derivatives(out, u, v, C, count, false, cursor, "dnurbsurface::derivatives2");
}

template <class Controls>
void dnurbsurface::derivatives3(DPoint3Matrix& out, double& u, double& v, const Controls& C,
                                int count, NurbSurfaceCursor* cursor) const {
  point_derivatives(out, u, v, C, count, false, cursor, "dnurbsurface::derivatives3");
}

template <class Controls>
void dnurbsurface::weighted_value(double out[2], double& u, double& v, const Controls& C,
                                  NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, true, cursor, "dnurbsurface::weighted_value");
  out[0] += S.d[0][0][0];
  out[1] += S.d[0][0][1];
}

template <class Controls>
void dnurbsurface::weighted_point2(DPoint3& out, double& u, double& v, const Controls& C,
                                   NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, true, cursor, "dnurbsurface::weighted_point2");
  out.x += S.d[0][0][0];
  out.y += S.d[0][0][1];
  out.z += S.d[0][0][2];
}

template <class Controls>
void dnurbsurface::weighted_point3(DPoint4& out, double& u, double& v, const Controls& C,
                                   NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, true, cursor, "dnurbsurface::weighted_point3");
  out.x += S.d[0][0][0];
  out.y += S.d[0][0][1];
  out.z += S.d[0][0][2];
  out.w += S.d[0][0][3];
}

template <class Controls>
void dnurbsurface::weighted_derivatives(DPoint2Matrix& out, double& u, double& v,
                                        const Controls& C, int count,
                                        NurbSurfaceCursor* cursor) const {
  point_derivatives(out, u, v, C, count, true, cursor, "dnurbsurface::weighted_derivatives");
}

template <class Controls>
void dnurbsurface::weighted_derivatives2(DPoint3Matrix& out, double& u, double& v,
                                         const Controls& C, int count,
                                         NurbSurfaceCursor* cursor) const {
  point_derivatives(out, u, v, C, count, true, cursor, "dnurbsurface::weighted_derivatives2");
}

template <class Controls>
void dnurbsurface::weighted_derivatives3(DPoint4Matrix& out, double& u, double& v,
                                         const Controls& C, int count,
                                         NurbSurfaceCursor* cursor) const {
  point_derivatives(out, u, v, C, count, true, cursor, "dnurbsurface::weighted_derivatives3");
}

template <class Controls>
double dnurbsurface::rational_value(double& u, double& v, const Controls& C,
                                    NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, true, cursor, "dnurbsurface::rational_value");
  double r[4][4][3] = {};
  nurb_surface::rational(S, 2, 0, r);
  return r[0][0][0];
}

template <class Controls>
void dnurbsurface::rational_point2(double out[2], double& u, double& v, const Controls& C,
                                   NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, true, cursor, "dnurbsurface::rational_point2");
  double r[4][4][3] = {};
  nurb_surface::rational(S, 3, 0, r);
  out[0] = r[0][0][0];
  out[1] = r[0][0][1];
}

template <class Controls>
void dnurbsurface::rational_point3(DPoint3& out, double& u, double& v, const Controls& C,
                                   NurbSurfaceCursor* cursor) const {
  nurb_surface::Sums S;
  gather(S, u, v, C, 0, true, cursor, "dnurbsurface::rational_point3");
  double r[4][4][3] = {};
  nurb_surface::rational(S, 4, 0, r);
  out = {r[0][0][0], r[0][0][1], r[0][0][2]};
}

template <class Matrix, class Controls>
void dnurbsurface::rational_table(Matrix& out, double& u, double& v, const Controls& C,
                                  int count, NurbSurfaceCursor* cursor, const char* where) const {
  using Point = std::remove_cvref_t<decltype(C[1][1])>;
  constexpr int K = nurb_surface::count_of<Point>();
  nurb_surface::Sums S;
  count = gather(S, u, v, C, std::min(count, 2), true, cursor, where);
  double r[4][4][3] = {};
  nurb_surface::rational(S, K, count, r);
  if (out.I != count + 1 || out.J != count + 1) out.Resize(count + 1, count + 1, 0);
  out.Fill({});
  // Entries of total order above 2 stay 0.
  for (int k = 0; k <= count; ++k)
    for (int l = 0; k + l <= 2 && l <= count; ++l)
      nurb_surface::set_components(out(k + 1, l + 1), r[k][l]);
}

template <class Controls>
void dnurbsurface::rational_derivatives(DMatrix& out, double& u, double& v, const Controls& C,
                                        int count, NurbSurfaceCursor* cursor) const {
  rational_table(out, u, v, C, count, cursor, "dnurbsurface::rational_derivatives");
}

template <class Controls>
void dnurbsurface::rational_derivatives2(DPoint2Matrix& out, double& u, double& v,
                                         const Controls& C, int count,
                                         NurbSurfaceCursor* cursor) const {
  rational_table(out, u, v, C, count, cursor, "dnurbsurface::rational_derivatives2");
}

template <class Controls>
void dnurbsurface::rational_derivatives3(DPoint3Matrix& out, double& u, double& v,
                                         const Controls& C, int count,
                                         NurbSurfaceCursor* cursor) const {
  rational_table(out, u, v, C, count, cursor, "dnurbsurface::rational_derivatives3");
}

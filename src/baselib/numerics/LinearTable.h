// The piecewise-linear data table of one, two or three dimensions, written once for the
// double (DLinearTable) and single-precision (SLinearTable) forms.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/ProgramLog.h"
#include "base/RTException.h"

// Where the searches of one caller begin, and what its last lookup found. The table holds one
// (`cursor`) for the lookups that take none; every thread that evaluates a shared table passes
// its own, so that lookups on several threads never write the same cursor.
template <class Real>
struct LinearTableCursor {
  // Cell found by the most recent search per axis: 0 below the first knot, n above the last,
  // else i with K[i] <= c <= K[i+1].
  int32_t cell[3] = {0, 0, 0};
  // Remembered cell per axis: where the next search on that axis begins.
  int32_t start[3] = {0, 0, 0};
  // Coordinate most recently looked up per axis (written by the value lookups).
  Real query[3] = {0, 0, 0};
};

// The log and error texts of a table family, each opening with the family's name; the
// traits of DLinearTable and SLinearTable state them by this macro.
#define LINEAR_TABLE_TEXTS(Family)                                                          \
  static constexpr const char* bottom_line =                                                 \
      #Family " FAILED: Reference=%g Bottom=%g gap=%g buffer=%g\n";                          \
  static constexpr const char* top_line = #Family " FAILED: Reference=%g Top=%g buffer=%g\n"; \
  static constexpr const char* short_axis = #Family ": an axis needs at least two knots";    \
  static constexpr const char* unordered_axis = #Family ": knots must be strictly ascending"; \
  static constexpr const char* bad_shape = #Family ": data do not match the axes";

// Traits give Real (the element type), Axis (the 1-based vector of Real), Table2 and Table3
// (its nested vectors), the two FAILED log formats, the family name and the digits that
// print uses for F2 and F3.
//
// Data: X, Y, Z ascending knots (at least two each); F1[i] at X[i]; F2[j][i] at (X[i], Y[j]);
// F3[k][j][i] at (X[i], Y[j], Z[k]). A table uses only the members of its dimension. The owner
// fills the vectors directly; check() verifies them.
//
// Out-of-range marks: `flags` (1 x, 2 y, 4 z) and `failed` (the coordinate that last set each
// mark) accumulate for the table's life and are set atomically, so any thread may read them
// after its lookup.
template <class Traits>
class LinearTable {
public:
  using Real = typename Traits::Real;
  using Axis = typename Traits::Axis;
  using Table2 = typename Traits::Table2;
  using Table3 = typename Traits::Table3;
  using Cursor = LinearTableCursor<Real>;
  using Point = std::array<Real, 3>;

  LinearTable() = default;
  LinearTable(const LinearTable&) = delete;
  LinearTable& operator=(const LinearTable&) = delete;

  // ---- Lookups (a point is (x, y, z); only the first `dimension` coordinates are read).

  // The table's value: linear in 1D, bilinear or four-triangle in 2D, bilinear planes
  // combined linearly in 3D; held at the end values outside. Dimension below 1: 0.
  Real interpolate(const Point& p, Cursor& c) const;
  // First derivative along axis 1, 2 or 3 (0 on an axis the point lies outside).
  Real derivative(const Point& p, int axis, Cursor& c) const;
  // Second derivative along axis 1 or 2 from the node second differences.
  Real curvature(const Point& p, int axis, Cursor& c) const;
  // Local knot spacing at the point of the cursor's last value lookup.
  Real spacing(const Cursor& c) const;
  // The same on the table's own cursor (one thread only).
  Real interpolate(const Point& p) { return interpolate(p, cursor); }
  Real derivative(const Point& p, int axis) { return derivative(p, axis, cursor); }
  Real curvature(const Point& p, int axis) { return curvature(p, axis, cursor); }
  Real spacing() const { return spacing(cursor); }

  // Piecewise-linear interpolation of the widths of K's intervals placed at their mid-points,
  // evaluated at c on the segment that cell i selects.
  static Real axis_spacing(const Axis& K, int i, Real c);
  // The cell of coordinate c on axis K, searching linearly from start; out_of_range is set
  // (and the FAILED line logged) when c lies more than half an end interval outside, or is
  // not a number.
  static int32_t find_cell(const Axis& K, int32_t start, Real c, bool& out_of_range);

  // ---- Knot editing (single thread, no lookups running).

  // Adds x as a knot of X unless a knot lies within (X[nx] - X[1]) * fraction; the data gain
  // the table's value at x (a knot outside the range extends the axis with the end value).
  void insert_x(Real x, Real fraction);
  // The same on Y of a two-dimensional table ("insert_y bad dimension" otherwise).
  void insert_y(Real y, Real fraction);
  // Adds the other table's X knots, and for a two-dimensional table its Y knots
  // ("unimplemented Table Merge" for three dimensions).
  void merge(const LinearTable& other, Real fraction);

  // ---- Housekeeping.

  // Sizes the data of the table's dimension (rows nx long, ny rows, nz planes); vectors of
  // the right length are left alone and the axes are not touched.
  void resize_data(int nx, int ny, int nz);
  // Takes the other's dimension, axes and data; cursor, marks and mode are not copied.
  void copy(const LinearTable& other);
  // Writes the title, then the axes and the data of the dimension.
  void print(FILE* file, const char* title) const;
  // Raises a clear error unless every axis of the dimension has at least two strictly
  // ascending knots and the data vectors have the axes' shape.
  void check() const;

  int32_t dimension = 0;
  // Two-dimensional interpolation mode: 0 bilinear, non-zero four triangles.
  uint8_t triangles = 0;
  Cursor cursor;
  mutable std::atomic<int32_t> flags{0};
  mutable std::atomic<Real> failed[3] = {0, 0, 0};
  Axis X, Y, Z;
  Axis F1;
  Table2 F2;
  Table3 F3;

  static constexpr const char* illegal_dimensionality = "Illegal Dimensionality";
  static constexpr const char* wrong_derivative = "WRONG DERIVATIVE";
  static constexpr const char* no_3d_curvature = "3D Table Curvature not implemented";
  static constexpr const char* bad_insert_y = "insert_y bad dimension";
  static constexpr const char* no_3d_merge = "unimplemented Table Merge";

private:
  // Mark bit and failed slot of axis a (0 x, 1 y, 2 z).
  void mark(int a, Real c) const {
    flags.fetch_or(1 << a, std::memory_order_relaxed);
    failed[a].store(c, std::memory_order_relaxed);
  }
  // find_cell with the mark of axis a.
  int32_t search(int a, const Axis& K, int32_t start, Real c) const;
  // One-dimensional value of D over X at x from start; stores the x cell.
  Real value1(const Axis& D, Real x, int32_t start, Cursor& c) const;
  // Bilinear value in plane P (rows over Y) at (x, y); stores the x and y cells.
  Real value2(const Table2& P, Real x, Real y, int32_t start_x, int32_t start_y, Cursor& c) const;
  // Four-triangle value of F2.
  Real value2_triangles(Real x, Real y, Cursor& c) const;
  Real value3(Real x, Real y, Real z, Cursor& c) const;
  // First derivatives: of one row along x; of a plane along x (axis 1) or y (axis 2).
  Real slope1(const Axis& D, Real x, int32_t start, Cursor& c) const;
  Real slope2(const Table2& P, Real x, Real y, int axis, int32_t start_x, int32_t start_y,
              Cursor& c) const;
  Real slope2_triangles(Real x, Real y, int axis, Cursor& c) const;
  Real slope3(Real x, Real y, Real z, int axis, Cursor& c) const;
  // Second derivatives.
  Real curvature1(const Axis& D, Real x, Cursor& c) const;
  Real curvature2(Real x, Real y, int axis, Cursor& c) const;
  // Four-triangle corners of cell (i, j) and the fractions of (x, y) in it.
  struct Corners {
    Real a, b, c, d, u, w, G;
  };
  Corners corners(int i, int j, Real x, Real y) const;
};

// Node second difference S_k of D over the knots K (2 <= k <= n-1).
template <class Axis>
auto second_difference(const Axis& K, const Axis& D, int k) {
  return 2 * ((D[k + 1] - D[k]) / (K[k + 1] - K[k]) - (D[k] - D[k - 1]) / (K[k] - K[k - 1])) /
         (K[k + 1] - K[k - 1]);
}

template <class Traits>
int32_t LinearTable<Traits>::find_cell(const Axis& K, int32_t s, Real c, bool& out_of_range) {
  out_of_range = false;
  const int n = K.length;
  // The end buffers need two knots.
  if (n < 2) trap(Traits::short_axis);
  int i = 1;
  bool below = false;
  if (s <= 0) {
    below = c < K[1];
  } else {
    i = std::min<int>(s, n - 1);
    while (K[i] > c) {
      if (i == 1) {
        below = true;
        break;
      }
      --i;
    }
  }
  if (!below) {
    for (int j = i; j < n; ++j)
      if (c <= K[j + 1]) return j;
    // Above the last knot (or not a number, which no comparison places).
    const Real buffer = (K[n] - K[n - 1]) / 2;
    if (c - K[n] > buffer || std::isnan(c)) {
      log_line(Traits::top_line, static_cast<double>(c), static_cast<double>(K[n]),
               static_cast<double>(buffer));
      out_of_range = true;
    }
    return n;
  }
  const Real gap = K[1] - c;
  const Real buffer = (K[2] - K[1]) / 2;
  if (gap > buffer) {
    log_line(Traits::bottom_line, static_cast<double>(c), static_cast<double>(K[1]),
             static_cast<double>(gap), static_cast<double>(buffer));
    out_of_range = true;
  }
  return 0;
}

template <class Traits>
int32_t LinearTable<Traits>::search(int a, const Axis& K, int32_t start, Real c) const {
  bool out = false;
  const int32_t cell = find_cell(K, start, c, out);
  if (out) mark(a, c);
  return cell;
}

template <class Traits>
auto LinearTable<Traits>::value1(const Axis& D, Real x, int32_t start, Cursor& c) const -> Real {
  const int n = X.length;
  const int i = search(0, X, start, x);
  c.cell[0] = i;
  if (i == 0) return D[1];
  if (i == n) return D[n];
  return (D[i] * (X[i + 1] - x) + (x - X[i]) * D[i + 1]) / (X[i + 1] - X[i]);
}

template <class Traits>
auto LinearTable<Traits>::value2(const Table2& P, Real x, Real y, int32_t start_x,
                                 int32_t start_y, Cursor& c) const -> Real {
  const int ny = Y.length;
  const int j = search(1, Y, start_y, y);
  c.cell[1] = j;
  if (j == 0) return value1(P[1], x, start_x, c);
  if (j == ny) return value1(P[ny], x, start_x, c);
  const Real vj = value1(P[j], x, start_x, c);
  const Real vj1 = value1(P[j + 1], x, c.cell[0], c);
  return (vj * (Y[j + 1] - y) + (y - Y[j]) * vj1) / (Y[j + 1] - Y[j]);
}

template <class Traits>
auto LinearTable<Traits>::corners(int i, int j, Real x, Real y) const -> Corners {
  Corners k;
  k.a = F2[j][i];
  k.b = F2[j][i + 1];
  k.c = F2[j + 1][i];
  k.d = F2[j + 1][i + 1];
  k.u = (x - X[i]) / (X[i + 1] - X[i]);
  k.w = (y - Y[j]) / (Y[j + 1] - Y[j]);
  k.G = (k.a + k.b + k.c + k.d) / 4;
  return k;
}

template <class Traits>
auto LinearTable<Traits>::value2_triangles(Real x, Real y, Cursor& c) const -> Real {
  const int nx = X.length, ny = Y.length;
  const int j = search(1, Y, c.start[1], y);
  c.cell[1] = j;
  if (j == 0) return value1(F2[1], x, c.start[0], c);
  if (j == ny) return value1(F2[ny], x, c.start[0], c);
  // The x cell is not stored in this mode.
  const int i = search(0, X, c.start[0], x);
  const Real w = (y - Y[j]) / (Y[j + 1] - Y[j]);
  if (i == 0) return F2[j][1] + w * (F2[j + 1][1] - F2[j][1]);
  if (i == nx) return F2[j][nx] + w * (F2[j + 1][nx] - F2[j][nx]);
  const Corners k = corners(i, j, x, y);
  const Real half = Real(0.5);
  if (k.u >= k.w) {
    if (k.w <= 1 - k.u)  // bottom
      return k.G + (k.b - k.a) * (k.u - half) + (2 * k.G - k.a - k.b) * (k.w - half);
    return k.G + (k.d - k.b) * (k.w - half) + (2 * k.G - k.b - k.d) * (half - k.u);  // right
  }
  if (k.w >= 1 - k.u)  // top
    return k.G + (k.c - k.d) * (half - k.u) + (2 * k.G - k.c - k.d) * (half - k.w);
  return k.G + (k.a - k.c) * (half - k.w) + (2 * k.G - k.a - k.c) * (k.u - half);  // left
}

template <class Traits>
auto LinearTable<Traits>::value3(Real x, Real y, Real z, Cursor& c) const -> Real {
  const int nz = Z.length;
  const int k = search(2, Z, c.start[2], z);
  c.cell[2] = k;
  if (k == 0) return value2(F3[1], x, y, c.start[0], c.start[1], c);
  if (k == nz) return value2(F3[nz], x, y, c.start[0], c.start[1], c);
  const Real vk = value2(F3[k], x, y, c.start[0], c.start[1], c);
  const Real vk1 = value2(F3[k + 1], x, y, c.cell[0], c.cell[1], c);
  return (vk * (Z[k + 1] - z) + (z - Z[k]) * vk1) / (Z[k + 1] - Z[k]);
}

template <class Traits>
auto LinearTable<Traits>::interpolate(const Point& p, Cursor& c) const -> Real {
  if (dimension < 1) return 0;
  Real v = 0;
  switch (dimension) {
    case 1:
      c.query[0] = p[0];
      v = value1(F1, p[0], c.start[0], c);
      break;
    case 2:
      c.query[0] = p[0];
      c.query[1] = p[1];
      v = triangles ? value2_triangles(p[0], p[1], c)
                    : value2(F2, p[0], p[1], c.start[0], c.start[1], c);
      break;
    case 3:
      c.query[0] = p[0];
      c.query[1] = p[1];
      c.query[2] = p[2];
      v = value3(p[0], p[1], p[2], c);
      break;
    default:
      uncle(illegal_dimensionality);
  }
  for (int a = 0; a < dimension; ++a) c.start[a] = std::max(c.cell[a], 1);
  return v;
}

template <class Traits>
auto LinearTable<Traits>::slope1(const Axis& D, Real x, int32_t start, Cursor& c) const -> Real {
  const int n = X.length;
  const int i = search(0, X, start, x);
  if (i == 0 || i == n) return 0;
  c.cell[0] = i;
  return (D[i + 1] - D[i]) / (X[i + 1] - X[i]);
}

template <class Traits>
auto LinearTable<Traits>::slope2(const Table2& P, Real x, Real y, int axis, int32_t start_x,
                                 int32_t start_y, Cursor& c) const -> Real {
  const int ny = Y.length;
  const int j = search(1, Y, start_y, y);
  c.cell[1] = j;
  if (axis == 1) {
    if (j == 0) return slope1(P[1], x, start_x, c);
    if (j == ny) return slope1(P[ny], x, start_x, c);
    const Real sj = slope1(P[j], x, start_x, c);
    const Real sj1 = slope1(P[j + 1], x, c.cell[0], c);
    return (sj * (Y[j + 1] - y) + (y - Y[j]) * sj1) / (Y[j + 1] - Y[j]);
  }
  if (j == 0 || j == ny) return 0;
  const Real vj = value1(P[j], x, start_x, c);
  const Real vj1 = value1(P[j + 1], x, c.cell[0], c);
  return (vj1 - vj) / (Y[j + 1] - Y[j]);
}

template <class Traits>
auto LinearTable<Traits>::slope2_triangles(Real x, Real y, int axis, Cursor& c) const -> Real {
  const int nx = X.length, ny = Y.length;
  const int j = search(1, Y, c.start[1], y);
  c.cell[1] = j;
  if (j == 0 || j == ny) return axis == 1 ? slope1(F2[j == 0 ? 1 : ny], x, c.start[0], c) : 0;
  const int i = search(0, X, c.start[0], x);
  if (i == 0 || i == nx) return 0;
  const Corners k = corners(i, j, x, y);
  const Real hx = X[i + 1] - X[i], hy = Y[j + 1] - Y[j];
  const bool along_x = axis == 1;
  if (k.u >= k.w) {
    if (k.w <= 1 - k.u)  // bottom
      return along_x ? (k.b - k.a) / hx : (2 * k.G - k.a - k.b) / hy;
    return along_x ? (k.b + k.d - 2 * k.G) / hx : (k.d - k.b) / hy;  // right
  }
  if (k.w >= 1 - k.u)  // top
    return along_x ? (k.d - k.c) / hx : (k.c + k.d - 2 * k.G) / hy;
  return along_x ? (2 * k.G - k.a - k.c) / hx : (k.c - k.a) / hy;  // left
}

template <class Traits>
auto LinearTable<Traits>::slope3(Real x, Real y, Real z, int axis, Cursor& c) const -> Real {
  const int nz = Z.length;
  const int k = search(2, Z, c.start[2], z);
  c.cell[2] = k;
  if (axis == 3) {
    if (k == 0 || k == nz) return 0;
    const Real vk = value2(F3[k], x, y, c.start[0], c.start[1], c);
    const Real vk1 = value2(F3[k + 1], x, y, c.cell[0], c.cell[1], c);
    return (vk1 - vk) / (Z[k + 1] - Z[k]);
  }
  if (k == 0) return slope2(F3[1], x, y, axis, c.start[0], c.start[1], c);
  if (k == nz) return slope2(F3[nz], x, y, axis, c.start[0], c.start[1], c);
  const Real sk = slope2(F3[k], x, y, axis, c.start[0], c.start[1], c);
  const Real sk1 = slope2(F3[k + 1], x, y, axis, c.cell[0], c.cell[1], c);
  return (sk * (Z[k + 1] - z) + (z - Z[k]) * sk1) / (Z[k + 1] - Z[k]);
}

template <class Traits>
auto LinearTable<Traits>::derivative(const Point& p, int axis, Cursor& c) const -> Real {
  if (dimension < 1) return 0;
  if (dimension > 3) uncle(illegal_dimensionality);
  if (axis < 1 || axis > dimension) uncle(wrong_derivative);
  Real v = 0;
  switch (dimension) {
    case 1:
      v = slope1(F1, p[0], c.start[0], c);
      break;
    case 2:
      v = triangles ? slope2_triangles(p[0], p[1], axis, c)
                    : slope2(F2, p[0], p[1], axis, c.start[0], c.start[1], c);
      break;
    default:
      v = slope3(p[0], p[1], p[2], axis, c);
      break;
  }
  // No lower bound here: a start of 0 makes the next search begin at the first knot.
  for (int a = 0; a < dimension; ++a) c.start[a] = c.cell[a];
  return v;
}

template <class Traits>
auto LinearTable<Traits>::curvature1(const Axis& D, Real x, Cursor& c) const -> Real {
  const int n = X.length;
  const int i = search(0, X, c.start[0], x);
  c.cell[0] = i;
  // Linear data between two knots has no curvature.
  if (i == 0 || i == n || n < 3) return 0;
  if (i == 1) return second_difference(X, D, 2);
  if (i == n - 1) return second_difference(X, D, n - 1);
  const Real f = (x - X[i]) / (X[i + 1] - X[i]);
  return (1 - f) * second_difference(X, D, i) + f * second_difference(X, D, i + 1);
}

template <class Traits>
auto LinearTable<Traits>::curvature2(Real x, Real y, int axis, Cursor& c) const -> Real {
  const int ny = Y.length;
  const int j = search(1, Y, c.start[1], y);
  c.cell[1] = j;
  if (axis == 1) {
    if (j == 0) return curvature1(F2[1], x, c);
    if (j == ny) return curvature1(F2[ny], x, c);
    const Real cj = curvature1(F2[j], x, c);
    const Real cj1 = curvature1(F2[j + 1], x, c);
    return (cj * (Y[j + 1] - y) + (y - Y[j]) * cj1) / (Y[j + 1] - Y[j]);
  }
  if (j == 0 || j == ny || ny < 3) return 0;
  // The rows' values at x, as data over Y, in the rows the rule needs.
  const int first = j == 1 ? 1 : j - 1;
  const int last = j == ny - 1 ? ny : j + 2;
  Real v[5] = {0, 0, 0, 0, 0};  // v[r - first + 1] = row r's value
  Real k[5] = {0, 0, 0, 0, 0};
  for (int r = first; r <= last; ++r) {
    v[r - first + 1] = value1(F2[r], x, c.start[0], c);
    k[r - first + 1] = Y[r];
  }
  // S over local knots: S at row r is the second difference centred on r.
  auto S = [&](int r) {
    const int q = r - first + 1;
    return 2 * ((v[q + 1] - v[q]) / (k[q + 1] - k[q]) - (v[q] - v[q - 1]) / (k[q] - k[q - 1])) /
           (k[q + 1] - k[q - 1]);
  };
  if (j == 1) return S(2);
  if (j == ny - 1) return S(ny - 1);
  const Real f = (y - Y[j]) / (Y[j + 1] - Y[j]);
  return (1 - f) * S(j) + f * S(j + 1);
}

template <class Traits>
auto LinearTable<Traits>::curvature(const Point& p, int axis, Cursor& c) const -> Real {
  if (dimension < 1) return 0;
  Real v = 0;
  switch (dimension) {
    case 1:
      if (axis != 1) uncle(wrong_derivative);
      v = curvature1(F1, p[0], c);
      break;
    case 2:
      if (axis != 1 && axis != 2) uncle(wrong_derivative);
      v = curvature2(p[0], p[1], axis, c);
      break;
    case 3:
      if (axis >= 1 && axis <= 3) uncle(no_3d_curvature);
      uncle(wrong_derivative);
    default:
      uncle(illegal_dimensionality);
  }
  for (int a = 0; a < dimension; ++a) c.start[a] = c.cell[a];
  return v;
}

template <class Traits>
auto LinearTable<Traits>::axis_spacing(const Axis& K, int i, Real c) -> Real {
  const int n = K.length;
  auto w = [&](int k) { return K[k + 1] - K[k]; };
  auto m = [&](int k) { return (K[k] + K[k + 1]) / 2; };
  // Linear in c between the points (m_a, w_a) and (m_b, w_b), b = a + 1.
  auto segment = [&](int a) { return w(a) + (c - m(a)) * (w(a + 1) - w(a)) / (m(a + 1) - m(a)); };
  if (i <= 0 || n == 2) return w(1);
  if (i >= n) return w(n - 1);
  if (i == 1) return c < m(1) ? w(1) : segment(1);
  if (i == n - 1) return c < m(n - 1) ? segment(n - 2) : w(n - 1);
  return c < m(i) ? segment(i - 1) : segment(i);
}

template <class Traits>
auto LinearTable<Traits>::spacing(const Cursor& c) const -> Real {
  if (dimension < 1) return 0;
  auto one = [&](const Axis& K, int a) {
    return c.start[a] <= 0 ? K[2] - K[1] : axis_spacing(K, c.start[a], c.query[a]);
  };
  const Real sx = one(X, 0);
  if (dimension == 2) return (sx + one(Y, 1)) / 2;
  return sx;
}

template <class Traits>
void LinearTable<Traits>::insert_x(Real x, Real fraction) {
  const int nx = X.length;
  Cursor c;
  const int i = search(0, X, 0, x);
  const Real tolerance = (X[nx] - X[1]) * fraction;
  if (i > 0 && std::fabs(X[i] - x) < tolerance) return;
  if (i < nx && std::fabs(X[i + 1] - x) < tolerance) return;
  if (dimension == 1) {
    F1.insert(i + 1, value1(F1, x, i, c));
  } else if (dimension == 2) {
    for (int j = 1; j <= F2.length; ++j) F2[j].insert(i + 1, value1(F2[j], x, i, c));
  } else if (dimension == 3) {
    // Every row of every plane gains the knot too, so that the data keep the axes' shape.
    for (int k = 1; k <= F3.length; ++k)
      for (int j = 1; j <= F3[k].length; ++j) F3[k][j].insert(i + 1, value1(F3[k][j], x, i, c));
  }
  X.insert(i + 1, x);
}

template <class Traits>
void LinearTable<Traits>::insert_y(Real y, Real fraction) {
  if (dimension != 2) trap(bad_insert_y);
  const int nx = X.length, ny = Y.length;
  Cursor c;
  const int j = search(1, Y, 0, y);
  const Real tolerance = (Y[ny] - Y[1]) * fraction;
  if (j > 0 && std::fabs(Y[j] - y) < tolerance) return;
  if (j < ny && std::fabs(Y[j + 1] - y) < tolerance) return;
  Axis row;
  row.resize(nx, -1);
  for (int i = 1; i <= nx; ++i) row[i] = value2(F2, X[i], y, i, j, c);
  // One more row; rows j+1 .. ny move up and the new row takes position j+1.
  F2.grow();
  for (int r = ny; r >= j + 1; --r) F2[r + 1].move(F2[r]);
  F2[j + 1].move(row);
  Y.insert(j + 1, y);
}

template <class Traits>
void LinearTable<Traits>::merge(const LinearTable& other, Real fraction) {
  if (dimension < 1) return;
  if (dimension == 3) trap(no_3d_merge);
  for (int i = 1; i <= other.X.length; ++i) insert_x(other.X[i], fraction);
  if (dimension == 2)
    for (int j = 1; j <= other.Y.length; ++j) insert_y(other.Y[j], fraction);
}

template <class Traits>
void LinearTable<Traits>::resize_data(int nx, int ny, int nz) {
  auto size_row = [](Axis& v, int n) {
    if (v.length != n) v.resize(n, -1);
  };
  auto size_plane = [&](Table2& P) {
    if (P.length != ny) P.Resize(ny, 0);
    for (int j = 1; j <= ny; ++j) size_row(P[j], nx);
  };
  if (dimension == 1) {
    size_row(F1, nx);
  } else if (dimension == 2) {
    size_plane(F2);
  } else if (dimension == 3) {
    if (F3.length != nz) F3.Resize(nz, 0);
    for (int k = 1; k <= nz; ++k) size_plane(F3[k]);
  }
}

template <class Traits>
void LinearTable<Traits>::copy(const LinearTable& other) {
  if (&other == this) return;
  dimension = other.dimension;
  if (dimension < 1) return;
  X.copy(other.X);
  if (dimension >= 2) Y.copy(other.Y);
  if (dimension == 3) Z.copy(other.Z);
  if (dimension == 1) F1.copy(other.F1);
  if (dimension == 2) F2.copy(other.F2);
  if (dimension == 3) F3.copy(other.F3);
}

template <class Traits>
void LinearTable<Traits>::print(FILE* file, const char* title) const {
  fputs(title ? title : "", file);
  if (dimension < 1 || dimension > 3) {
    fprintf(file, "ILLEGAL TABLE DIMENSION %d\n", dimension);
    return;
  }
  constexpr int axis_digits = 10, per_row = 10;
  X.print(file, "X", axis_digits, per_row);
  if (dimension >= 2) Y.print(file, "Y", axis_digits, per_row);
  if (dimension == 3) Z.print(file, "Z", axis_digits, per_row);
  if (dimension == 1) F1.print(file, "F1", axis_digits, per_row);
  if (dimension == 2) F2.print(file, "F2", Traits::data_digits, per_row);
  if (dimension == 3) F3.print(file, "F3", Traits::data_digits, per_row);
}

template <class Traits>
void LinearTable<Traits>::check() const {
  if (dimension < 1 || dimension > 3) uncle(illegal_dimensionality);
  auto axis = [](const Axis& K) {
    if (K.length < 2) trap(Traits::short_axis);
    for (int i = 1; i < K.length; ++i)
      if (!(K[i] < K[i + 1])) trap(Traits::unordered_axis);
  };
  auto row = [&](const Axis& D) {
    if (D.length != X.length) trap(Traits::bad_shape);
  };
  auto plane = [&](const Table2& P) {
    if (P.length != Y.length) trap(Traits::bad_shape);
    for (int j = 1; j <= P.length; ++j) row(P[j]);
  };
  axis(X);
  if (dimension >= 2) axis(Y);
  if (dimension == 3) axis(Z);
  if (dimension == 1) row(F1);
  if (dimension == 2) plane(F2);
  if (dimension == 3) {
    if (F3.length != Z.length) trap(Traits::bad_shape);
    for (int k = 1; k <= F3.length; ++k) plane(F3[k]);
  }
}

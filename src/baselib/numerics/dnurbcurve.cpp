// B-spline knots, location, the Cox-de Boor basis with its derivatives on the reciprocal
// spans, and the plain, weighted and rational curve evaluations.
#include "numerics/dnurbcurve.h"

#include <algorithm>
#include <cmath>

#include "numerics/NurbWork.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"

// ---- Knot set-up.

void dnurbcurve::set_size(int count, int p) {
  // Degrees stop at 3 because there are three reciprocal tables and the basis arrays hold four
  // entries. At least p + 1 controls are needed so that m = n - p leaves one span or more.
  if (p < 1 || p > 3) trap(bad_degree);
  if (count < p + 1) trap(too_few_controls);
  degree = static_cast<uint8_t>(p);
  n = count;
  // The remembered search hint belongs to the previous knots, so it is cleared with them.
  location = NurbCursor{};
  m = n - p;
  offset = static_cast<uint8_t>(p);
  // Besides the m + 1 knots of the curve's range, p extra ones lie at each end. With n = 6 and p =
  // 3, m is 3 and the 10 knots are t(-2) to t(7).
  const int size = n + p + 1;
  auto size_to = [size](DVector& v) {
    if (v.length != size) v.resize(size, -1);
  };
  size_to(knots);
  size_to(inv1);
  if (p >= 2) size_to(inv2);
  if (p == 3) size_to(inv3);
}

void dnurbcurve::make_uniform(int count, int p, bool is_periodic) {
  set_size(count, p);
  for (int i = 1; i <= m + 1; ++i) tk(i) = i;
  extend_ends(is_periodic);
  inverse_spans();
}

void dnurbcurve::make_uniform_step(int count, int p, bool is_periodic, double step) {
  set_size(count, p);
  // Each knot is multiplied out rather than accumulated, so rounding does not build up along the
  // range. The range is 0 to m * step, while make_uniform runs from 1 to m + 1.
  for (int i = 1; i <= m + 1; ++i) tk(i) = (i - 1) * step;
  extend_ends(is_periodic);
  inverse_spans();
}

void dnurbcurve::set_knots(const DVector& v, int p, bool is_periodic) {
  set_size(v.length, p);
  // The length of v sets the number of controls, and its first m + 1 entries become the range
  // knots. With 6 entries and p = 3, v[1] to v[4] are read.
  for (int i = 1; i <= m + 1; ++i) tk(i) = v[i];
  extend_ends(is_periodic);
  inverse_spans();
}

void dnurbcurve::set_interpolation_knots(const DVector& params, int p, bool is_periodic) {
  if (p == 2) trap(no_degree2_interpolation);
  const int L = params.length;
  // Both degrees give m = L - 1, so every parameter becomes a knot. The cubic has two controls
  // more than parameters, and interpolation_system fills these two freedoms with end conditions on
  // the second derivative.
  set_size(p == 1 ? L : L + 2, p);
  for (int i = 1; i <= L; ++i) tk(i) = params[i];
  extend_ends(is_periodic);
  inverse_spans();
}

void dnurbcurve::make_chord_length2(const DPoint2Vector& P, int p, bool is_periodic) {
  set_size(P.length, p);
  tk(1) = 0;
  // Each span is as long as the chord between two successive controls. Coincident controls give
  // equal knots, whose empty span inverse_spans turns into a zero reciprocal.
  for (int i = 1; i <= m; ++i) tk(i + 1) = tk(i) + DPoint::length(P[i + 1] - P[i]);
  extend_ends(is_periodic);
  inverse_spans();
}

void dnurbcurve::make_chord_length3(const DPoint3Vector& P, int p, bool is_periodic) {
  set_size(P.length, p);
  tk(1) = 0;
  // Same construction as for plane points: the knot advances by the chord length, starting from 0.
  for (int i = 1; i <= m; ++i) tk(i + 1) = tk(i) + DPoint::length(P[i + 1] - P[i]);
  extend_ends(is_periodic);
  inverse_spans();
}

void dnurbcurve::extend_ends(bool is_periodic) {
  periodic = is_periodic ? 1 : 0;
  // Works outward from the range, since each new knot builds on the one set just before, and with
  // few spans the differences also read knots added by earlier passes.
  for (int i = 1; i <= degree; ++i) {
    if (is_periodic) {
      // The spans before the start copy the last spans of the range, and those after the end copy
      // the first. Knots 0, 1, 3 (m = 2) get t(0) = 0 - (3 - 1) = -2 and t(4) = 3 + (1 - 0) = 4.
      tk(1 - i) = tk(2 - i) - (tk(m + 2 - i) - tk(m + 1 - i));
      tk(m + 1 + i) = tk(m + i) + (tk(i + 1) - tk(i));
    } else {
      // Repeating the end knot p more times makes the curve start at its first control and end at
      // its last.
      tk(1 - i) = tk(1);
      tk(m + 1 + i) = tk(m + 1);
    }
  }
}

void dnurbcurve::inverse_spans() {
  // An empty span gets reciprocal 0, which drops its term from the recursion in place of a
  // division 0 / 0. The tables must be rebuilt after any knot change, because basis_all takes its
  // divisors from them alone.
  auto inverse = [](double d) { return d > 0 ? 1 / d : 0.0; };
  for (int i = 0; i <= m + 1; ++i) inv1[i + offset] = inverse(t(i + 1) - t(i));
  if (degree >= 2)
    for (int i = 0; i <= m + 2; ++i) inv2[i + offset] = inverse(t(i + 1) - t(i - 1));
  if (degree == 3)
    for (int i = -1; i <= m + 2; ++i) inv3[i + offset] = inverse(t(i + 2) - t(i - 1));
}

// ---- Location and basis.

double dnurbcurve::recip(int a, int L) const {
  // Gives 1 / (t(a + L) - t(a)). The tables for lengths 2 and 3 are filed under the second knot of
  // their interval, hence a + 1: for L = 3 the entry at a + 1 holds t(a + 3) - t(a) inverted.
  switch (L) {
    case 1:
      return inv1[a + offset];
    case 2:
      return inv2[a + 1 + offset];
    default:
      return inv3[a + 1 + offset];
  }
}

// Finds the span s in 1..m and clamps the caller's x to the knot range. Without a cursor the hint
// and the range report go into the curve's own location, so even a const evaluation writes to the
// object; threads that share a curve each need their own cursor.
int dnurbcurve::locate(double& x, NurbCursor* cursor) const {
  NurbCursor& c = cursor ? *cursor : location;
  c.out_of_range = 0;
  const int k = knots.locate(x, &c.hint);
  const double first = t(1), last = t(m + 1);
  if (x < first) {
    // Small overshoots are clamped silently; only one beyond half the neighbouring end span is
    // reported. If the first span is 1 to 3, x = 0.5 just becomes 1, while x = -0.5 also sets
    // out_of_range and keeps -0.5 in out_x.
    if (first - x > 0.5 * (t(2) - first)) {
      c.out_of_range = 1;
      c.out_x = x;
    }
    x = first;
  } else if (x > last) {
    if (x - last > 0.5 * (last - t(m))) {
      c.out_of_range = 1;
      c.out_x = x;
    }
    x = last;
  } else if (std::isnan(x)) {
    // Not a number lies nowhere on the curve: report it like a point outside.
    c.out_of_range = 1;
    c.out_x = x;
  }
  // The search counts from the first extra knot, so the degree is subtracted. The limit m puts the
  // right end of the range into the last span instead of past it, and the lower limit 1 covers a
  // search result before the range.
  const int s = std::min<int>(m, k - degree);
  return s <= 0 ? 1 : s;
}

// Fills out[j][k] with derivative k of the j-th function that is nonzero on span s. x is neither
// clamped nor checked against s. Entries above the degree or the requested count are 0, so callers
// can always read four functions.
void dnurbcurve::basis_all(NurbBasisTable out, int s, int count, double x) const {
  const int p = degree;
  count = std::clamp(count, 0, 3);
  // d[k][q][j]: derivative k of the degree-q basis function j of span s (N_{s-q+j,q}).
  double d[4][4][4] = {};
  d[0][0][0] = 1;
  // Raises the degree one at a time from the single constant 1. Uniform periodic knots with x =
  // 1.5 in span 1 give 0.5, 0.5 for degree 1 and 0.125, 0.75, 0.125 for degree 2; the values sum
  // to 1.
  for (int q = 1; q <= p; ++q) {
    for (int j = 0; j <= q; ++j) {
      double v = 0;
      if (j > 0) v += (x - t(s - q + j)) * recip(s - q + j, q) * d[0][q - 1][j - 1];
      if (j < q) v += (t(s + j + 1) - x) * recip(s - q + j + 1, q) * d[0][q - 1][j];
      d[0][q][j] = v;
    }
    // A derivative is q times the difference of two scaled derivatives, one order lower, of the
    // degree q - 1 functions, which the previous pass has completed. In the degree 2 example the
    // first derivatives are -0.5, 0, 0.5. Orders above q keep their initial 0.
    for (int k = 1; k <= std::min(count, q); ++k) {
      for (int j = 0; j <= q; ++j) {
        double v = 0;
        if (j > 0) v += recip(s - q + j, q) * d[k - 1][q - 1][j - 1];
        if (j < q) v -= recip(s - q + j + 1, q) * d[k - 1][q - 1][j];
        d[k][q][j] = q * v;
      }
    }
  }
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) out[j][k] = (j <= p && k <= count) ? d[k][p][j] : 0.0;
}

// Takes a span already found by locate, or known from the knot layout as in interpolation_system,
// and leaves every cursor alone.
void dnurbcurve::basis(NurbBasis out, double x, int s) const {
  NurbBasisTable table;
  basis_all(table, s, 0, x);
  for (int j = 0; j < 4; ++j) out[j] = table[j][0];
}

void dnurbcurve::basis_d1(NurbBasis out, double x, int s) const {
  NurbBasisTable table;
  basis_all(table, s, 1, x);
  for (int j = 0; j < 4; ++j) out[j] = table[j][1];
}

void dnurbcurve::basis_d2(NurbBasis out, double x, int s) const {
  NurbBasisTable table;
  basis_all(table, s, 2, x);
  for (int j = 0; j < 4; ++j) out[j] = table[j][2];
}

int dnurbcurve::basis_at(NurbBasis out, double& x, NurbCursor* cursor) const {
  // locate must run first: it may move x onto the range, and the basis has to be formed with that
  // moved x, which the caller also gets back.
  const int s = locate(x, cursor);
  basis(out, x, s);
  return s;
}

int dnurbcurve::basis_d1_at(NurbBasis out, double& x, NurbCursor* cursor) const {
  const int s = locate(x, cursor);
  basis_d1(out, x, s);
  return s;
}

int dnurbcurve::basis_d2_at(NurbBasis out, double& x, NurbCursor* cursor) const {
  const int s = locate(x, cursor);
  basis_d2(out, x, s);
  return s;
}

int dnurbcurve::basis_order(NurbBasis out, double& x, int order, NurbCursor* cursor) const {
  return basis_of(out, x, order, cursor);
}

int dnurbcurve::basis_of(NurbBasis out, double& x, int order, NurbCursor* cursor) const {
  // Checked before locate, so a refused order leaves x and the cursor as they were.
  if (order < 0 || order > 2) throw RTException(bad_order, stop_exec);
  const int s = locate(x, cursor);
  NurbBasisTable table;
  basis_all(table, s, order, x);
  for (int j = 0; j < 4; ++j) out[j] = table[j][order];
  return s;
}

double dnurbcurve::whole_function(int j, double x, int order) const {
  const int p = degree;
  // The shift numbers a function by the middle of its support: function j spans t(j - 2) to t(j +
  // 2) for degree 3, t(j - 1) to t(j + 2) for degree 2 and t(j - 1) to t(j + 1) for degree 1.
  // Valid j are therefore 1 to n for degree 1 and 0 to n - 1 otherwise; others give 0.
  const int i = p == 3 ? j - 2 : j - 1;  // the function N_{i,p}
  if (i < 1 - p || i + p + 1 > n + 1) return 0;
  // Written as a negated test so that a NaN x also returns 0.
  if (!(x >= t(i) && x <= t(i + p + 1))) return 0;
  // The span of x inside the knot range, the last span taking its right end.
  int s = 0;
  // Only the spans i to i + p carry this function, cut to the range 1..m. The half-open test
  // passes over empty spans and puts an interior knot into the span on its right.
  for (int k = std::max(i, 1); k <= std::min(i + p, m); ++k)
    if (t(k) <= x && (x < t(k + 1) || (k == m && x == t(m + 1)))) {
      s = k;
      break;
    }
  if (s == 0) return 0;
  // Position of the function among the p + 1 of span s: for p = 3, i = 1 and s = 2 it is 2.
  const int local = i - (s - p);
  if (local < 0 || local > p) return 0;
  NurbBasisTable table;
  basis_all(table, s, order, x);
  return table[local][order];
}

double dnurbcurve::basis_function(int j, double x) const { return whole_function(j, x, 0); }
double dnurbcurve::basis_function_d1(int j, double x) const { return whole_function(j, x, 1); }
double dnurbcurve::basis_function_d2(int j, double x) const { return whole_function(j, x, 2); }

double dnurbcurve::basis_function(double& x, NurbCursor* cursor) const {
  // The span found serves as the function number, so the result is the function centred on or next
  // to that span. locate clamps x before the second argument is used only if it is evaluated
  // through the same reference, as it is here when whole_function receives x.
  return whole_function(locate(x, cursor), x, 0);
}
double dnurbcurve::basis_function_d1(double& x, NurbCursor* cursor) const {
  return whole_function(locate(x, cursor), x, 1);
}
double dnurbcurve::basis_function_d2(double& x, NurbCursor* cursor) const {
  return whole_function(locate(x, cursor), x, 2);
}

// ---- Curve evaluation.

void dnurbcurve::check_controls(int count, const char* where) const {
  // More controls than n are accepted and the surplus is not used; fewer would let s + j run past
  // the end.
  if (count < n) length_error(count, n, where);
}

double dnurbcurve::value(const DVector& c, int order, double& x, NurbCursor* cursor) const {
  check_controls(c.length, "dnurbcurve::value");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  double sum = 0;
  // Span s uses controls s to s + p, and as s is at most m the last index is at most m + p = n.
  for (int j = 0; j <= degree; ++j) sum += N[j] * c[s + j];
  return sum;
}

void dnurbcurve::point2(DPoint2& out, const DPoint2Vector& P, int order, double& x,
                        NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::point2");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  out = DPoint2{};
  for (int j = 0; j <= degree; ++j) {
    out.x += N[j] * P[s + j].x;
    out.y += N[j] * P[s + j].y;
  }
}

void dnurbcurve::point3(DPoint3& out, const DPoint3Vector& P, int order, double& x,
                        NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::point3");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  out = DPoint3{};
  for (int j = 0; j <= degree; ++j) {
    out.x += N[j] * P[s + j].x;
    out.y += N[j] * P[s + j].y;
    out.z += N[j] * P[s + j].z;
  }
}

void dnurbcurve::vector(DVector& out, const DMatrix& M, int order, double& x,
                        NurbCursor* cursor) const {
  check_controls(M.I, "dnurbcurve::vector");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  const int J = M.J;
  if (out.length != J) out.resize(J, -1);
  out.fill(0);
  // Each row of M is one control and each column one component; out must be zeroed beforehand
  // because the rows are added up.
  for (int j = 0; j <= degree; ++j)
    for (int k = 1; k <= J; ++k) out[k] += N[j] * M(s + j, k);
}

double dnurbcurve::component(const DMatrix& M, int k, int order, double& x,
                             NurbCursor* cursor) const {
  check_controls(M.I, "dnurbcurve::component");
  if (k < 1 || k > M.J) index_error(k, M.J, "dnurbcurve::component", M.name);
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  double sum = 0;
  for (int j = 0; j <= degree; ++j) sum += N[j] * M(s + j, k);
  return sum;
}

void dnurbcurve::weighted_value(double out[2], const DPoint2Vector& P, int order, double& x,
                                NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::weighted_value");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  out[0] = out[1] = 0;
  for (int j = 0; j <= degree; ++j) {
    // The y of a control is its weight and x is stored unweighted. The two sums are returned
    // undivided, so for order 1 or 2 they are derivatives of numerator and denominator, not of
    // their quotient.
    const double w = N[j] * P[s + j].y;
    out[0] += w * P[s + j].x;
    out[1] += w;
  }
}

void dnurbcurve::weighted_point2(DPoint3& out, const DPoint3Vector& P, int order, double& x,
                                 NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::weighted_point2");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  out = DPoint3{};
  for (int j = 0; j <= degree; ++j) {
    const double w = N[j] * P[s + j].z;
    out.x += w * P[s + j].x;
    out.y += w * P[s + j].y;
    out.z += w;
  }
}

void dnurbcurve::weighted_point3(DPoint4& out, const DPoint4Vector& P, int order, double& x,
                                 NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::weighted_point3");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  out = DPoint4{};
  for (int j = 0; j <= degree; ++j) {
    const double w = N[j] * P[s + j].w;
    out.x += w * P[s + j].x;
    out.y += w * P[s + j].y;
    out.z += w * P[s + j].z;
    out.w += w;
  }
}

void dnurbcurve::weighted_vector(DVector& out, const DMatrix& M, int order, double& x,
                                 NurbCursor* cursor) const {
  check_controls(M.I, "dnurbcurve::weighted_vector");
  NurbBasis N;
  const int s = basis_of(N, x, order, cursor);
  const int J = M.J;
  if (out.length != J) out.resize(J, -1);
  out.fill(0);
  // The last column holds the weights, so a matrix without columns has nothing to sum; with one
  // column only the weight sum is formed.
  if (J < 1) return;
  for (int j = 0; j <= degree; ++j) {
    const double w = N[j] * M(s + j, J);
    for (int k = 1; k < J; ++k) out[k] += w * M(s + j, k);
    out[J] += w;
  }
}

template <class Get>
void dnurbcurve::rational(double* out, int J, Get get, int order, double& x, NurbCursor* cursor,
                          bool thread_work) const {
  // Unlike basis_of, an order outside 0..2 is moved to the nearest limit here and not refused.
  const int count = std::clamp(order, 0, 2);
  const int s = locate(x, cursor);
  NurbBasisTable table;
  basis_all(table, s, count, x);
  // A (sums of the J - 1 weighted components) and W (sum of the weights), orders 0..count,
  // and C' of the rational curve.
  double local[4][4];
  double* A[3] = {local[0], local[1], local[2]};
  double* C1 = local[3];
  // The local rows hold four entries, enough for the fixed callers with J up to 4. rinterp takes
  // any J and so uses the thread's vectors; pointers are taken after the resizing, and + 1 skips
  // to the first element.
  if (thread_work) {
    NurbWork& work = nurb_work(find_thread_record(-1));
    for (DVector* v : {&work.sums, &work.sums_d1, &work.sums_d2})
      if (v->length != J) v->resize(J, -1);
    if (work.derivative1.length != J - 1) work.derivative1.resize(J - 1, -1);
    A[0] = work.sums.data + 1;
    A[1] = work.sums_d1.data + 1;
    A[2] = work.sums_d2.data + 1;
    C1 = work.derivative1.data + 1;
  }
  for (int d = 0; d <= count; ++d) {
    std::fill_n(A[d], J, 0.0);
    for (int j = 0; j <= degree; ++j) {
      const double w = table[j][d] * get(s + j, J);
      for (int k = 1; k < J; ++k) A[d][k - 1] += w * get(s + j, k);
      A[d][J - 1] += w;
    }
  }
  const double W = A[0][J - 1];
  // A zero weight sum leaves the sums undivided rather than dividing by 0.
  const double r = W == 0 ? 1 : 1 / W;
  for (int k = 0; k < J - 1; ++k) {
    const double C = A[0][k] * r;
    if (count == 0) {
      out[k] = C;
      continue;
    }
    // Quotient rule solved for the derivatives: C' = (A' - W'C) / W and C'' = (A'' - 2W'C' - W''C)
    // / W. With A = 6, W = 2, A' = 5, W' = 1, A'' = 4, W'' = 0, C is 3, C' is 1 and C'' is 1. C'
    // must be stored first because C'' uses it.
    C1[k] = (A[1][k] - A[1][J - 1] * C) * r;
    out[k] = count == 1 ? C1[k] : (A[2][k] - 2 * A[1][J - 1] * C1[k] - A[2][J - 1] * C) * r;
  }
}

double dnurbcurve::rational_value(const DPoint2Vector& P, int order, double& x,
                                  NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::rational_value");
  double out = 0;
  rational(
      &out, 2, [&](int i, int k) { return k == 1 ? P[i].x : P[i].y; }, order, x, cursor, false);
  return out;
}

void dnurbcurve::rinterp(DVector& out, const DMatrix& M, int order, double& x,
                         NurbCursor* cursor) const {
  check_controls(M.I, "dnurbcurve::rinterp");
  const int J = M.J;
  const int components = std::max(J - 1, 0);
  if (out.length != components) out.resize(components, -1);
  // With no component besides the weight the result is empty, and x and the cursor stay untouched.
  if (J <= 1) return;
  rational(
      out.data + 1, J, [&](int i, int k) { return M(i, k); }, order, x, cursor, true);
}

void dnurbcurve::rinterp2(double out[2], const DPoint3Vector& P, int order, double& x,
                          NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::rinterp2");
  rational(
      out, 3, [&](int i, int k) { return k == 1 ? P[i].x : k == 2 ? P[i].y : P[i].z; }, order, x,
      cursor, false);
}

void dnurbcurve::rinterp3(double out[3], const DPoint4Vector& P, int order, double& x,
                          NurbCursor* cursor) const {
  check_controls(P.length, "dnurbcurve::rinterp3");
  rational(
      out, 4,
      [&](int i, int k) { return k == 1 ? P[i].x : k == 2 ? P[i].y : k == 3 ? P[i].z : P[i].w; },
      order, x, cursor, false);
}

// ---- Interpolation.

void dnurbcurve::interpolate(DMatrix& C, const DVector& params, const DMatrix& D, int p,
                             bool is_periodic) {
  // D needs one row per parameter; each of its columns is a separate component to interpolate.
  if (D.I != params.length) length_error(D.I, params.length, "dnurbcurve::interpolate");
  interpolate_columns(
      C, params, D.J, [&](int i, int j) { return D(i, j); }, p, is_periodic);
}

void dnurbcurve::interpolation_system(DBandMatrix& band, const DVector& params, bool is_periodic) {
  const int L = params.length;
  if (L < 2) trap(too_few_parameters);
  // Equal parameters would make an empty span, and the negated comparison also refuses NaN.
  for (int i = 1; i < L; ++i)
    if (!(params[i] < params[i + 1])) trap(unordered_parameters);
  set_interpolation_knots(params, 3, is_periodic);
  // Rows: the first control, the second derivative at p_1, the values at p_2 .. p_(L-1),
  // the second derivative at p_L, the last control.
  const int rows = L + 2;
  band.Release();
  // One band on each side of the diagonal is enough: at a simple knot one of the four cubic
  // functions vanishes together with its first two derivatives, leaving three entries per row.
  band.Create(rows, 1, 1);
  band.element(1, 1) = 1;
  NurbBasis N;
  basis_d2(N, params[1], 1);
  for (int k = 0; k < 3; ++k) band.element(2, 1 + k) = N[k];
  for (int i = 3; i <= L; ++i) {
    // Parameter i - 1 is the left end of span i - 1, where N[3] is 0, so columns i - 1 to i + 1
    // are filled. With L = 4, row 3 takes params[2] and columns 2 to 4.
    basis(N, params[i - 1], i - 1);
    for (int k = 0; k < 3; ++k) band.element(i, i - 1 + k) = N[k];
  }
  basis_d2(N, params[L], L - 1);
  // The last parameter is the right end of span L - 1, where N[0] drops out instead, so N[1] to
  // N[3] go to columns L to L + 2.
  for (int k = 0; k < 3; ++k) band.element(L + 1, L + k) = N[k + 1];
  band.element(L + 2, L + 2) = 1;
  if (!band.LUDecompose()) trap(singular_interpolation);
}

// DVector operations outside the arithmetic set: element-wise functions, trapezoid
// integration, linear, quadratic and cubic-spline interpolation, labelled prints.
#include "vector/DVector.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "base/BString.h"
#include "math/NumericHelpers.h"
#include "base/ProgramLog.h"
#include "math/RANTABLE.h"

// Works on 1-based data arrays, mostly sizing the result first and then filling it in one pass.
// The interpolators find an interval k with locate, passing the caller's hint along, and combine
// the points k and k + 1. The spline and quadratic forms need a preparing call on the same
// abscissas: spline fills the second derivatives that splint and spline_slope read, and
// quadratic_coeff fills the slopes and curvatures for quadratic_interp, which takes those two in
// the opposite order.
void DVector::scale(const DVector& v, double c) {
  if (&v == this) return;
  if (limit() < v.length && (v.length != length || limit() < v.limit()))
    resize(v.length, v.limit());
  for (int i = 1; i <= v.length; ++i) data[i] = v.data[i] * c;
  // The resize is skipped when the storage already has room, so the length has to be set
  // separately.
  length = v.length;
}

void DVector::reciprocal(const DVector& v) {
  if (length != v.length || limit() < v.limit()) resize(v.length, v.limit());
  // Zero of either sign gives the finite value 1e300 instead of an infinity.
  for (int i = 1; i <= v.length; ++i) data[i] = v.data[i] == 0 ? 1e300 : 1 / v.data[i];
}

void DVector::vsqrt() {
  for (int i = 1; i <= length; ++i) {
    // The negated test also stops NaN. Elements before i have already been replaced by their roots
    // when it raises.
    if (!(data[i] >= 0)) trap("Negative Square Root");
    data[i] = std::sqrt(data[i]);
  }
}

void DVector::vsqrt(const DVector& v) {
  if (length != v.length || limit() < v.limit()) resize(v.length, v.limit());
  for (int i = 1; i <= v.length; ++i) {
    if (!(v.data[i] >= 0)) trap("Negative Square Root");
    data[i] = std::sqrt(v.data[i]);
  }
}

void DVector::sqrt_abs() {
  for (int i = 1; i <= length; ++i) data[i] = std::sqrt(std::fabs(data[i]));
}

void DVector::sqrt_abs(const DVector& v) {
  if (length != v.length || limit() < v.limit()) resize(v.length, v.limit());
  for (int i = 1; i <= v.length; ++i) data[i] = std::sqrt(std::fabs(v.data[i]));
}

void DVector::random_fill(RANTABLE& table, double a, double b) {
  for (int i = 1; i <= length; ++i) {
    // One number is drawn per element whatever a and b are, so the table advances by the length. A
    // draw of 0.25 gives 3 for a = 2, b = 6, and 2 for a = 0, b = 8.
    const double r = table.ranf();
    if (a != 0)
      data[i] = a + r * (b - a);
    else if (b != 1)
      data[i] = r * b;
    else
      data[i] = r;
  }
}

void DVector::set_sub(const DVector& v, int at) {
  if (at < 1) index_error(at, length, DVectorTraits::family, name);
  // The sum is formed in 64 bits so that a large at cannot overflow. With length 10 and three
  // values, at = 8 fills 8..10 and passes, while at = 9 is refused.
  if (static_cast<int64_t>(at) + v.length > static_cast<int64_t>(length) + 1)
    uncle("Subvector overrun");
  for (int i = 1; i <= v.length; ++i) data[at + i - 1] = v.data[i];
}

void DVector::add_sub(const DVector& v, int at) {
  if (at < 1) index_error(at, length, DVectorTraits::family, name);
  if (static_cast<int64_t>(at) + v.length > static_cast<int64_t>(length) + 1)
    uncle("Subvector overrun");
  for (int i = 1; i <= v.length; ++i) data[at + i - 1] += v.data[i];
}

void DVector::range(double out[2]) const {
  // These starting values survive in an empty vector, leaving the minimum above the maximum; NaN
  // elements fail both comparisons and are passed over.
  out[0] = DBL_MAX;
  out[1] = -DBL_MAX;
  for (int i = 1; i <= length; ++i) {
    if (data[i] < out[0]) out[0] = data[i];
    if (data[i] > out[1]) out[1] = data[i];
  }
}

double DVector::integral(const DVector& x) const {
  const int n = length;
  if (n < 2) return 0;
  // Each value is weighted by the width of the intervals it touches, one at the ends and two
  // inside, and the common half is applied at the end. For x = 1, 2, 4 and values 1, 2, 3 the sum
  // is 1 + 6 + 6 = 13, giving 6.5.
  long double s = (x.data[2] - x.data[1]) * data[1];
  s += (x.data[n] - x.data[n - 1]) * data[n];
  for (int i = 2; i < n; ++i) s += (x.data[i + 1] - x.data[i - 1]) * data[i];
  return static_cast<double>(0.5L * s);
}

void DVector::integral_cumulative(const DVector& y, const DVector& x) {
  const int n = x.length;
  if (length != n) resize(n, -1);
  if (n < 1) return;
  data[1] = 0;
  // Element i is the integral from the first abscissa up to x[i]: x = 1, 2, 4 and y = 1, 2, 3 give
  // 0, 1.5, 6.5. Neither y nor x may be this vector, since the loop reads their element i - 1
  // after writing its own.
  for (int i = 2; i <= n; ++i)
    data[i] = data[i - 1] + (y.data[i] + y.data[i - 1]) * 0.5 * (x.data[i] - x.data[i - 1]);
}

double DVector::interp(const DVector& x, int* hint, double t) const {
  const int k = x.locate(t, hint);
  const double h = x.data[k + 1] - x.data[k];
  // The two weights add up to 1. Between x = 2 and 4 with values 10 and 20, t = 3.5 gives 0.75 *
  // 20 + 0.25 * 10 = 17.5.
  return (t - x.data[k]) / h * data[k + 1] + (x.data[k + 1] - t) / h * data[k];
}

double DVector::interp_clamped(const DVector& x, int* hint, double t) const {
  const int n = length;
  if (t < x.data[1]) return data[1];
  if (t > x.data[n]) return data[n];
  return interp(x, hint, t);
}

void DVector::spline(DVector& y2, const DVector& x) const {
  const int n = x.length;
  y2.resize(n, -1);
  if (n < 1) return;
  DVector u(n);
  // A zero second derivative at both ends makes this the natural spline.
  y2.data[1] = u.data[1] = 0;
  const double* xs = x.data;
  const double* y = data;
  for (int i = 2; i < n; ++i) {
    const double sig = (xs[i] - xs[i - 1]) / (xs[i + 1] - xs[i - 1]);
    const double p = sig * y2.data[i - 1] + 2;
    // During this forward sweep y2 holds elimination factors, not yet second derivatives; u holds
    // the matching right-hand sides.
    y2.data[i] = (sig - 1) / p;
    const double d =
        (y[i + 1] - y[i]) / (xs[i + 1] - xs[i]) - (y[i] - y[i - 1]) / (xs[i] - xs[i - 1]);
    u.data[i] = (6 * d / (xs[i + 1] - xs[i - 1]) - sig * u.data[i - 1]) / p;
  }
  y2.data[n] = 0;
  // Back substitution has to run downwards because each value needs the finished one above it. For
  // x = 0, 1, 2 and values 0, 1, 0 the sweep leaves -0.25 and u = -3, so y2[2] becomes -3.
  for (int k = n - 1; k >= 2; --k) y2.data[k] = y2.data[k] * y2.data[k + 1] + u.data[k];
}

double DVector::splint(const DVector& y2, const DVector& x, int* hint, double t) const {
  const int n = length;
  if (t < x.data[1]) return data[1];
  if (t > x.data[n]) return data[n];
  const int k = x.locate(t, hint);
  const double h = x.data[k + 1] - x.data[k];
  const double a = (x.data[k + 1] - t) / h;
  const double b = (t - x.data[k]) / h;
  // The linear part plus a cubic correction that vanishes at both knots, where a and b are 0 or 1,
  // so the curve meets the data. With the example in spline, t = 0.5 gives 0.5 + 0.1875 = 0.6875.
  return a * data[k] + b * data[k + 1] +
         ((a * a * a - a) * y2.data[k] + (b * b * b - b) * y2.data[k + 1]) * h * (h * (1.0 / 6));
}

double DVector::spline_slope(const DVector& y2, const DVector& x, int* hint, double t) const {
  const int k = x.locate(t, hint);
  const double h = x.data[k + 1] - x.data[k];
  const double a = (x.data[k + 1] - t) / h;
  const double b = (t - x.data[k]) / h;
  // The derivative of the splint formula, but without its end clamping. In the same example the
  // slope is 1.5 at t = 0 and 0 at t = 1.
  return (data[k + 1] - data[k]) / h -
         ((3 * a * a - 1) * y2.data[k] - (3 * b * b - 1) * y2.data[k + 1]) * h / 6;
}

void DVector::quadratic_coeff(DVector& slopes, DVector& curvatures, const DVector& x) const {
  log_line("quadratic_coeff(%d)\n", x.length);
  if (slopes.length != x.length) slopes.resize(x.length, -1);
  if (curvatures.length != x.length) curvatures.resize(x.length, -1);
  const int n = length;
  if (n < 1) return;
  slopes.data[1] = curvatures.data[1] = slopes.data[n] = curvatures.data[n] = 0;
  const double* xs = x.data;
  const double* y = data;
  for (int i = 2; i < n; ++i) {
    const double h1 = xs[i] - xs[i - 1];
    const double h2 = xs[i + 1] - xs[i];
    if (h1 * h2 == 0) continue;
    // The slope at point i of the parabola through its two neighbours and itself. For x = 0, 1, 3
    // and values 0, 1, 9 this is 12 / 6 = 2, and the curvature is (2 - 1) / 1 = 1, the factor of d
    // * d and so half the second derivative.
    slopes.data[i] = ((y[i + 1] - y[i]) * h1 * h1 + h2 * (h2 * (y[i] - y[i - 1]))) /
                     (h1 * h2 * (xs[i + 1] - xs[i - 1]));
    curvatures.data[i] = (slopes.data[i] - (y[i] - y[i - 1]) / h1) / h1;
  }
}

double DVector::quadratic_interp(const DVector& curvatures, const DVector& slopes, const DVector& x,
                                 int* hint, double t) const {
  const int n = length;
  if (t < x.data[1]) return data[1];
  if (t > x.data[n]) return data[n];
  const int k = x.locate(t, hint);
  // The parabola of point i at t.
  auto parabola = [&](int i) {
    const double d = t - x.data[i];
    return data[i] + slopes.data[i] * d + curvatures.data[i] * d * d;
  };
  // End points have no parabola of their own, so the first and last intervals use the nearest
  // inner point's.
  if (k == 1) return parabola(2);
  if (k == n - 1) return parabola(k);
  // The weights shift linearly from the parabola of k to that of k + 1. Both pass through the two
  // knots, so the blend meets the data and keeps the stored slope at each.
  return (parabola(k + 1) * (t - x.data[k]) - parabola(k) * (t - x.data[k + 1])) /
         (x.data[k + 1] - x.data[k]);
}

void DVectorTraits::print_value(FILE* file, const double& x, int digits) {
  BString text;
  format_significant(text, digits, false, false, x);
  fprintf(file, " %s", text.c_str());
}

// With length 10, last = 4 stays 4, while 0 and 25 both give 10.
int DVector::print_end(int last) const { return last != 0 && last < length ? last : length; }

void DVector::print_indexed(FILE* file, int first, int last, const char* prefix,
                            const char* title) const {
  fprintf(file, "%s\n", vector_header::text_or_empty(title));
  BString text;
  int count = 0;
  for (int i = std::max(first, 1), end = print_end(last); i <= end; ++i) {
    text.set_real(data[i]);
    // The printed number counts lines and is not the element index: starting at first = 5, element
    // 5 is labelled 1.
    fprintf(file, "(%s%d) %8s\n", vector_header::text_or_empty(prefix), ++count, text.c_str());
  }
}

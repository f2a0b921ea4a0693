// The value-range fitting of a frame and the path integration rules of line plots and
// histories, shared by every plot kind.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/DPoint.h"
#include "plot/Plot.h"

int Plot::ranger(ValueRange& R, int n) const {
  if (fixed_range) return n;
  // Without RANGE lo/hi start at +-1e300, so this is the data range; with RANGE the range
  // covers both the given bounds and the data.
  R.lo = std::min(R.lo, R.min);
  R.hi = std::max(R.max, R.hi);
  double big = std::max(std::fabs(R.lo), std::fabs(R.hi));
  double width = R.hi - R.lo;
  // A near-constant field is spread to a relative width of 1e-4 so that levels exist; an
  // all-zero field is left alone (a zero width is not below 1e-4 x 0).
  if (width < 1e-4 * big) {
    double c = (R.lo + R.hi) / 2;
    R.lo = c - 5e-5 * big;
    R.hi = c + 5e-5 * big;
    n = static_cast<int>(width * 10000 / big * n) + 2;
  }
  bool log_axis = (kind == kind_elevation || kind == kind_history) ? (logscale & 2) != 0
                                                                     : (logscale & 4) != 0;
  if (log_axis) R.lo = std::max(R.lo, R.hi / std::pow(10.0, log_decades));
  return n;
}

double Plot::simpsint(const DVector& x, const DVector& y) {
  int N = x.length;
  if (N < 2) return 0;
  double sum = 0;
  int i = 1;
  while (i + 2 <= N) {
    double h1 = x[i + 1] - x[i];
    double H = x[i + 2] - x[i];
    double f = (y[i + 1] - y[i]) / h1;
    double s = ((y[i + 2] - y[i]) / H - f) / (x[i + 2] - x[i + 1]);
    // The parabola y(i) + f t + s t (t - h1) integrated over t in [0, H].
    sum += y[i] * H + (f - h1 * s) * H * H / 2 + s * H * H * H / 3;
    i += 2;
  }
  if (i + 1 == N) sum += (y[i] + y[i + 1]) / 2 * (x[i + 1] - x[i]);
  return sum;
}

double Plot::simpsint_1(const DPoint3Vector& points, const DVector& values,
                        const BVector& valid) {
  int N = points.length;
  double sum = 0;
  int i = 1;
  while (i <= N - 1) {
    if (!valid[i] || !valid[i + 1]) {
      ++i;
      continue;
    }
    double l1 = DPoint::distance(points[i], points[i + 1]);
    if (i + 2 <= N && valid[i + 2]) {
      double l2 = DPoint::distance(points[i + 1], points[i + 2]);
      double H = l1 + l2;
      if (l1 > 0 && l2 > 0) {
        double f = (values[i + 1] - values[i]) / l1;
        double s = ((values[i + 2] - values[i]) / H - f) / l2;
        sum += values[i] * H + (f - l1 * s) * H * H / 2 + s * H * H * H / 3;
      } else {
        // A repeated point carries no length: the two segments are trapezoids.
        sum += (values[i] + values[i + 1]) / 2 * l1 + (values[i + 1] + values[i + 2]) / 2 * l2;
      }
      i += 2;
    } else {
      sum += (values[i] + values[i + 1]) / 2 * l1;
      ++i;
    }
  }
  return sum;
}

BString Plot::quote_name(const char* text) {
  BString out;
  if (std::strpbrk(text, "+-*()"))
    out.concat("\"", text, "\"");
  else
    out.assign_text(text);
  return out;
}

DRect2 scale_rect(const DRect2& r, double s) {
  double cx = (r.xmin + r.xmax) / 2, cy = (r.ymin + r.ymax) / 2;
  double hx = (r.xmax - r.xmin) / 2 * s, hy = (r.ymax - r.ymin) / 2 * s;
  return {cx - hx, cy - hy, cx + hx, cy + hy};
}

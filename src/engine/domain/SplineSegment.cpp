// Spline segment evaluation, nearest points and crossings.
#include "domain/SplineSegment.h"

#include <algorithm>
#include <cmath>

#include "domain/RootList.h"

void SplineSegment::set(double x0, double y0, double x1, double y1, double M0x, double M0y,
                        double M1x, double M1y, double length) {
  p0 = {x0, y0};
  p1 = {x1, y1};
  M0 = {M0x, M0y};
  M1 = {M1x, M1y};
  h = length;
  hinv = length != 0 ? 1 / length : 0;
  query = {1e300, 1e300};
}

DPoint2 SplineSegment::point_at(double uu) const {
  const double t = uu * hinv, s = 1 - t, k = h * h / 6;
  const double a = s * s * s - s, b = t * t * t - t;
  return {s * p0.x + t * p1.x + k * (a * M0.x + b * M1.x),
          s * p0.y + t * p1.y + k * (a * M0.y + b * M1.y)};
}

DPoint2 SplineSegment::tangent_at(double uu) const {
  const double t = uu * hinv, s = 1 - t, k = h / 6;
  const double a = 3 * s * s - 1, b = 3 * t * t - 1;
  return {(p1.x - p0.x) * hinv - k * a * M0.x + k * b * M1.x,
          (p1.y - p0.y) * hinv - k * a * M0.y + k * b * M1.y};
}

double SplineSegment::nearest_param(const DPoint2& p) const {
  auto dist = [&](double v) {
    const DPoint2 q = point_at(v);
    return std::hypot(q.x - p.x, q.y - p.y);
  };
  constexpr double long_part = 0.61803, short_part = 0.38197;
  double a = 0, b = h;
  double c = a + short_part * (b - a), d = a + long_part * (b - a);
  double fc = dist(c), fd = dist(d);
  for (int k = 0; k < 200 && d - c >= 1e-5 * h; ++k) {
    if (fc <= fd) {  // the minimum lies in [a, d]
      b = d;
      d = c;
      fd = fc;
      c = a + short_part * (b - a);
      fc = dist(c);
    } else {  // in [c, b]
      a = c;
      c = d;
      fc = fd;
      d = a + long_part * (b - a);
      fd = dist(d);
    }
  }
  double best = fc <= fd ? c : d, fbest = std::min(fc, fd);
  if (dist(0) < fbest) best = 0, fbest = dist(0);
  if (dist(h) < fbest) best = h;
  return std::clamp(best, 0.0, h);
}

void SplineSegment::project(DPoint2& p) const { p = point_at(nearest_param(p)); }

double SplineSegment::distance(const DPoint2& p, DPoint2& out) const {
  out = point_at(nearest_param(p));
  return std::hypot(out.x - p.x, out.y - p.y);
}

double SplineSegment::signed_distance(const DPoint2& p) const {
  u = nearest_param(p);
  nearest = point_at(u);
  tangent = tangent_at(u);
  double d = std::hypot(nearest.x - p.x, nearest.y - p.y);
  if ((nearest.x - p.x) * tangent.y - (nearest.y - p.y) * tangent.x < 0) d = -d;
  query = p;
  sdist = d;
  return d;
}

void SplineSegment::normal(const DPoint2& p, DPoint3& out) const {
  if (p.x != query.x || p.y != query.y) signed_distance(p);
  out = {tangent.y, -tangent.x, 0};
}

double SplineSegment::radius_at(const DPoint2& p) const {
  const double t = nearest_param(p) * hinv;
  const double mx = (1 - t) * M0.x + t * M1.x, my = (1 - t) * M0.y + t * M1.y;
  const double m = std::hypot(mx, my);
  return m > static_cast<double>(1e-37f) ? 1 / m : static_cast<double>(1e37f);
}

int SplineSegment::y_crossings(const DPoint2& p) const {
  const double k = h * h;
  RootList list;
  list.low = 0;
  list.high = -1e-6;
  roots::cubic(list, (M1.y - M0.y) * k / 6, M0.y * k / 2, p1.y - p0.y - (2 * M0.y + M1.y) * k / 6,
               p0.y - p.y);
  int count = 0;
  for (int i = 1; i <= list.roots.length; ++i) {
    const double t = list.roots[i];
    if (t > 0 && t < 1 && point_at(t * h).x < p.x) ++count;
  }
  return count;
}

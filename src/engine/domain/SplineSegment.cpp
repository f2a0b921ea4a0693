// Spline segment evaluation, nearest points and crossings.
#include "domain/SplineSegment.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

SplineSegment::RayHits SplineSegment::ray_hits(const DPoint2& p) const {
  // y(t) - p.y as a cubic in t; the ends' values are exact, so segments meeting at a joint
  // agree on which side of the line it lies.
  const double k = h * h;
  const double a = (M1.y - M0.y) * k / 6, b = M0.y * k / 2, c = p1.y - p0.y - (2 * M0.y + M1.y) * k / 6;
  const double f0 = p0.y - p.y, f1 = p1.y - p.y;
  RootList list;
  roots::cubic(list, a, b, c, f0);
  std::vector<double> breaks{0};
  for (int i = 1; i <= list.roots.length; ++i) {
    const double t = list.roots[i];
    // A root at an end on the line is that end itself.
    if (t > (f0 == 0 ? 1e-9 : 0) && t < (f1 == 0 ? 1 - 1e-9 : 1)) breaks.push_back(t);
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.push_back(1);
  // The side of the line between successive roots, the ends' own sides first and last: each
  // change of side is a crossing, at the root between the two samples (or at an end).
  auto above = [&](double t) { return ((a * t + b) * t + c) * t + f0 >= 0; };
  std::vector<bool> sides{f0 >= 0};
  for (size_t i = 0; i + 1 < breaks.size(); ++i) sides.push_back(above(0.5 * (breaks[i] + breaks[i + 1])));
  sides.push_back(f1 >= 0);
  RayHits hits;
  const size_t last = sides.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    if (sides[i] == sides[i + 1]) continue;
    if (i == 0 && f0 == 0) {
      hits.start_below = true;
    } else if (i + 1 == last && f1 == 0) {
      hits.end_below = true;
    } else {
      const double t = i == 0 ? 0 : i + 1 == last ? 1 : breaks[i];
      if (point_at(t * h).x < p.x) ++hits.count;
    }
  }
  return hits;
}

void SplineSegment::bound_box(double* box) const {
  // The extremes of x(t) and y(t) lie at the ends or where their derivatives vanish.
  const double k = h * h;
  for (int axis = 0; axis < 2; ++axis) {
    const double m0 = axis == 0 ? M0.x : M0.y, m1 = axis == 0 ? M1.x : M1.y;
    const double d = axis == 0 ? p1.x - p0.x : p1.y - p0.y;
    RootList list;
    roots::quadratic(list, (m1 - m0) * k / 2, m0 * k, d - (2 * m0 + m1) * k / 6);
    for (int i = 1; i <= list.roots.length; ++i) {
      const DPoint2 q = point_at(list.roots[i] * h);
      const double v = axis == 0 ? q.x : q.y;
      box[axis] = std::min(box[axis], v);
      box[axis + 3] = std::max(box[axis + 3], v);
    }
  }
}

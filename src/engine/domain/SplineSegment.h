// One cubic spline segment of a spline edge: the interpolating cubic between two points with
// given second derivatives over a parameter length h, and its geometry. The last query's
// answer is cached, since a spline face asks for its function and then its gradient at the
// same point.
#pragma once

#include "geometry/DPoint.h"

struct SplineSegment {
  DPoint2 p0, p1, M0, M1;
  double h = 0, hinv = 0;
  // The query cache: the last query point, the nearest point, the tangent there, its
  // parameter and the signed distance.
  mutable DPoint2 query{1e300, 1e300}, nearest, tangent;
  mutable double u = 0, sdist = 0;

  // Stores the segment and clears the query cache.
  void set(double x0, double y0, double x1, double y1, double M0x, double M0y, double M1x,
           double M1y, double length);
  // P(u) = (1 - t) P0 + t P1 + (h^2/6)(((1 - t)^3 - (1 - t)) M0 + (t^3 - t) M1), t = u/h.
  DPoint2 point_at(double u) const;
  // dP/du.
  DPoint2 tangent_at(double u) const;
  // The parameter in [0, h] of the point nearest to p (golden-section search).
  double nearest_param(const DPoint2& p) const;
  void project(DPoint2& p) const;
  double distance(const DPoint2& p, DPoint2& out) const;
  // The distance from the nearest point, negative to the right of the direction of travel;
  // fills the cache.
  double signed_distance(const DPoint2& p) const;
  // The unit-free normal (T.y, -T.x, 0) at the point nearest to p.
  void normal(const DPoint2& p, DPoint3& out) const;
  // Radius of curvature at the point nearest to p (1e37 where straight).
  double radius_at(const DPoint2& p) const;
  // The horizontal line through p against the segment, the line's own points counted as above
  // it: the crossings strictly between the ends left of p, and, for an end on the line,
  // whether the curve leaves that end to below it. Two segments meeting at a joint on the line
  // thus count one crossing there when the path passes through and none or two when it only
  // touches.
  struct RayHits {
    int count = 0;
    bool start_below = false, end_below = false;
  };
  RayHits ray_hits(const DPoint2& p) const;
  // Crossings of the horizontal line through p left of p, strictly between the ends.
  int y_crossings(const DPoint2& p) const { return ray_hits(p).count; }
  // Widens the x-y part of the box (xmin, ymin, zmin, xmax, ymax, zmax) by the curve's
  // extreme points, which may lie beyond its ends.
  void bound_box(double* box) const;
};

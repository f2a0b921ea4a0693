// Small exact-geometry kernels: plane lines and segments (crossings, distances, local
// coordinates), space segments (closest points), planes through three points, triangular
// faces (nearest point, ray hits, dihedral angles) and the line where two planes meet.
// Nothing here raises: degenerate inputs give the results stated per routine.
#pragma once

#include <cstdint>
#include <cstdio>

#include "geometry/DPoint.h"
#include "vector/RecordArray.h"

// Line through two space points: unit direction and offset direction . start.
struct DLine3 {
  DPoint3 direction;
  double offset = 0;

  // Returns 0 (direction left zero, offset not written) when a and b coincide, else 1.
  int set(const DPoint3& a, const DPoint3& b);
};

// Plane N . x = D0 through three points; A is twice the triangle's area.
struct DPlane {
  DPoint3 N;
  double D0 = 0;
  double A = 0;
  uint8_t valid = 0;  // 0 when the three points are collinear or coincide

  // N = n / |n| with n = (p1 - p0) x (p2 - p0); a degenerate triangle keeps N = n, valid 0.
  int set(const DPoint3& p0, const DPoint3& p1, const DPoint3& p2);
  // Signed distance N . p - D0.
  double distance(const DPoint3& p) const { return DPoint::dot(N, p) - D0; }
  // Foot of the perpendicular from src.
  void project(DPoint3& dst, const DPoint3& src) const;
  void project_xy(DPoint2& dst, const DPoint3& src) const;
  // Crossing of the segment p -> q with the plane: 1 when it lies within the segment.
  // Parallel off the plane: point (1e37, 1e37, 1e37), 0; in the plane: point p, 1.
  int segment_hit(DPoint3& point, const DPoint3& p, const DPoint3& q) const;
  // sqrt(1 - (v . N)^2), the sine of the angle between v and the normal for a unit v.
  double sine(const DPoint3& v) const;
  void print(FILE* file, const char* name) const;
};

// A triangular face: its plane, its corners, the last ray hit and the barycentric weights
// (of P1, P2, P3 in x, y, z) of the last point tested.
struct DFacePlane : DPlane {
  DPoint3 P1, P2, P3;
  DPoint3 hit;
  DPoint3 weights;

  // Stores the corners and sets the plane; returns the valid flag.
  int set(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3);
  // Distance from src to the face, dst the nearest point found. Without the inside test
  // the foot on the plane counts; with it only a foot inside the face (weights >= 0).
  // Otherwise (and for a degenerate face) the edge fallback takes the nearest edge point;
  // without the fallback the result is 1e300.
  double nearest_point(DPoint3& dst, const DPoint3& src, bool inside_test, bool edge_fallback);
  // Parameter u of the hit of the ray p + u d with the face, or L when there is none.
  // One-sided: p must lie on the normal's side and the ray run against the normal.
  double ray_hit(const DPoint3& p, const DPoint3& d, bool one_sided, double L, double tolerance);
  // 1 when the forward ray p + u d (u >= 1e-6 |d|) meets the face within the tolerance.
  int forward_hit(const DPoint3& p, const DPoint3& d, double tolerance);
  // Angle in [0, 2 pi) between this face and other: pi for equal normals, 0 for opposite;
  // for normals at angle t, pi - t when N x N_other points along ref, pi + t otherwise.
  double dihedral_angle(const DFacePlane& other, const DPoint3& ref) const;
};

struct DSegment3 {
  DPoint3 start, end;
  void set(const DPoint3& a, const DPoint3& b) {
    start = a;
    end = b;
  }
};

struct DRay3 {
  double length = 0;
  DPoint3 origin, direction;
  // origin a, direction (b - a) / |b - a|; no guard for a = b.
  void set(const DPoint3& a, const DPoint3& b);
};

// Line where two planes meet, with the interval [lo, hi] of line parameters covered by
// the edges clipped against it and the last crossing.
struct DPlaneLine {
  DPoint3 point, direction, hit;
  double lo = 0, hi = 0, last = 0;

  // 1 and the line of P and Q, 0 when they are parallel. lo and hi are left as they were.
  int set(const DPlane& P, const DPlane& Q);
  // 1 when the edge p -> q (in a plane holding the line) crosses the line within the
  // tolerance of its parameter range; widens [lo, hi] by the crossing.
  int clip_edge(const DPoint3& p, const DPoint3& q, double tolerance);
};

using DPlaneVector = RecordArray<DPlane>;
using DFacePlaneVector = RecordArray<DFacePlane>;

namespace DGeom {

// Tolerances of the kernels.
constexpr double parallel_tolerance = 1e-10;   // plane crossings
constexpr double edge_tolerance = 1e-9;        // edge against plane line, triangles_cross
constexpr double ray_tolerance = 1e-6;         // ray tests
constexpr double no_crossing = 1e37;           // marks a missing crossing
constexpr double pi = 3.141592653589793;

// Plane line through a and b as (nx, ny, c): nx x + ny y + c = 0, (nx, ny) the unit
// normal to the right of a -> b. Coincident points give undefined values.
void line_through(DPoint3& l, const DPoint2& a, const DPoint2& b);
// 1 and the crossing when a -> b and c -> d cross strictly inside both by the margin
// (margin < t < 1 - margin on each); 0 for parallel or zero-length segments.
int segment_cross(const DPoint2& a, const DPoint2& b, const DPoint2& c, const DPoint2& d,
                  DPoint2& point, double margin);
// Crossing of a -> b with the line q + s dir: point, t (on the segment) and s are written
// unless the two are parallel (result 0); 1 when margin < t < 1 - margin.
int segment_line_cross(const DPoint2& a, const DPoint2& b, const DPoint2& q, const DPoint2& dir,
                       DPoint2& point, double& t, double margin, double& s);
// Position of p along a -> b in units of |b - a|.
double segment_param(const DPoint2& p, const DPoint2& a, const DPoint2& b);
double segment_param(const DPoint3& p, const DPoint3& a, const DPoint3& b);
// Offset of p across a -> b in units of |b - a|, positive to the left.
double segment_offset(const DPoint2& p, const DPoint2& a, const DPoint2& b);
double segment_offset(const DPoint3& p, const DPoint3& a, const DPoint3& b);
// out = (segment_param, segment_offset).
void segment_coords(double out[2], const DPoint2& p, const DPoint2& a, const DPoint2& b);
void segment_coords(double out[2], const DPoint3& p, const DPoint3& a, const DPoint3& b);
// Tangent of the angle at a from b to p: plane cross over plane dot of (b - a), (p - a).
double angle_tangent(const DPoint2& p, const DPoint2& a, const DPoint2& b);
double angle_tangent(const DPoint3& p, const DPoint3& a, const DPoint3& b);
// Signed distance of p from the line a -> b, positive to the left; |p - a| when a = b.
double line_distance(const DPoint2& p, const DPoint2& a, const DPoint2& b);
double line_distance(const DPoint3& p, const DPoint3& a, const DPoint3& b);
// Distance from p to the plane segment a - b, and the closest point.
double segment_distance2(const DPoint2& p, const DPoint2& a, const DPoint2& b);
double segment_distance2(DPoint2& point, const DPoint2& p, const DPoint2& a, const DPoint2& b);

// Distance from p to the space segment a - b, and the closest point.
double segment_distance(DPoint3& point, const DPoint3& p, const DPoint3& a, const DPoint3& b);
double segment_distance(const DPoint3& p, const DPoint3& a, const DPoint3& b);
// Shortest distance between the segments a1 - b1 and a2 - b2 and the two closest points;
// the result is always the distance between q1 and q2.
double segment_segment_distance(DPoint3& q1, const DPoint3& a1, const DPoint3& b1, DPoint3& q2,
                                const DPoint3& a2, const DPoint3& b2);
double segment_segment_distance(const DPoint3& a1, const DPoint3& b1, const DPoint3& a2,
                                const DPoint3& b2);
// Cosine of the angle at o between a and b.
double angle_cosine(const DPoint3& o, const DPoint3& a, const DPoint3& b);

// Signed distance of p from the plane through a, b, c (as DPlane::distance).
double plane_distance(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& p);
// -(v . N) for the plane through a, b, c.
double normal_dot(const DPoint3& v, const DPoint3& a, const DPoint3& b, const DPoint3& c);
// DPlane::sine (v) for the plane through a, b, c.
double plane_sine(const DPoint3& v, const DPoint3& a, const DPoint3& b, const DPoint3& c);
// 1 when the triangles a1 b1 c1 and a2 b2 c2 meet along a chord of at least length.
int triangles_cross(const DPoint3& a1, const DPoint3& b1, const DPoint3& c1, const DPoint3& a2,
                    const DPoint3& b2, const DPoint3& c2, double length);
// DFacePlane::nearest_point on a face set from a, b, c.
double triangle_nearest_point(DPoint3& dst, const DPoint3& p, const DPoint3& a, const DPoint3& b,
                              const DPoint3& c, bool inside_test, bool edge_fallback);

}  // namespace DGeom

// Plane and line geometry kernels: crossings, distances, closest points, planes, faces
// and plane intersections. Comparisons and tolerances here decide mesher branches, so
// their strictness is part of the contract.
#include "geometry/DGeom.h"

#include <cmath>

using DPoint::cross;
using DPoint::dot;
using DPoint::length;

namespace {

// The 2-D routines take plane points, or space points of which x and y count.
template <class P>
inline double dx(const P& a, const P& b) { return b.x - a.x; }
template <class P>
inline double dy(const P& a, const P& b) { return b.y - a.y; }

// Solves for the foot of p on the line a -> b as a fraction of the edge: dot of (p - a) and the
// edge, over the squared edge length. With a = (0,0), b = (4,0), p = (1,2) it gives 4 / 16 = 0.25.
// Values below 0 or above 1 lie beyond an end; a = b gives 0 / 0, so callers need distinct points.
template <class P>
double param2(const P& p, const P& a, const P& b) {
  const double ex = dx(a, b), ey = dy(a, b);
  return (dx(a, p) * ex + dy(a, p) * ey) / (ex * ex + ey * ey);
}

// Cross product over squared length, so the result scales with the edge: for a = (0,0), b = (4,0),
// p = (1,2) it is 8 / 16 = 0.5, which times the length 4 is the distance 2.
template <class P>
double offset2(const P& p, const P& a, const P& b) {
  const double ex = dx(a, b), ey = dy(a, b);
  return ((p.y - a.y) * ex - (p.x - a.x) * ey) / (ex * ex + ey * ey);
}

// The quotient loses the quadrant: p and its mirror image through a give the same tangent. A right
// angle divides by zero and p = a gives 0 / 0.
template <class P>
double tangent2(const P& p, const P& a, const P& b) {
  const double ex = dx(a, b), ey = dy(a, b), fx = dx(a, p), fy = dy(a, p);
  return (ex * fy - ey * fx) / (ex * fx + ey * fy);
}

template <class P>
double line_distance2(const P& p, const P& a, const P& b) {
  const double ex = dx(a, b), ey = dy(a, b), fx = dx(a, p), fy = dy(a, p);
  const double g = ex * ex + ey * ey;
  // Dividing by the length once, not by its square, gives a true distance. The sign exists only on
  // this branch; the fallback for a = b has no side to report.
  if (g > 0) return (ex * fy - ey * fx) / std::sqrt(g);
  return std::sqrt(fx * fx + fy * fy);
}

// Closest point on the segment a - b to p; the same rule in the plane and in space.
template <class P>
double closest_on_segment(P& point, const P& p, const P& a, const P& b) {
  // The distance is measured from p after point is written, so point must not be the same object
  // as p.
  const P e = b - a;
  const double g = dot(e, e);
  if (g > 0) {
    // h is the unclamped fraction along a -> b. Beyond either end the endpoint itself is copied,
    // so the caller gets its exact coordinates and not a rounded a + h * e.
    const double h = dot(p - a, e) / g;
    if (h > 1)
      point = b;
    else if (h >= 0)
      point = a + h * e;
    else
      point = a;
  } else {
    point = a;
  }
  return length(p - point);
}

inline double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// ---- lines, planes and faces ----

int DLine3::set(const DPoint3& a, const DPoint3& b) {
  // The direction is overwritten before the length test, so a failed call does not keep the
  // previous line, though the old offset stays.
  direction = b - a;
  const double l = length(direction);
  if (l == 0) return 0;
  direction = direction / l;
  offset = dot(direction, a);
  return 1;
}

int DPlane::set(const DPoint3& p0, const DPoint3& p1, const DPoint3& p2) {
  // The corner order fixes the side N points to: swapping p1 and p2 flips N and D0. For (0,0,0),
  // (2,0,0), (0,3,0), n is (0,0,6), so A = 6 and N = (0,0,1).
  const DPoint3 n = cross(p1 - p0, p2 - p0);
  A = length(n);
  if (A != 0) {
    N = n / A;
    valid = 1;
  } else {
    N = n;
    valid = 0;
  }
  // Must follow the choice of N, since D0 has to match the scaled normal. With a zero normal D0 is
  // 0 as well, and distance() then gives 0 for finite points.
  D0 = dot(N, p0);
  return valid;
}

void DPlane::project(DPoint3& dst, const DPoint3& src) const {
  // Steps back along N by the signed distance, which lands on the plane only because N has unit
  // length.
  dst = src - (dot(N, src) - D0) * N;
}

void DPlane::project_xy(DPoint2& dst, const DPoint3& src) const {
  DPoint3 foot;
  project(foot, src);
  dst = {foot.x, foot.y};
}

int DPlane::segment_hit(DPoint3& point, const DPoint3& p, const DPoint3& q) const {
  const DPoint3 e = q - p;
  // m is the change in signed distance from p to q and r the part still needed to reach the plane.
  // With N = (0,0,1), D0 = 1 and z running from 0 to 4, t = 1 / 4. Both tests against zero are
  // exact, so a nearly parallel segment still goes through the division.
  const double m = dot(N, e);
  const double r = D0 - dot(N, p);
  if (m != 0) {
    // The point is written even when t falls outside 0..1, so a result of 0 can still come with
    // the crossing of the extended line. Both ends count as hits.
    const double t = r / m;
    point = p + t * e;
    return t >= 0 && t <= 1 ? 1 : 0;
  }
  if (r != 0) {
    point = {DGeom::no_crossing, DGeom::no_crossing, DGeom::no_crossing};
    return 0;
  }
  point = p;
  return 1;
}

double DPlane::sine(const DPoint3& v) const {
  const double c = dot(v, N);
  // Rounding can lift c^2 just above 1 for a unit v along the normal: the sine is then 0.
  const double s2 = 1 - c * c;
  // The comparison also keeps a negative argument away from the square root.
  return s2 > 0 ? std::sqrt(s2) : 0;
}

void DPlane::print(FILE* file, const char* name) const {
  fprintf(file, "%s N=(%g,%g,%g) D0=%g A=%g\n", name ? name : "", N.x, N.y, N.z, D0, A);
}

int DFacePlane::set(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3) {
  P1 = p1;
  P2 = p2;
  P3 = p3;
  return DPlane::set(p1, p2, p3);
}

// Tries the foot on the plane first and falls back to the edges. dst must not be the same object
// as src, because the edge search reads src again after dst has been written.
double DFacePlane::nearest_point(DPoint3& dst, const DPoint3& src, bool inside_test,
                                 bool edge_fallback) {
  if (A != 0) {
    const double l = dot(N, src) - D0;
    dst = src - l * N;
    if (!inside_test) return std::fabs(l);
    // Only this path refreshes the weights; calls without the inside test and degenerate faces
    // leave the earlier ones. The A test above keeps the division by the squared normal
    // meaningful.
    DPoint::weights(weights, dst, P1, P2, P3);
    if (weights.x >= 0 && weights.y >= 0 && weights.z >= 0) return std::fabs(l);
  } else {
    dst = src;
  }
  // dst still holds the foot on the plane here, or src for a degenerate face, so callers must
  // check for 1e300 before using it.
  if (!edge_fallback) return 1e300;
  // Nearest of the three edge points; the earlier edge wins a tie.
  DPoint3 best, q;
  double dist = closest_on_segment(best, src, P2, P3);
  double d = closest_on_segment(q, src, P3, P1);
  if (d < dist) dist = d, best = q;
  d = closest_on_segment(q, src, P1, P2);
  if (d < dist) dist = d, best = q;
  dst = best;
  return dist;
}

double DFacePlane::ray_hit(const DPoint3& p, const DPoint3& d, bool one_sided, double L,
                           double tolerance) {
  // t is the signed height of p above the face and e the change of height per unit of u.
  const double t = dot(N, p) - D0;
  const double e = dot(N, d);
  // Same as |u| < L without dividing. It also rejects e = 0, so the division below is never by
  // zero, and the negated form sends NaN to the miss result.
  if (!(std::fabs(t) < std::fabs(e) * L)) return L;
  const double u = -t / e;
  // Height positive and falling means the ray comes from the normal's side. The lower bound on u
  // skips a face the ray starts on, and it scales with L.
  if (one_sided && !(t > 0 && e < 0 && u > DGeom::ray_tolerance * L)) return L;
  // hit and weights are written before the inside test, so after a miss outside the face they
  // describe the point on the plane.
  hit = p + u * d;
  DPoint::weights(weights, hit, P1, P2, P3);
  if (weights.x >= -tolerance && weights.y >= -tolerance && weights.z >= -tolerance) return u;
  return L;
}

int DFacePlane::forward_hit(const DPoint3& p, const DPoint3& d, double tolerance) {
  const double e = dot(d, N);
  if (e == 0) return 0;
  const double u = -(dot(N, p) - D0) / e;
  // u is in units of d, while the threshold grows with |d|. For a unit d, crossings closer than
  // 1e-6 or behind p are dropped.
  if (u < DGeom::ray_tolerance * length(d)) return 0;
  hit = p + u * d;
  DPoint::weights(weights, hit, P1, P2, P3);
  return weights.x >= -tolerance && weights.y >= -tolerance && weights.z >= -tolerance ? 1 : 0;
}

double DFacePlane::dihedral_angle(const DFacePlane& other, const DPoint3& ref) const {
  const double g = dot(N, other.N);
  // The two early exits handle nearly equal and nearly opposite normals, where the cross product
  // is too short to give a reliable side. For unit normals they also keep m away from zero in the
  // division below.
  if (g > 0.999999) return DGeom::pi;
  if (1 + g < 1e-12) return 0;
  const DPoint3 k = cross(N, other.N);
  const double m = length(k);
  // Only the sign matters: it tells on which side of ref the normals turn. A zero product counts
  // as the negative side.
  const double sigma = dot(k, ref) / (length(ref) * m) > 0 ? 1 : -1;
  // With normals at angle t, m is sin t and g is cos t, so atan2 yields pi - t or its negative,
  // and the latter is shifted by 2 pi. Perpendicular normals give pi/2 or 3 pi/2 depending on ref.
  double angle = std::atan2(sigma * m, -g);
  if (angle < 0) angle += 2 * DGeom::pi;
  return angle;
}

void DRay3::set(const DPoint3& a, const DPoint3& b) {
  origin = a;
  // The length is stored before the division, so origin + length * direction leads back to b up to
  // rounding.
  const DPoint3 e = b - a;
  length = DPoint::length(e);
  direction = e / length;
}

int DPlaneLine::set(const DPlane& P, const DPlane& Q) {
  // The line runs at right angles to both normals. The length g is zero for parallel planes and
  // also when either normal is zero, as for a degenerate triangle.
  const DPoint3 d = cross(P.N, Q.N);
  const double g = length(d);
  if (g == 0) return 0;
  // The point on the line has its coordinate along the largest direction component 0.
  const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  double chosen;
  // Dividing by the largest component keeps the 2 x 2 solution for the other two coordinates well
  // conditioned.
  if (ax >= az && ax >= ay) {
    point = {0, (Q.N.z * P.D0 - P.N.z * Q.D0) / d.x, (P.N.y * Q.D0 - Q.N.y * P.D0) / d.x};
    chosen = d.x;
  } else if (az <= ay) {
    point = {(P.N.z * Q.D0 - Q.N.z * P.D0) / d.y, 0, (Q.N.x * P.D0 - P.N.x * Q.D0) / d.y};
    chosen = d.y;
  } else {
    point = {(P.D0 * Q.N.y - P.N.y * Q.D0) / d.z, (P.N.x * Q.D0 - Q.N.x * P.D0) / d.z, 0};
    chosen = d.z;
  }
  // Dividing by a signed length makes the dominant component positive, so swapping P and Q gives
  // the same direction and comparable line parameters.
  direction = d / (chosen > 0 ? g : -g);
  return 1;
}

int DPlaneLine::clip_edge(const DPoint3& p, const DPoint3& q, double tolerance) {
  const DPoint3& P0 = point;
  const DPoint3& D = direction;
  const DPoint3 e = q - p;
  const DPoint3 c = cross(e, D);
  // Compares squared sines: edges within roughly 3e-5 radians of the line are skipped, leaving lo,
  // hi and last alone. In a triangle the neighbouring edges still mark the ends of such an edge.
  if (dot(e, e) * DGeom::edge_tolerance > dot(c, c)) {
    hit = {1e300, 1e300, 1e300};
    return 0;
  }
  const double cx = std::fabs(c.x), cy = std::fabs(c.y), cz = std::fabs(c.z);
  double m;
  // m is the fraction along p -> q, solved in the coordinate plane where the cross product is
  // largest, so the divisor is the best of the three.
  if (cz >= cy && cz >= cx)
    m = ((p.y - P0.y) * D.x - (p.x - P0.x) * D.y) / c.z;
  else if (cy <= cx)
    m = ((p.z - P0.z) * D.y - (p.y - P0.y) * D.z) / c.x;
  else
    m = ((p.x - P0.x) * D.z - (p.z - P0.z) * D.x) / c.y;
  if (m < -tolerance || m > 1 + tolerance) return 0;
  hit = p + m * e;
  const double ax = std::fabs(D.x), ay = std::fabs(D.y), az = std::fabs(D.z);
  double u;
  // Converts the crossing to a position on the line, read off the dominant axis of D. As D is a
  // unit vector, u is a length, and differences between crossings are distances.
  if (ax >= az && ax >= ay)
    u = (hit.x - P0.x) / D.x;
  else if (az <= ay)
    u = (hit.y - P0.y) / D.y;
  else
    u = (hit.z - P0.z) / D.z;
  last = u;
  if (u < lo) lo = u;
  if (u > hi) hi = u;
  return 1;
}

// ---- free routines ----

namespace DGeom {

// Inserting a point gives its signed distance, positive to the right. For a = (0,1) and b = (2,1)
// the line is (0,-1,1), and the origin gives 1.
void line_through(DPoint3& l, const DPoint2& a, const DPoint2& b) {
  const double L = length(b - a);
  l = {(b.y - a.y) / L, (a.x - b.x) / L, (a.y * b.x - b.y * a.x) / L};
}

int segment_cross(const DPoint2& a, const DPoint2& b, const DPoint2& c, const DPoint2& d,
                  DPoint2& point, double margin) {
  const DPoint2 d1 = b - a, d2 = d - c;
  const double f = d1.y * d2.x - d1.x * d2.y;
  // Squared sine against the tolerance, so directions within about 1e-5 radians count as parallel.
  // Zero lengths compare 0 > 0 and fail too, which protects the divisions by f.
  if (!(f * f > dot(d1, d1) * parallel_tolerance * dot(d2, d2))) return 0;
  // For (0,0) -> (4,0) and (1,-1) -> (1,1), f = -8, t = -2 / -8 = 0.25 and s = -4 / -8 = 0.5. With
  // margin 0, touching at an endpoint is no crossing.
  const double t = (d2.x * (c.y - a.y) - d2.y * (c.x - a.x)) / f;
  const double s = ((c.y - a.y) * d1.x - (c.x - a.x) * d1.y) / f;
  if (!(margin < t && t < 1 - margin && margin < s && s < 1 - margin)) return 0;
  point = a + t * d1;
  return 1;
}

int segment_line_cross(const DPoint2& a, const DPoint2& b, const DPoint2& q, const DPoint2& dir,
                       DPoint2& point, double& t, double margin, double& s) {
  const DPoint2 d1 = b - a;
  const double e = dir.y * d1.x - dir.x * d1.y;
  if (!(e * e > dot(d1, d1) * parallel_tolerance * dot(dir, dir))) return 0;
  // Only t is checked against the margin; s may take any value and counts in multiples of dir,
  // which need not be a unit vector. The outputs stay filled when the result is 0 because t is out
  // of range.
  t = (dir.x * (a.y - q.y) - dir.y * (a.x - q.x)) / e;
  s = ((a.y - q.y) * d1.x - (a.x - q.x) * d1.y) / e;
  point = a + t * d1;
  return margin < t && t < 1 - margin ? 1 : 0;
}

double segment_param(const DPoint2& p, const DPoint2& a, const DPoint2& b) { return param2(p, a, b); }
double segment_param(const DPoint3& p, const DPoint3& a, const DPoint3& b) { return param2(p, a, b); }
double segment_offset(const DPoint2& p, const DPoint2& a, const DPoint2& b) { return offset2(p, a, b); }
double segment_offset(const DPoint3& p, const DPoint3& a, const DPoint3& b) { return offset2(p, a, b); }

void segment_coords(double out[2], const DPoint2& p, const DPoint2& a, const DPoint2& b) {
  out[0] = param2(p, a, b);
  out[1] = offset2(p, a, b);
}
void segment_coords(double out[2], const DPoint3& p, const DPoint3& a, const DPoint3& b) {
  out[0] = param2(p, a, b);
  out[1] = offset2(p, a, b);
}

double angle_tangent(const DPoint2& p, const DPoint2& a, const DPoint2& b) { return tangent2(p, a, b); }
double angle_tangent(const DPoint3& p, const DPoint3& a, const DPoint3& b) { return tangent2(p, a, b); }
double line_distance(const DPoint2& p, const DPoint2& a, const DPoint2& b) { return line_distance2(p, a, b); }
double line_distance(const DPoint3& p, const DPoint3& a, const DPoint3& b) { return line_distance2(p, a, b); }

double segment_distance2(DPoint2& point, const DPoint2& p, const DPoint2& a, const DPoint2& b) {
  return closest_on_segment(point, p, a, b);
}
double segment_distance2(const DPoint2& p, const DPoint2& a, const DPoint2& b) {
  DPoint2 point;
  return closest_on_segment(point, p, a, b);
}

double segment_distance(DPoint3& point, const DPoint3& p, const DPoint3& a, const DPoint3& b) {
  return closest_on_segment(point, p, a, b);
}
double segment_distance(const DPoint3& p, const DPoint3& a, const DPoint3& b) {
  DPoint3 point;
  return closest_on_segment(point, p, a, b);
}

double segment_segment_distance(DPoint3& q1, const DPoint3& a1, const DPoint3& b1, DPoint3& q2,
                                const DPoint3& a2, const DPoint3& b2) {
  const double L1 = length(b1 - a1), L2 = length(b2 - a2);
  // Zero-length segments are settled first as point against segment, since the unit directions
  // below divide by L1 and L2.
  if (L1 == 0) {
    q1 = a1;
    if (L2 == 0) {
      q2 = a2;
      return length(q1 - q2);
    }
    return closest_on_segment(q2, a1, a2, b2);
  }
  if (L2 == 0) {
    q2 = a2;
    return closest_on_segment(q1, a2, a1, b1);
  }
  const DPoint3 u1 = (b1 - a1) / L1;
  const DPoint3 u2 = (b2 - a2) / L2;
  const double G = dot(u1, u2);
  // H is the squared sine between the directions. s and t are lengths along the segments, not
  // fractions.
  const double H = 1 - G * G;
  const DPoint3 w = a2 - a1;
  const double I = dot(w, u1), J = dot(w, u2);
  double s, t;
  if (H != 0) {
    // K and, below, M are the positions where the connecting vector is perpendicular to both
    // lines. For (0,0,0) -> (4,0,0) and (1,-1,2) -> (1,1,2), I = 1, J = -1 and G = 0, so K = M = 1
    // and the distance is 2.
    const double K = (I - J * G) / H;
    if (K < 0) {
      s = 0;
      t = clamp(-J, 0, L2);
    } else if (K > L1) {
      s = L1;
      t = clamp(dot(b1 - a2, u2), 0, L2);
    } else {
      const double M = (G * I - J) / H;
      if (M < 0) {
        t = 0;
        s = clamp(I, 0, L1);
      } else if (M > L2) {
        t = L2;
        s = clamp(dot(b2 - a1, u1), 0, L1);
      } else {
        s = K;
        t = M;
      }
    }
  } else {
    // Parallel: positions measured along u1. An antiparallel second segment is run from
    // b2 towards a2 so that both go the same way; its parameter is mapped back at the end.
    const bool reversed = G < 0;
    const DPoint3& from2 = reversed ? b2 : a2;
    const DPoint3& to2 = reversed ? a2 : b2;
    const double C = dot(from2, u1), E = dot(b1, u1), F = dot(a1, u1), D = dot(to2, u1);
    double run;
    // The first two cases are gaps, answered by the facing ends. Otherwise the whole overlap is
    // equally close and its middle is taken: ranges 0..4 and 2..6 overlap in 2..4, so mid = 3, s =
    // 3 and run = 1.
    if (C > E) {
      s = L1;
      run = 0;
    } else if (F > D) {
      s = 0;
      run = L2;
    } else {
      const double mid = ((C > F ? C : F) + (E < D ? E : D)) / 2;
      s = mid - F;
      run = mid - C;
    }
    t = reversed ? L2 - run : run;
  }
  q1 = a1 + s * u1;
  q2 = a2 + t * u2;
  return length(q1 - q2);
}

double segment_segment_distance(const DPoint3& a1, const DPoint3& b1, const DPoint3& a2,
                                const DPoint3& b2) {
  DPoint3 q1, q2;
  return segment_segment_distance(q1, a1, b1, q2, a2, b2);
}

double angle_cosine(const DPoint3& o, const DPoint3& a, const DPoint3& b) {
  const DPoint3 ea = a - o, eb = b - o;
  // o must differ from a and b, or this is 0 / 0. Rounding can carry the result slightly past 1 or
  // -1, which matters before an acos.
  return dot(ea, eb) / std::sqrt(dot(eb, eb) * dot(ea, ea));
}

double plane_distance(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& p) {
  DPlane plane;
  plane.set(a, b, c);
  return plane.distance(p);
}

double normal_dot(const DPoint3& v, const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  DPlane plane;
  plane.set(a, b, c);
  // Three collinear points leave a zero normal, so the result is then zero for any finite v.
  return -dot(v, plane.N);
}

double plane_sine(const DPoint3& v, const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  DPlane plane;
  plane.set(a, b, c);
  // v must be a unit vector. With a zero normal the sine comes out as 1.
  return plane.sine(v);
}

// Reduces the test to one dimension: each triangle cuts the common line of the two planes in an
// interval, and the two intervals are compared. Parallel or coplanar triangles give 0. The
// parameter length hides DPoint::length inside this function.
int triangles_cross(const DPoint3& a1, const DPoint3& b1, const DPoint3& c1, const DPoint3& a2,
                    const DPoint3& b2, const DPoint3& c2, double length) {
  DPlane P, Q;
  P.set(a1, b1, c1);
  Q.set(a2, b2, c2);
  DPlaneLine line;
  if (!line.set(P, Q)) return 0;
  // An inverted interval means empty: the first crossing sets both ends, and without one hi - lo
  // stays hugely negative, so the length test rejects it.
  line.lo = no_crossing;
  line.hi = -no_crossing;
  line.clip_edge(a1, b1, edge_tolerance);
  line.clip_edge(b1, c1, edge_tolerance);
  line.clip_edge(c1, a1, edge_tolerance);
  if (length > line.hi - line.lo) return 0;
  const double lo1 = line.lo, hi1 = line.hi;
  // The interval is reset but the line is kept, so both intervals use the same origin and
  // direction.
  line.lo = no_crossing;
  line.hi = -no_crossing;
  line.clip_edge(a2, b2, edge_tolerance);
  line.clip_edge(b2, c2, edge_tolerance);
  line.clip_edge(c2, a2, edge_tolerance);
  if (length > line.hi - line.lo) return 0;
  // Overlap of the two intervals: [1,4] and [3,6] share [3,4], which passes for a length up to 1.
  // A negative difference means they are disjoint.
  const double hi = hi1 < line.hi ? hi1 : line.hi;
  const double lo = lo1 > line.lo ? lo1 : line.lo;
  return length <= hi - lo ? 1 : 0;
}

double triangle_nearest_point(DPoint3& dst, const DPoint3& p, const DPoint3& a, const DPoint3& b,
                              const DPoint3& c, bool inside_test, bool edge_fallback) {
  // The face is local, so its weights are lost; callers who need them must use DFacePlane
  // directly.
  DFacePlane face;
  face.set(a, b, c);
  return face.nearest_point(dst, p, inside_test, edge_fallback);
}

}  // namespace DGeom

// The arc record of curved edges: a circle or ellipse about a centre, possibly tilted, from a
// start angle over a signed sweep; its construction from joints and its plane geometry.
#pragma once

#include <cstdint>

#include "geometry/DPoint.h"
#include "text/TextLoc.h"

struct Tolerances;
class BVector;

enum ArcShape : int { arc_circle = 1, arc_ellipse = 2 };

struct Arc {
  char axis = 'z';
  DPoint3 centre;
  double tilt_cos = 1, tilt_sin = 0, spare = 0;
  DPoint3 radii;
  double start_angle = 0, sweep = 0, tilt_angle = 0;
  uint8_t tilted = 0, ambiguous = 0;

  // p - centre turned by minus the tilt: p in the frame where the radii lie along the axes.
  DPoint2 frame_of(const DPoint3& p) const;
  // The parameter angle of p in [0, 2 pi), in the arc's frame.
  double angle_of(const DPoint3& p) const;
  // Start angle from s; sweep to e, reduced into [-pi, pi] (the shorter way).
  void set_angles(const DPoint3& s, const DPoint3& e);
  // The circle through s, e and t; collinear points set the ambiguity flag.
  int through_points(const DPoint3& s, const DPoint3& e, const DPoint3& t);
  // The circle of signed radius R through s and e (R > 0: centre left of the chord).
  int by_radius(const DPoint3& s, const DPoint3& e, double R, const Tolerances& tol,
                const TextLoc& where);
  // The circle about c from s over sweep radians (kept as given, beyond pi too).
  int sweep_about(const DPoint3& s, const DPoint3& c, double sweep_angle);
  // How far parameter angle t lies from the start, counted in the sweep direction, in
  // [0, 2 pi); arcs over pi (centre and sweep) are measured the same way.
  double swept_to(double t) const;
  // The point at parameter angle t.
  DPoint3 point_at_angle(double t) const;
  // The circle or ellipse about c through s and e, tilted by tilt degrees; an ellipse that
  // cannot pass through both points is a parse error at where.
  int about_center(const DPoint3& s, const DPoint3& e, const DPoint3& c, double tilt,
                   const TextLoc& where);

  // The angle of p from the start, in the arc's frame, reduced into [-pi, pi].
  double arc_angle(const DPoint3& p) const;
  // 0 outside the arc, 1 at its start, 2 at its end, 3 inside; tol is a fraction of the
  // sweep (negative: "inside" strictly by that fraction).
  int locate(const DPoint3& p, double tol) const;
  // Arc length from the start angle over the signed angle theta (sign of theta).
  double ellipse_length(double theta) const;
  // The signed angle from the start whose arc length is L.
  double ellipse_angle(double L) const;
  // Radius of curvature of the ellipse at a point of it.
  double radius_at(const DPoint3& p) const;
  // Widens box (xmin, ymin, zmin, xmax, ymax, zmax) by the full ellipse's extreme points in
  // x and y that lie on the arc.
  void bound_box(double* box) const;
  // Crossing test of the horizontal line through p at abscissa x with the arc: 1 crosses
  // left of p, 0 p is the hit, -1 no crossing; a hit at a joint counts once by its mark.
  int ray_hit(const DPoint3& p, BVector& marks, double x, int start_joint, int end_joint,
              const DPoint3& start_pos, const DPoint3& end_pos) const;

  static constexpr const char* radius_too_small = "Radius too small for distance.";
  static constexpr const char* no_ellipse = "Bad Arc. No ellipse passes through the given points.";
};

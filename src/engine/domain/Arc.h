// The arc record of curved edges: a circle or ellipse about a centre, possibly tilted, from a
// start angle over a signed sweep; its construction from joints and its plane geometry.
#pragma once

#include <cstdint>

#include "geometry/DPoint.h"
#include "text/TextLoc.h"

struct Tolerances;

enum ArcShape : int { arc_circle = 1, arc_ellipse = 2 };

struct Arc {
  char axis = 'z';
  DPoint3 centre;
  double tilt_cos = 1, tilt_sin = 0, spare = 0;
  DPoint3 radii;
  double start_angle = 0, sweep = 0, tilt_angle = 0;
  uint8_t tilted = 0, ambiguous = 0;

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

  static constexpr const char* radius_too_small = "Radius too small for distance.";
};

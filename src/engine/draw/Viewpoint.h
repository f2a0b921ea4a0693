// Where a 3D picture is seen from: distance, the two view angles and the eye point, kept by
// plots and jobs and turned into a drawing's view transform.
#pragma once

#include <cstdint>
#include <cstdio>

#include "geometry/Bounds.h"

struct Viewpoint {
  double distance = 0;  // in box diagonals; also the perspective distance
  double theta = 0;     // polar angle of the view direction from +z, radians
  double phi = 0;       // azimuth of the eye from +x, radians
  double rho = 0;       // horizontal distance of the eye from the box centre
  double eye_x = 0, eye_y = 0, eye_z = 0;
  // 0 unset, 1 by angles, 2 by an eye point, 3 by an eye in plan and an elevation.
  int32_t mode = 0;

  void init();
  void print(FILE* file, const char* text) const;
  // Angles in degrees.
  void set_direction(double theta_degrees, double phi_degrees);
  void set_angles(double distance_factor, double theta_degrees, double phi_degrees);
  void set_eye_point(double x, double y, double z);
  void set_eye(double x, double y, double elevation_degrees);
  // The eye from the angles at distance factor times the box diagonal (with z under diagonal3).
  void eye_from_angles(const Bounds& box, bool diagonal3);
  // Any mode becomes mode 1; the eye then follows from the angles and rho.
  void angles_from_eye(const Bounds& box);
};

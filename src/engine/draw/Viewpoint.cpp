// Viewpoint set-up and the conversions between an eye point and view angles.
#include "draw/Viewpoint.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double degrees = M_PI / 180;
}  // namespace

void Viewpoint::init() {
  mode = 1;
  distance = 3;
  eye_x = eye_y = eye_z = 0;
  theta = M_PI / 3;
  phi = 1.375 * M_PI;
  rho = 3 * std::cos(M_PI / 3);
}

void Viewpoint::print(FILE* file, const char* text) const {
  fprintf(file, "%s VIEWPOINT=(%g,%g,%g) ANGLE=(%g,%g,%g)\n", text ? text : "", eye_x, eye_y, eye_z, distance, theta,
          phi);
}

void Viewpoint::set_direction(double theta_degrees, double phi_degrees) {
  mode = 1;
  theta = theta_degrees * degrees;
  phi = phi_degrees * degrees;
}

void Viewpoint::set_angles(double distance_factor, double theta_degrees, double phi_degrees) {
  set_direction(theta_degrees, phi_degrees);
  distance = distance_factor;
}

void Viewpoint::set_eye_point(double x, double y, double z) {
  mode = 2;
  eye_x = x;
  eye_y = y;
  eye_z = z;
}

void Viewpoint::set_eye(double x, double y, double elevation_degrees) {
  mode = 3;
  eye_x = x;
  eye_y = y;
  theta = M_PI / 2 - elevation_degrees * degrees;
}

void Viewpoint::eye_from_angles(const Bounds& b, bool diagonal3) {
  double d2 = b.range.x * b.range.x + b.range.y * b.range.y;
  if (diagonal3) d2 += b.range.z * b.range.z;
  const double e = distance * std::sqrt(d2);
  eye_x = b.centre.x + e * std::cos(phi);
  eye_y = b.centre.y + e * std::sin(phi);
  eye_z = b.centre.z + e * std::cos(theta);
}

void Viewpoint::angles_from_eye(const Bounds& b) {
  const double dx = eye_x - b.centre.x, dy = eye_y - b.centre.y, dz = eye_z - b.centre.z;
  switch (mode) {
    case 2: {
      phi = std::atan2(dy, dx);
      rho = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double u = std::sqrt(b.range.x * b.range.x + b.range.y * b.range.y);
      rho = std::max(u, rho);
      // A box without extent keeps the distance it had.
      if (u > 0) distance = rho / u;
      theta = rho > 0 ? std::acos(std::clamp(dz / rho, -1.0, 1.0)) : theta;
      mode = 1;
      break;
    }
    case 3:
      phi = std::atan2(dy, dx);
      // Nearest 128th of a half turn, west of the x axis as east of it, so that an eye
      // already on such a direction (a view typed back from its text) keeps it.
      phi = std::floor(128 * phi / M_PI + 0.49) * M_PI / 128;
      rho = std::sqrt(dx * dx + dy * dy);
      distance = 3;
      mode = 1;
      break;
    case 0:
      mode = 1;
      rho = 3;
      distance = 3;
      phi = 1.375 * M_PI;
      theta = M_PI / 3;
      break;
    default: break;
  }
  eye_x = b.centre.x + rho * std::cos(phi);
  eye_y = b.centre.y + rho * std::sin(phi);
  eye_z = b.centre.z + rho * std::cos(theta);
}

#include "problem/PDEData.h"

void PlotListRelease::operator()(Viewpoint* view) const { delete view; }

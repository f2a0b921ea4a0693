// Viewpoints: the defaults, the eye from the angles and the angles from an eye point.
#include "draw/Viewpoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The corners are set by hand, so update() has to come after them. The cube's centre is 0.5 on
// each axis.
Bounds unit_cube() {
  Bounds b;
  b.xmin = b.ymin = b.zmin = 0;
  b.xmax = b.ymax = b.zmax = 1;
  b.update();
  return b;
}

TEST(Viewpoint, InitDefaults) {
  Viewpoint v;
  v.init();
  EXPECT_EQ(v.mode, 1);
  EXPECT_EQ(v.distance, 3);
  EXPECT_DOUBLE_EQ(v.theta, M_PI / 3);
  EXPECT_DOUBLE_EQ(v.phi, 1.375 * M_PI);
  EXPECT_DOUBLE_EQ(v.rho, 1.5);
}

TEST(Viewpoint, EyeFromAnglesOnTheHorizontalDiagonal) {
  Viewpoint v;
  v.init();
  v.eye_from_angles(unit_cube(), false);
  // The distance counts in horizontal diagonals, √2 for this cube, so the eye is 3√2 ≈ 4.24 from
  // the centre in plan.
  const double e = 3 * std::sqrt(2.0);
  EXPECT_DOUBLE_EQ(v.eye_x, 0.5 + e * std::cos(1.375 * M_PI));
  EXPECT_DOUBLE_EQ(v.eye_y, 0.5 + e * std::sin(1.375 * M_PI));
  EXPECT_DOUBLE_EQ(v.eye_z, 0.5 + e * std::cos(M_PI / 3));
}

TEST(Viewpoint, EyePointCloserThanTheDiagonalTakesTheDiagonal) {
  Viewpoint v;
  // The eye is only 0.5 above the centre, less than the diagonal √2, so rho is raised to √2 and
  // the distance, rho over the diagonal, becomes 1.
  v.set_eye_point(0.5, 0.5, 1.0);
  v.angles_from_eye(unit_cube());
  EXPECT_EQ(v.mode, 1);
  EXPECT_DOUBLE_EQ(v.rho, std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(v.distance, 1);
  EXPECT_DOUBLE_EQ(v.theta, std::acos(0.5 / std::sqrt(2.0)));
}

TEST(Viewpoint, EyeInPlanQuantisesTheAzimuth) {
  Viewpoint v;
  // The 30 degrees are an elevation, while theta is measured from the vertical: 90 - 30 = 60
  // degrees.
  v.set_eye(3, 2, 30);
  EXPECT_DOUBLE_EQ(v.theta, M_PI / 3);
  v.distance = 7;
  v.angles_from_eye(unit_cube());
  EXPECT_EQ(v.mode, 1);
  EXPECT_EQ(v.distance, 3);
  const double steps = v.phi / (M_PI / 128);
  EXPECT_NEAR(steps, std::round(steps), 1e-9);
  // The azimuth is rounded to steps of π/128, so it may be off by half a step: atan2(1.5, 2.5) is
  // about 22.02 steps and becomes 22.
  EXPECT_NEAR(v.phi, std::atan2(1.5, 2.5), M_PI / 256);
  EXPECT_DOUBLE_EQ(v.rho, std::hypot(2.5, 1.5));
}

}  // namespace

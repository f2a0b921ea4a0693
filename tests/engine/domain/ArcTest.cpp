// The arc record: ellipses about a centre (tilted or not), location of points on the arc,
// ellipse lengths against a fine quadrature, their inverse, curvature and crossings.
#include "domain/Arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/Raised.h"
#include "vector/BVector.h"

namespace {

constexpr double pi = std::numbers::pi;

// Composite Simpson's rule with 20000 panels: the reference length of an ellipse arc.
double fine_length(const Arc& a, double from, double theta) {
  // Simpson's rule needs an even panel count: the inner points then alternate weights 4 and 2,
  // starting and ending with 4.
  const int n = 20000;
  const double h = theta / n;
  auto speed = [&](double t) { return std::hypot(a.radii.x * std::sin(t), a.radii.y * std::cos(t)); };
  double sum = speed(from) + speed(from + theta);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * speed(from + i * h);
  return sum * h / 3;
}

Arc ellipse(double rx, double ry, double start, double sweep, double tilt_degrees = 0) {
  Arc a;
  a.radii = {rx, ry, 0};
  a.start_angle = start;
  a.sweep = sweep;
  // The angle, its cosine and its sine are set together with the flag so that they agree. Without
  // a tilt they keep the defaults of Arc.
  if (tilt_degrees != 0) {
    a.tilted = 1;
    a.tilt_angle = tilt_degrees * pi / 180;
    a.tilt_cos = std::cos(a.tilt_angle);
    a.tilt_sin = std::sin(a.tilt_angle);
  }
  return a;
}

TEST(ArcRecord, AboutCentreGivesACircleWithinTheRelativeToleranceWhateverTheTilt) {
  for (double tilt : {0.0, 30.0, -75.0}) {
    Arc a;
    // The joints lie 3 and 3(1 + 1e-9) from the centre, a relative difference of 1e-9. That counts
    // as a circle, and both radii must then be exactly equal, not merely close.
    const int shape = a.about_center({3, 0, 0}, {0, 3 * (1 + 1e-9), 0}, {0, 0, 0}, tilt, TextLoc());
    EXPECT_EQ(shape, arc_circle) << tilt;
    EXPECT_NEAR(a.radii.x, 3, 1e-8);
    EXPECT_EQ(a.radii.x, a.radii.y);
  }
}

TEST(ArcRecord, AboutCentreFindsTheEllipseThroughBothJoints) {
  struct Case { DPoint3 s, e; double tilt, rx, ry; };
  const double c = std::cos(pi / 6), w = std::sin(pi / 6);
  // The second row checks by hand: 2/4 + 0.5 = 1 and 1/4 + 0.75 = 1, so both points lie on the
  // ellipse of radii 2 and 1.
  const Case cases[] = {
      {{2, 0, 0}, {0, 1, 0}, 0, 2, 1},
      {{std::sqrt(2.0), std::sqrt(0.5), 0}, {-1, std::sqrt(0.75), 0}, 0, 2, 1},
      // The ellipse of radii 2 and 1 turned by 30 degrees, through its two vertices.
      {{2 * c, 2 * w, 0}, {-w, c, 0}, 30, 2, 1},
  };
  for (const Case& k : cases) {
    Arc a;
    EXPECT_EQ(a.about_center(k.s, k.e, {0, 0, 0}, k.tilt, TextLoc()), arc_ellipse);
    EXPECT_NEAR(a.radii.x, k.rx, 1e-12);
    EXPECT_NEAR(a.radii.y, k.ry, 1e-12);
    // Locating the joints uses the state that about_center left in the arc, so this also checks
    // the stored angles, not just the radii.
    EXPECT_EQ(a.locate(k.s, 0), 1);
    EXPECT_EQ(a.locate(k.e, 0), 2);
    EXPECT_FALSE(a.ambiguous);
  }
}

TEST(ArcRecord, AboutCentreRefusesImpossibleAndAmbiguousEllipses) {
  Arc a;
  // With no tilt, (1, 0) forces a radius of 1 along x, and a point at x = 2 can then never lie on
  // the ellipse.
  EXPECT_EQ(raised([&] { a.about_center({1, 0, 0}, {2, 1, 0}, {0, 0, 0}, 0, TextLoc()); }),
            "category 100: Line 0 Col 0: Bad Arc. No ellipse passes through the given points.");
  Arc b;
  EXPECT_EQ(b.about_center({1, 1, 0}, {-2, 1, 0}, {0, 0, 0}, 0, TextLoc()), arc_ellipse);
  EXPECT_TRUE(b.ambiguous);
}

TEST(ArcRecord, LocateCountsInTheSweepDirectionAlsoBeyondAHalfTurn) {
  // The expected codes are 0 off the arc, 1 at the start joint, 2 at the end joint and 3 strictly
  // between them.
  struct Case { double sweep, angle; int where; };
  const Case cases[] = {
      {pi / 2, 0, 1}, {pi / 2, pi / 2, 2}, {pi / 2, pi / 4, 3}, {pi / 2, pi, 0},
      {-pi / 2, -pi / 4, 3}, {-pi / 2, pi / 4, 0}, {-pi / 2, -pi / 2, 2},
      {1.5 * pi, 1.2 * pi, 3}, {1.5 * pi, 1.5 * pi, 2}, {1.5 * pi, 1.8 * pi, 0},
  };
  // An angle of 1.2 pi is also -0.8 pi, so it is found inside a sweep of 1.5 pi only if it is
  // measured in the direction of the sweep.
  for (const Case& k : cases) {
    const Arc a = ellipse(2, 1, 0, k.sweep);
    EXPECT_EQ(a.locate(a.point_at_angle(k.angle), 0), k.where) << k.sweep << " " << k.angle;
  }
}

TEST(ArcRecord, EllipseLengthIsExactForCirclesAndAccurateForEllipses) {
  const Arc circle = ellipse(3, 3, 0.4, 0);
  // Length carries the sign of theta: -2.5 on radius 3 must give -7.5.
  for (double theta : {0.3, 1.0, -2.5, pi})
    EXPECT_NEAR(circle.ellipse_length(theta), 3 * theta, 1e-14 * 3 * std::fabs(theta) + 1e-15);
  struct Case { double rx, ry, from, theta; };
  const Case cases[] = {{2, 1, 0, pi / 2}, {2, 1, 0, pi}, {1, 5, 0.3, 2.0}, {4, 1, 1.0, -1.7}};
  for (const Case& k : cases) {
    const Arc a = ellipse(k.rx, k.ry, k.from, 0);
    const double want = fine_length(a, k.from, k.theta);
    EXPECT_NEAR(a.ellipse_length(k.theta), want, 1e-9 * std::fabs(want)) << k.rx << " " << k.ry;
    // The inverse starts from the same start angle and must recover theta with its sign, here to a
    // looser, absolute tolerance.
    EXPECT_NEAR(a.ellipse_angle(want), k.theta, 1e-6);
  }
}

TEST(ArcRecord, CurvatureRadiusAtTheVerticesIsTheEllipseOne) {
  for (double tilt : {0.0, 40.0}) {
    // At the ends of the axes the radius of curvature is ry²/rx = 4/3 and rx²/ry = 9/2. A tilt
    // must not change either value.
    const Arc a = ellipse(3, 2, 0, pi / 2, tilt);
    EXPECT_NEAR(a.radius_at(a.point_at_angle(0)), 4.0 / 3, 1e-12);
    EXPECT_NEAR(a.radius_at(a.point_at_angle(pi / 2)), 9.0 / 2, 1e-12);
  }
  EXPECT_NEAR(ellipse(2, 2, 0, 1).radius_at({0, 2, 0}), 2, 1e-14);
}

TEST(ArcRecord, BoundBoxTakesTheExtremesOnTheArcOnly) {
  const Arc a = ellipse(2, 1, 0, pi / 2);  // from (2, 0) to (0, 1)
  // A box holds the minimum x, y, z and then the maximum x, y, z. It comes in already spanning the
  // two joints, and the call may only widen it.
  double box[6] = {0, 0, 0, 2, 1, 0};
  a.bound_box(box);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[3], 2);
  const Arc b = ellipse(2, 1, 0, pi);  // over the top to (-2, 0)
  double wide[6] = {-2, 0, 0, 2, 0, 0};
  // Both joints have y = 0, so the top at pi/2 must raise the maximum y to 1, while the bottom at
  // 3 pi/2 is off the arc and must leave the minimum alone.
  b.bound_box(wide);
  EXPECT_NEAR(wide[4], 1, 1e-15);
  EXPECT_NEAR(wide[1], 0, 1e-15);
}

TEST(ArcRecord, RayHitAtAJointCountsOnce) {
  const Arc a = ellipse(1, 1, 0, pi / 2);  // (1, 0) to (0, 1)
  BVector marks;
  marks.resize(2, -1);
  // Slots 1 and 2 belong to the two joints and start at zero, meaning not yet counted.
  marks[1] = marks[2] = 0;
  const DPoint3 s{1, 0, 0}, e{0, 1, 0};
  EXPECT_EQ(a.ray_hit({3, 0, 0}, marks, 1, 1, 2, s, e), 1);
  // The same call now gives -1: the arc is const, so the memory of the first hit is in marks.
  EXPECT_EQ(a.ray_hit({3, 0, 0}, marks, 1, 1, 2, s, e), -1);
  EXPECT_EQ(a.ray_hit({1, 0, 0}, marks, 1, 1, 2, s, e), 0);
  // On the line y = 0.5 the unit circle is crossed at x = ±sqrt(0.75), about ±0.866, which is the
  // third argument. The crossing counts when it lies on the arc and to the left of the point, as
  // here with 0.866 < 3; from x = 0.5 it does not, and -0.866 is off the arc.
  EXPECT_EQ(a.ray_hit({3, 0.5, 0}, marks, std::sqrt(0.75), 1, 2, s, e), 1);
  EXPECT_EQ(a.ray_hit({0.5, 0.5, 0}, marks, std::sqrt(0.75), 1, 2, s, e), -1);
  EXPECT_EQ(a.ray_hit({3, 0.5, 0}, marks, -std::sqrt(0.75), 1, 2, s, e), -1);
}

}  // namespace

// dnurbspline: table values and chord-length point sets interpolated into the spline's own
// control matrix and evaluated back through the curve.
#include "numerics/dnurbspline.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/VectorTestSupport.h"

namespace {

constexpr auto make = &vector_test::vector_of<DVector, double>;

TEST(dnurbspline, ValuesAreInterpolatedIntoTheControlMatrix) {
  dnurbspline s;
  const DVector params = make({0, 0.5, 2, 3, 4.5});
  const DVector values = make({1, -1, 2, 0.5, 3});
  s.interpolate(params, values, 3, false);
  // Five points give 5 + 2 = 7 cubic controls, one row each, with one column for the scalar
  // values.
  ASSERT_EQ(s.control.I, 7);
  ASSERT_EQ(s.control.J, 1);
  EXPECT_EQ(s.n, 7);
  for (int i = 1; i <= 5; ++i) {
    double x = params[i];
    EXPECT_NEAR(s.component(s.control, 1, 0, x), values[i], 1e-13);
  }
  double x = 0;
  // The two extra equations set the second derivative to 0 at both ends of the parameter range.
  EXPECT_NEAR(s.component(s.control, 1, 2, x), 0, 1e-12);
  x = 4.5;
  EXPECT_NEAR(s.component(s.control, 1, 2, x), 0, 1e-12);
  // A second interpolation of another size reuses the spline.
  s.interpolate(make({0, 1}), make({2, 4}), 3, false);
  EXPECT_EQ(s.control.I, 4);
  x = 0.25;
  // Two points with natural ends give a straight line: 2 + 0.25 * (4 - 2) = 2.5.
  EXPECT_NEAR(s.component(s.control, 1, 0, x), 2.5, 1e-13);
}

TEST(dnurbspline, ChordLengthPointsOnALineStayOnIt) {
  dnurbspline s;
  DPoint2Vector P;
  for (double t : {0.0, 1.0, 1.5, 4.0}) P.push({3 * t, 4 * t});  // chord lengths 5 t
  s.interpolate_chord2(P, 3, false);
  EXPECT_EQ(s.t(1), 0);
  // The last point is 5 * 4 = 20 along the line.
  EXPECT_DOUBLE_EQ(s.t(4), 20);
  for (double x0 : {0.0, 2.5, 7.0, 19.0}) {
    double x = x0;
    DVector out;
    s.vector(out, s.control, 0, x);
    ASSERT_EQ(out.length, 2);
    // The parameter is arc length here, so x grows by 3/5 and y by 4/5 per unit.
    EXPECT_NEAR(out[1], 0.6 * x0, 1e-12);
    EXPECT_NEAR(out[2], 0.8 * x0, 1e-12);
  }
  DPoint3Vector Q;
  for (double t : {0.0, 2.0, 3.0}) Q.push({t, 2 * t, 2 * t});  // chord lengths 3 t
  s.interpolate_chord3(Q, 3, false);
  ASSERT_EQ(s.control.J, 3);
  double x = 4.5;
  DVector out;
  s.vector(out, s.control, 0, x);
  // Chord length 4.5 means t = 4.5 / 3 = 1.5, which lies between data points; the third coordinate
  // is 2t = 3.
  EXPECT_NEAR(out[1], 1.5, 1e-12);
  EXPECT_NEAR(out[3], 3.0, 1e-12);
}

TEST(dnurbspline, MismatchedLengthsAreRefused) {
  dnurbspline s;
  std::string message;
  {
    LogCapture log;
    try {
      s.interpolate(make({0, 1, 2}), make({1, 2}), 3, false);
    } catch (const RTException& e) {
      message = e.message();
    }
  }
  // The values come first in the message and the parameters second. The check matters because each
  // value is paired with the parameter of the same index.
  EXPECT_EQ(message, "Length Error 2:3 in dnurbspline::interpolate");
}

}  // namespace

// Range fitting of a frame and the integration rules of line plots.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/ContourPlot.h"
#include "plot/ElevationPlot.h"
#include "plot/Plot.h"
#include "problem/PDEData.h"

namespace {

struct RangeCase {
  const char* what;
  double lo, hi;        // RANGE bounds (1e300 / -1e300: none)
  double min, max;      // data extremes
  uint8_t fixed, logscale;
  int decades, n;
  double want_lo, want_hi;
  int want_n;
};

// Logscale bit 4 is the value axis and bit 1 the X axis; only the former raises the lower bound,
// to hi / 10^decades: 1e3 / 1e5 = 1e-2. Constant data is spread by 5e-5 of its value, 3 * 5e-5 =
// 1.5e-4 each way, and the count drops to 2. Constant zero has nothing to scale by and stays as it
// is.
const RangeCase range_cases[] = {
    {"range covers data", 0, 1, 0.2, 0.4, 0, 0, 0, 10, 0, 1, 10},
    {"data widens range", 0, 1, -1, 0.5, 0, 0, 0, 10, -1, 1, 10},
    {"fixed range kept", 0, 1, -1, 0.5, 1, 0, 0, 10, 0, 1, 10},
    {"constant spread", 1e300, -1e300, 3, 3, 0, 0, 0, 20, 3 - 1.5e-4, 3 + 1.5e-4, 2},
    {"all zero unchanged", 1e300, -1e300, 0, 0, 0, 0, 0, 20, 0, 0, 20},
    {"log value axis", 1e300, -1e300, 1e-9, 1e3, 0, 4, 5, 20, 1e-2, 1e3, 20},
    {"log X axis only", 1e300, -1e300, 1e-9, 1e3, 0, 1, 5, 20, 1e-9, 1e3, 20},
};

TEST(PlotRange, RangerTable) {
  PDEData problem;
  ContourPlot plot(6, &problem);
  for (const RangeCase& c : range_cases) {
    // One plot serves all cases, so every setting ranger depends on here is written anew for each
    // row.
    plot.fixed_range = c.fixed;
    plot.logscale = c.logscale;
    plot.log_decades = static_cast<int16_t>(c.decades);
    ValueRange R;
    R.lo = c.lo;
    R.hi = c.hi;
    R.min = c.min;
    R.max = c.max;
    int n = plot.ranger(R, c.n);
    // The tolerance is relative for bounds above 1 and absolute below, so an expected 0 can be
    // compared too.
    EXPECT_NEAR(R.lo, c.want_lo, 1e-12 * std::max(1.0, std::fabs(c.want_lo))) << c.what;
    EXPECT_NEAR(R.hi, c.want_hi, 1e-12 * std::max(1.0, std::fabs(c.want_hi))) << c.what;
    EXPECT_EQ(n, c.want_n) << c.what;
  }
}

TEST(PlotRange, ElevationLogUsesTheYAxisBit) {
  PDEData problem;
  ElevationPlot plot(1, &problem);
  plot.log_decades = 2;
  ValueRange R;
  // These reversed bounds stand for no RANGE, so the data extremes replace them.
  R.lo = 1e300;
  R.min = 1e-6;
  R.hi = -1e300;
  R.max = 10;
  plot.logscale = 4;  // the value-axis bit means nothing to an elevation
  EXPECT_EQ(plot.ranger(R, 5), 5);
  EXPECT_EQ(R.lo, 1e-6);
  plot.logscale = 2;
  // R carries over from the first call with lo = 1e-6 and hi = 10; two decades below 10 lift lo to
  // 0.1.
  plot.ranger(R, 5);
  EXPECT_DOUBLE_EQ(R.lo, 0.1);
}

TEST(PlotRange, SimpsonOnUnevenPointsIsExactForParabolas) {
  DVector x(3), y(3);
  // The intervals are 0.5 and 1.5 wide. Trapezoids would give 0.0625 + 3.1875 = 3.25 instead of
  // 8/3, so the test tells the two rules apart.
  const double xs[] = {0, 0.5, 2};
  for (int i = 1; i <= 3; ++i) {
    x[i] = xs[i - 1];
    y[i] = x[i] * x[i];
  }
  EXPECT_NEAR(Plot::simpsint(x, y), 8.0 / 3.0, 1e-15);
  // Four points: one parabola and a last trapezoid.
  DVector x4(4), y4(4);
  for (int i = 1; i <= 4; ++i) {
    x4[i] = i - 1;
    y4[i] = 2 * x4[i] + 1;
  }
  // The values are 1, 3, 5, 7: the parabola over [0,2] gives 6 and the trapezoid over [2,3] gives
  // 6.
  EXPECT_NEAR(Plot::simpsint(x4, y4), 12.0, 1e-13);  // integral of 2x+1 over [0,3]
  DVector one(1);
  EXPECT_EQ(Plot::simpsint(one, one), 0);
}

TEST(PlotRange, PathSimpsonFollowsArcLengthAndStopsAtInvalidPoints) {
  // A straight path from (1,1,1) along (2,3,6)/7 with s^2 as values: integral L^3/3.
  const double L = 3.5;
  DPoint3Vector points(3);
  DVector values(3);
  BVector valid(3);
  const double s[] = {0, 1.0, L};
  for (int i = 1; i <= 3; ++i) {
    // The direction (2,3,6) has length 7, so dividing by 7 puts each point at arc length s from
    // the first.
    double t = s[i - 1] / 7;
    points[i] = DPoint3{1 + 2 * t, 1 + 3 * t, 1 + 6 * t};
    values[i] = s[i - 1] * s[i - 1];
    valid[i] = 1;
  }
  EXPECT_NEAR(Plot::simpsint_1(points, values, valid), L * L * L / 3, 1e-12);
  // Point 3 invalid: only the trapezoid over the first segment remains.
  valid[3] = 0;
  // The first segment has length 1 and end values 0 and 1, hence 0.5.
  EXPECT_NEAR(Plot::simpsint_1(points, values, valid), 0.5, 1e-14);
  valid[3] = 1;
  // Point 3 is valid again but must not count: the sum ends at the invalid point 2 and does not
  // bridge from 1 to 3.
  valid[2] = 0;
  EXPECT_EQ(Plot::simpsint_1(points, values, valid), 0);
}

TEST(PlotRange, QuoteNameAndScaleRect) {
  EXPECT_STREQ(Plot::quote_name("u").c_str(), "u");
  // One operator or parenthesis is enough to need quotes, even an unmatched one as in the last
  // name.
  for (const char* name : {"u+v", "a-b", "2*u", "f(x)", "x)"})
    EXPECT_EQ(std::string(Plot::quote_name(name).c_str()), std::string("\"") + name + "\"");
  // Scaling is about the centre, here (2,3): half sizes 2 and 1 become 3 and 1.5, giving x from -1
  // to 5 and y from 1.5 to 4.5.
  DRect2 r = scale_rect(DRect2{0, 2, 4, 4}, 1.5);
  EXPECT_EQ(r.xmin, -1);
  EXPECT_EQ(r.xmax, 5);
  EXPECT_EQ(r.ymin, 1.5);
  EXPECT_EQ(r.ymax, 4.5);
}

}  // namespace

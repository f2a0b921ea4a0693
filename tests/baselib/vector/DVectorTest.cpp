// DVector: list operations on doubles (NaN and signed zero), element-wise functions, totals
// and norms with 80-bit sums, trapezoid integration, interpolation, splines and the
// labelled prints.
#include "vector/DVector.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/BString.h"
#include "text/BStringVector.h"
#include "support/LogCapture.h"
#include "support/VectorTestSupport.h"
#include "math/RANTABLE.h"

namespace {

using Values = std::vector<double>;

void set(DVector& v, const Values& values) {
  v.resize(0, 0);
  for (double x : values) v.push(x);
}

DVector make(const Values& values) {
  DVector v;
  set(v, values);
  return v;
}

Values values(const DVector& v) { return Values(v.begin(), v.end()); }

struct ListCase {
  const char* what;
  Values start;
  std::function<double(DVector&)> op;
  double result;
  Values end;
};

}  // namespace

TEST(DVector, ListOperationsOnDoubles) {
  const ListCase cases[] = {
      {"push_unique present", {4, 7}, [](DVector& v) { return v.push_unique(7); }, 2, {4, 7}},
      {"push_unique absent", {4, 7}, [](DVector& v) { return v.push_unique(9); }, 3, {4, 7, 9}},
      {"push_unique_nonzero 0", {4}, [](DVector& v) { return v.push_unique_nonzero(0.0); }, 0, {4}},
      {"push_unique_nonzero -0", {4}, [](DVector& v) { return v.push_unique_nonzero(-0.0); }, 0, {4}},
      {"push_unique -0 finds 0", {0.0}, [](DVector& v) { return v.push_unique(-0.0); }, 1, {0.0}},
      {"insert_sorted", {2, 5, 9}, [](DVector& v) { v.insert_sorted(7); v.insert_sorted(5); return 0; }, 0, {2, 5, 7, 9}},
      {"insert", {1, 2, 3}, [](DVector& v) { v.insert(3, 6); return 0; }, 0, {1, 2, 6, 3}},
      {"remove", {5, 8, 9}, [](DVector& v) { v.remove(5); return 0; }, 0, {9, 8}},
      {"remove_ordered", {5, 8, 9}, [](DVector& v) { v.remove_ordered(5); return 0; }, 0, {8, 9}},
      {"remove_before", {1, 2, 3, 4}, [](DVector& v) { v.remove_before(3); return 0; }, 0, {3, 4}},
      {"intersect", {}, [](DVector& v) { DVector a = make({3, 0, 5, 3, 7}), b = make({7, 3, 0}); return v.intersect(a, b); }, 2, {3, 7}},
      {"compact removes -0 too", {0, -0.0, 2, 0}, [](DVector& v) { v.compact(); return 0; }, 0, {2}},
      {"find_magnitude", {1.5, 2.2}, [](DVector& v) { return v.find_magnitude(-2.7); }, 2, {1.5, 2.2}},
      {"find_magnitude out of range", {5, 3e9}, [](DVector& v) { return v.find_magnitude(-1e300); }, 2, {5, 3e9}},
      {"pop_front", {1.5, 2.5}, [](DVector& v) { return v.pop_front(); }, 1.5, {2.5}},
      {"rsubc", {1, 4}, [](DVector& v) { v.rsubc(10); return 0; }, 0, {9, 6}},
      {"mulc of v", {0, 0}, [](DVector& v) { DVector w = make({2, 3, 4}); v.mulc(-1.5, w); return 0; }, 0, {-3, -4.5}},
      {"scale", {9}, [](DVector& v) { DVector w = make({2, 3, 4}); v.scale(w, 0.5); return 0; }, 0, {1, 1.5, 2}},
      {"reciprocal", {}, [](DVector& v) { DVector w = make({2, 0}); v.reciprocal(w); return 0; }, 0, {0.5, 1e300}},
      {"sqrt_abs", {-4, 9}, [](DVector& v) { v.sqrt_abs(); return 0; }, 0, {2, 3}},
      {"vsqrt of v", {}, [](DVector& v) { DVector w = make({16, 0.25}); v.vsqrt(w); return 0; }, 0, {4, 0.5}},
      {"total 80-bit", {1e16, 1, -1e16}, [](DVector& v) { return v.total(); }, 1, {1e16, 1, -1e16}},
      {"total empty", {}, [](DVector& v) { return v.total(); }, 0, {}},
      {"maxabs", {3, -7, 5}, [](DVector& v) { return v.maxabs(0); }, 7, {3, -7, 5}},
      {"maxabs leading", {3, -7, 5}, [](DVector& v) { return v.maxabs(1); }, 3, {3, -7, 5}},
      {"mean_abs", {3, -7, 5}, [](DVector& v) { return v.mean_abs(0); }, 5, {3, -7, 5}},
      {"rms", {3, -4}, [](DVector& v) { return v.rms(0); }, std::sqrt(12.5), {3, -4}},
      {"norm 1", {3, -4}, [](DVector& v) { return v.norm(1, 0); }, 3.5, {3, -4}},
      {"norm 2", {3, -4}, [](DVector& v) { return v.norm(2, 0); }, std::sqrt(12.5), {3, -4}},
      {"norm 9", {3, -4}, [](DVector& v) { return v.norm(9, 0); }, 4, {3, -4}},
      {"norm empty", {}, [](DVector& v) { return v.norm(2, 0); }, 0, {}},
  };
  for (const ListCase& c : cases) {
    DVector v = make(c.start);
    EXPECT_EQ(c.op(v), c.result) << c.what;
    EXPECT_EQ(values(v), c.end) << c.what;
  }
}

TEST(DVector, NaNIsNonzeroAndNeverFound) {
  DVector v;
  const double nan = std::nan("");
  EXPECT_EQ(v.push_unique_nonzero(nan), 1);
  EXPECT_EQ(v.push_unique_nonzero(nan), 2);
  EXPECT_EQ(v.find(nan), 0);
  v.push(0.0);
  v.compact();
  EXPECT_EQ(v.length, 2);
  // The maximum norms show a NaN entry wherever it stands.
  for (const Values& entries : {Values{nan, 2, 1}, Values{2, nan, 1}, Values{1, 2, nan}}) {
    DVector w = make(entries);
    EXPECT_TRUE(std::isnan(w.maxabs(0)));
    EXPECT_TRUE(std::isnan(w.norm(9, 0)));
  }
}

TEST(DVector, NormsOfOtherOrders) {
  DVector v = make({3, -4});
  const struct {
    int p;
    double expected;
  } cases[] = {
      {3, std::cbrt(45.5)},
      {4, std::pow((81.0 + 256.0) / 2, 0.25)},
      {8, std::pow((6561.0 + 65536.0) / 2, 0.125)},
      {-1, 24.0 / 7},  // (mean of 1/3 and 1/4)^-1
  };
  for (auto c : cases) EXPECT_NEAR(v.norm(c.p, 0), c.expected, 1e-13 * c.expected) << c.p;
}

TEST(DVector, ExtremesAndTheirIndices) {
  DVector v = make({4, -2, 9, -2, 9});
  double out[2];
  v.range(out);
  EXPECT_EQ(out[0], -2);
  EXPECT_EQ(out[1], 9);
  DVector empty;
  empty.range(out);
  EXPECT_EQ(out[0], DBL_MAX);
  EXPECT_EQ(out[1], -DBL_MAX);

  MinMaxIndex m;
  v.minmax_index(m, false);
  EXPECT_EQ(m.min_index, 2);
  EXPECT_EQ(m.max_index, 3);
  DVector more = make({-5, 1});
  more.minmax_index(m, true);
  EXPECT_EQ(m.min_index, 1);
  EXPECT_EQ(m.min, -5);
  EXPECT_EQ(m.max_index, 3);
  EXPECT_EQ(m.max, 9);

  double lo = 0, hi = 5;
  v.minmax(lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 9);
}

TEST(DVector, FillRangeAddsRepeatedlyAndEndsAtLast) {
  DVector v = make({7, 7, 7, 7, 7, 7});
  EXPECT_EQ(v.fill_range(0, 0.1, 0.3), 4);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(v[2], 0.1);
  EXPECT_EQ(v[3], 0.1 + 0.1);
  EXPECT_EQ(v[4], 0.3);
  EXPECT_EQ(v.fill_range(2, 1, 2), 1);
  EXPECT_EQ(values(v), Values{2});
  EXPECT_EQ(raised([&] { v.fill_range(0, 0, 1); }), "Zero step in DVector::fill_range");
}

TEST(DVector, BracketLocateAndIndexSort) {
  DVector t = make({10, 20, 30, 40});
  const struct {
    double x;
    int expected;
  } brackets[] = {{5, 1}, {10, 1}, {20, 2}, {25, 2}, {40, 3}, {45, 3}};
  for (auto c : brackets) EXPECT_EQ(t.bracket(c.x, 0, 0), c.expected) << c.x;
  const struct {
    double x;
    int expected;
  } locates[] = {{30, 2}, {31, 3}, {15, 1}};
  for (auto c : locates) {
    int hint = 2;
    EXPECT_EQ(t.locate(c.x, &hint), c.expected) << c.x;
    EXPECT_EQ(hint, c.expected);
  }

  LVector index;
  make({3, 1, 2}).sort_index(index);
  EXPECT_EQ(std::vector<int32_t>(index.begin(), index.end()), (std::vector<int32_t>{2, 3, 1}));
  DVector keys = make({7, 7, 7}), tie1 = make({3, 1, 2});
  keys.sort_index(index, tie1);
  EXPECT_EQ(std::vector<int32_t>(index.begin(), index.end()), (std::vector<int32_t>{2, 3, 1}));
  DVector k2 = make({7, 7}), t1 = make({1, 1}), t2 = make({5, 4});
  k2.sort_index(index, t1, t2);
  EXPECT_EQ(std::vector<int32_t>(index.begin(), index.end()), (std::vector<int32_t>{2, 1}));

  DVector s = make({2.5, -1, 2.5, 0}), companion = make({1, 2, 3, 4});
  s.sort_with(companion);
  EXPECT_EQ(values(s), (Values{-1, 0, 2.5, 2.5}));
  EXPECT_EQ(values(companion), (Values{2, 4, 3, 1}));
}

TEST(DVector, CallerErrors) {
  DVector v = make({4, -1, 9});
  std::string log;
  EXPECT_EQ(raised([&] { v.vsqrt(); }, &log), "Negative Square Root");
  EXPECT_NE(log.find("TRAP: Negative Square Root\n"), std::string::npos);
  EXPECT_EQ(values(v), (Values{2, -1, 9}));
  DVector with_nan = make({std::nan("")});
  EXPECT_EQ(raised([&] { with_nan.vsqrt(); }), "Negative Square Root");

  DVector five(5), three = make({1, 2, 3});
  five.set_sub(three, 3);
  EXPECT_EQ(values(five), (Values{0, 0, 1, 2, 3}));
  five.add_sub(three, 3);
  EXPECT_EQ(values(five), (Values{0, 0, 2, 4, 6}));
  EXPECT_EQ(raised([&] { five.set_sub(three, 4); }, &log), "Subvector overrun");
  EXPECT_NE(log.find("UNCLE: Subvector overrun\n"), std::string::npos);
  EXPECT_EQ(raised([&] { five.add_sub(three, 4); }), "Subvector overrun");
  EXPECT_EQ(raised([&] { five.set_sub(three, 0); }), "Index Error [0] of 5 in DVector (null)");
  EXPECT_EQ(raised([&] { three.insert(-1, 2); }), "Index Error [-1] of 3 in DVector (null)");
  DVector two(2, "two");
  EXPECT_EQ(raised([&] { three.mulc(2.0, two); }), "Index Error [3] of 2 in DVector (two)");
}

TEST(DVector, ByteSwappedCopy) {
  DVector v = make({1.0, -2.5});
  DVector s;
  s.copy_swapped(v);
  uint64_t bits;
  memcpy(&bits, &s[1], sizeof bits);
  EXPECT_EQ(bits, 0x000000000000f03fULL);
  DVector back;
  back.copy_swapped(s);
  EXPECT_EQ(values(back), values(v));
}

TEST(DVector, RandomFillStaysInItsInterval) {
  RANTABLE table;
  table.seed(12345);
  const struct {
    double a, b;
  } cases[] = {{2, 5}, {0, 3}, {0, 1}, {-1, 1}};
  for (auto c : cases) {
    DVector v(1000);
    v.random_fill(table, c.a, c.b);
    double lo = DBL_MAX, hi = -DBL_MAX;
    v.minmax(lo, hi);
    EXPECT_GE(lo, c.a);
    EXPECT_LT(hi, c.b);
    EXPECT_GT(hi - lo, 0.9 * (c.b - c.a));  // the values spread over the interval
  }
}

TEST(DVector, TrapezoidIntegrals) {
  DVector y = make({1, 1, 1}), x = make({0, 1, 3});
  EXPECT_EQ(y.integral(x), 3);
  DVector running;
  running.integral_cumulative(y, x);
  EXPECT_EQ(values(running), (Values{0, 1, 3}));

  // x^2 on a uniform grid of [0, 1]: the trapezoid rule errs by exactly h^2/6.
  const int n = 11;
  const double h = 0.1;
  DVector xs(n), ys(n);
  for (int i = 1; i <= n; ++i) {
    xs[i] = (i - 1) * h;
    ys[i] = xs[i] * xs[i];
  }
  EXPECT_NEAR(ys.integral(xs), 1.0 / 3 + h * h / 6, 1e-15);
  running.integral_cumulative(ys, xs);
  EXPECT_NEAR(running[n], ys.integral(xs), 1e-15);
}

TEST(DVector, LinearInterpolation) {
  DVector x = make({0, 1, 3}), y = make({0, 10, 30});
  int hint = 0;
  EXPECT_DOUBLE_EQ(y.interp(x, &hint, 2), 20);
  EXPECT_EQ(hint, 2);
  EXPECT_DOUBLE_EQ(y.interp(x, &hint, 0.25), 2.5);
  EXPECT_DOUBLE_EQ(y.interp(x, nullptr, 5), 50);  // end interval extended
  EXPECT_DOUBLE_EQ(y.interp(x, nullptr, -1), -10);
  EXPECT_EQ(y.interp_clamped(x, nullptr, 5), 30);
  EXPECT_EQ(y.interp_clamped(x, nullptr, -1), 0);
  EXPECT_DOUBLE_EQ(y.interp_clamped(x, nullptr, 0.5), 5);
}

TEST(DVector, SplineReproducesALine) {
  DVector x = make({0, 1, 3}), y = make({1, 3, 7}), y2;
  y2.push(99);
  const int64_t before = find_thread_record(-1)->bytes_in_use;
  y.spline(y2, x);
  EXPECT_EQ(find_thread_record(-1)->bytes_in_use, before);  // the work vector is gone
  EXPECT_EQ(values(y2), (Values{0, 0, 0}));
  int hint = 0;
  for (double t : {0.0, 0.5, 1.0, 2.2, 3.0}) {
    EXPECT_NEAR(y.splint(y2, x, &hint, t), 1 + 2 * t, 1e-14) << t;
    EXPECT_NEAR(y.spline_slope(y2, x, &hint, t), 2, 1e-14) << t;
  }
  EXPECT_EQ(y.splint(y2, x, &hint, -1), 1);
  EXPECT_EQ(y.splint(y2, x, &hint, 4), 7);
}

TEST(DVector, NaturalSplineOfSineIsFourthOrder) {
  // sin has zero curvature at 0 and pi, so the natural spline converges at order 4.
  auto max_error = [](int n) {
    DVector x(n), y(n), y2;
    for (int i = 1; i <= n; ++i) {
      x[i] = std::numbers::pi * (i - 1) / (n - 1);
      y[i] = std::sin(x[i]);
    }
    y.spline(y2, x);
    double worst = 0;
    int hint = 0;
    for (int k = 0; k <= 1000; ++k) {
      const double t = std::numbers::pi * k / 1000;
      worst = std::max(worst, std::fabs(y.splint(y2, x, &hint, t) - std::sin(t)));
    }
    return worst;
  };
  const double ratio = max_error(11) / max_error(21);
  EXPECT_GT(ratio, 13);
  EXPECT_LT(ratio, 19);
}

TEST(DVector, QuadraticBlendReproducesAParabola) {
  auto p = [](double t) { return 2 - 3 * t + 0.5 * t * t; };
  DVector x = make({0, 1, 2.5, 3, 5}), y;
  for (double t : x) y.push(p(t));
  DVector slopes, curvatures;
  {
    LogCapture log;
    y.quadratic_coeff(slopes, curvatures, x);
    EXPECT_NE(log.text().find("quadratic_coeff(5)\n"), std::string::npos) << log.text();
  }
  EXPECT_EQ(slopes[1], 0);
  EXPECT_EQ(curvatures[5], 0);
  EXPECT_NEAR(curvatures[3], 0.5, 1e-14);
  int hint = 0;
  for (double t : {0.0, 0.4, 1.7, 2.7, 3.9, 5.0})
    EXPECT_NEAR(y.quadratic_interp(curvatures, slopes, x, &hint, t), p(t), 1e-13) << t;
  EXPECT_EQ(y.quadratic_interp(curvatures, slopes, x, &hint, 6), y[5]);
}

TEST(DVector, LabelledPrints) {
  DVector v = make({2.5, -1, 1e12});
  BStringVector names;
  names.push_text("u");
  names.push_text("temp");
  LVector name_index, numbers;
  name_index.push(2, 1, 2);
  numbers.push(7, 8, 9);
  EXPECT_EQ(captured([&](FILE* f) { v.print_named(f, 0, 0, name_index, numbers, names, "Named"); }),
            "Named\n(temp.7)  2.500000\n(u.8) -1.000000\n(temp.9)  1.00e+12\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_named(f, 2, 2, name_index, numbers, names, "N"); }),
            "N\n(u.8) -1.000000\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_indexed(f, 2, 0, "x", "Idx"); }),
            "Idx\n(x1) -1.000000\n(x2)  1.00e+12\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_indexed(f, 1, 1, nullptr, nullptr); }),
            "\n(1)  2.500000\n");
}

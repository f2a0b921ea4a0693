// SVector: float storage and lists (NaN and signed zero), the precision rules (float element
// arithmetic, double combinations rounded once, double sums with elements widened in every
// form), the conversion from DVector, threaded forms on real teams and the prints.
#include "vector/SVector.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/ArithmeticForms.h"
#include "support/VectorTestKit.h"

using namespace vector_test;

namespace {

using Values = std::vector<float>;

constexpr auto make = &vector_of<SVector, float>;

const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();

// Floats of every sign and size, some beyond what a float product can hold.
SVector mixed(int n, unsigned seed) {
  SVector v(n);
  unsigned s = seed;
  for (int i = 1; i <= n; ++i) {
    s = s * 1664525u + 1013904223u;
    const float unit = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
    v[i] = i % 97 == 0 ? unit * 3e30f : unit * 8;
  }
  return v;
}

using SVectorTeams = WorkerTeamTest;

struct ListCase {
  const char* what;
  Values start;
  std::function<int(SVector&)> op;  // the operation's result (0 when it has none)
  int result;
  Values end;
};

}  // namespace

TEST(SVector, PushGrowthCountsFourBytesAnElement) {
  const int64_t before = bytes_now();
  {
    SVector v;
    v.push(1.5f);
    EXPECT_EQ(v.limit(), 8);
    EXPECT_EQ(bytes_now() - before, 36);
    for (int i = 2; i <= 9; ++i) v.push(static_cast<float>(i));
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(bytes_now() - before, 76);
    EXPECT_EQ(v[1], 1.5f);
  }
  EXPECT_EQ(bytes_now(), before);

  SVector base(4), view;
  view.set_view(base, 1, 2);
  EXPECT_EQ(raised([&] { view.resize(5, 0); }), "Illegal SVector Reference Resize");
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal SVector Reference Release");
  view.clear_view();
}

TEST(SVector, ListOperationsCompareAsFloats) {
  const ListCase cases[] = {
      {"push_unique_nonzero -0",
       {4},
       [](SVector& v) { return v.push_unique_nonzero(-0.0f); },
       0,
       {4}},
      {"push_unique 0 finds -0",
       {-0.0f},
       [](SVector& v) { return v.push_unique(0.0f); },
       1,
       {-0.0f}},
      {"compact removes both zeros",
       {0.0f, 3, -0.0f, 4},
       [](SVector& v) {
         v.compact();
         return 0;
       },
       0,
       {3, 4}},
      {"find_magnitude",
       {1.5f, 2.2f},
       [](SVector& v) { return v.find_magnitude(-2.7f); },
       2,
       {1.5f, 2.2f}},
      {"fill_range",
       {7},
       [](SVector& v) { return v.fill_range(0, 0.5f, 2); },
       5,
       {0, 0.5f, 1, 1.5f, 2}},
      {"fill_range off the grid",
       {},
       [](SVector& v) { return v.fill_range(0, 3, 10); },
       5,
       {0, 3, 6, 9, 10}},
      {"fill_range adds in float",
       {},
       [](SVector& v) { return v.fill_range(0, 0.1f, 0.3f); },
       4,
       {0, 0.1f, 0.1f + 0.1f, 0.3f}},
      {"insert_sorted",
       {2, 5, 9},
       [](SVector& v) {
         v.insert_sorted(7);
         v.insert_sorted(5);
         return 0;
       },
       0,
       {2, 5, 7, 9}},
      {"pop_front empty", {}, [](SVector& v) { return static_cast<int>(v.pop_front()); }, 0, {}},
  };
  for (const ListCase& c : cases) {
    SVector v = make(c.start);
    EXPECT_EQ(c.op(v), c.result) << c.what;
    ASSERT_EQ(v.length, static_cast<int>(c.end.size())) << c.what;
    for (int i = 1; i <= v.length; ++i) EXPECT_EQ(v[i], c.end[i - 1]) << c.what << " " << i;
  }

  SVector n = make({1});
  EXPECT_EQ(n.push_unique(nan_f), 2);
  EXPECT_EQ(n.push_unique(nan_f), 3);  // a NaN equals nothing, so it is appended every time
  EXPECT_EQ(n.push_unique_nonzero(nan_f), 4);
  EXPECT_EQ(n.find(nan_f), 0);

  SVector z = make({0.0f, -0.0f, -2});
  z.negate();
  EXPECT_TRUE(std::signbit(z[1]));
  EXPECT_FALSE(std::signbit(z[2]));
  z.abs();
  EXPECT_TRUE(std::signbit(z[1]));  // -0 is not below zero and stays
  EXPECT_EQ(z[3], 2);
}

TEST(SVector, ExtremesSortsAndTies) {
  SMinMaxIndex m;
  make({2, 5, 2, 5}).minmax_index(m, false);
  EXPECT_EQ(m.min_index, 1);
  EXPECT_EQ(m.max_index, 2);
  EXPECT_EQ(m.min, 2);
  EXPECT_EQ(m.max, 5);
  make({nan_f, 7}).minmax_index(m, true);  // continues; a NaN changes nothing
  EXPECT_EQ(m.max_index, 2);
  EXPECT_EQ(m.max, 7);
  EXPECT_EQ(m.min, 2);
  SVector().minmax_index(m, false);
  EXPECT_EQ(m.min, FLT_MAX);
  EXPECT_EQ(m.max, -FLT_MAX);

  const struct {
    Values keys, tie1, tie2;
    std::vector<int32_t> index;
  } cases[] = {
      {{7, 7, 7}, {3, 1, 2}, {}, {2, 3, 1}},
      {{7, 7}, {1, 1}, {5, 4}, {2, 1}},
      {{0.5f, -1, 0.25f}, {}, {}, {2, 3, 1}},
  };
  for (const auto& c : cases) {
    SVector keys = make(c.keys), tie1 = make(c.tie1), tie2 = make(c.tie2);
    LVector index;
    sort_index_with(keys, index, tie1, tie2);
    EXPECT_EQ(values(index), c.index);
  }
}

TEST(SVector, CopyFromDoubleRoundsToTheNearestFloat) {
  DVector d;
  d.push(0.1, -1e300, 1e-50);
  SVector s(1, 10);
  s.copy(d);
  EXPECT_EQ(s.length, 3);
  EXPECT_EQ(s.limit(), 10);  // a larger limit is kept
  EXPECT_EQ(static_cast<double>(s[1]), 0.100000001490116119384765625);
  EXPECT_EQ(s[2], -inf_f);
  EXPECT_EQ(s[3], 0.0f);
  SVector empty;
  empty.copy(d);
  EXPECT_EQ(empty.limit(), d.limit());
}

// Each rule in a case where the other precision gives a different answer.
TEST(SVector, PrecisionRules) {
  const float tiny = std::ldexp(1.0f, -24);  // half a float unit at 1
  // Element-wise: single precision, each result stored as computed.
  SVector one = make({1}), t = make({tiny});
  SVector r = make({1});
  r.add(t).add(t);
  EXPECT_EQ(r[1], 1.0f);
  SVector big = make({3e38f}), neg = make({-3e38f});
  r.copy(neg);
  r.addw(big, 2);  // v*w overflows in float before the sum
  EXPECT_EQ(r[1], inf_f);

  // Combinations: widened to double, rounded once.
  SVector c;
  c.threesum(one, t, t, 1, 1);
  EXPECT_EQ(c[1], 1.0f + 2 * tiny);
  const float half = static_cast<float>(0.5 * static_cast<double>(3e38f));
  c.twosum(big, big, 2, -1.5f);  // 2*3e38 overflows a float, not a double
  EXPECT_EQ(c[1], half);
  c.threesum(big, big, big, 2, -2, 0.5f);
  EXPECT_EQ(c[1], half);
  c.twosum(big, big, 1.0f);
  EXPECT_EQ(c[1], inf_f);  // the double result does not fit a float

  // Sums: double, every element widened.
  SVector s = make({1e8f, 1, -1e8f});
  EXPECT_EQ(s.total(), 1);
  EXPECT_EQ(s.dot(make({1, 1, 1}), 0), 1);
  EXPECT_EQ(make({3, -4}).norm(1, 0), 3.5);
  EXPECT_EQ(make({3, -4}).norm(2, 0), std::sqrt(12.5));
  EXPECT_EQ(make({3, -4}).norm(9, 0), 4);
  EXPECT_EQ(make({3, -4}).rms(0), std::sqrt(12.5));
  EXPECT_EQ(make({3, -4}).mean_abs(0), 3.5);
  EXPECT_EQ(make({3, -4}).maxabs(1), 3);
}

TEST_F(SVectorTeams, SerialRangeAndThreadedFormsAgreeElementForElement) {
  const int n = 1001;
  const SVector a = mixed(n, 1), b = mixed(n, 2), c = mixed(n, 3), start = mixed(n, 4);
  expect_forms_agree(a, b, c, start, 400, 0.3f, -1.7f, 1.1f);
}

TEST_F(SVectorTeams, ReductionsAddDoublePartialsInWorkerOrder) {
  const int n = 1001;
  const SVector a = mixed(n, 5), b = mixed(n, 6);
  for (int w : WorkerTeams::sizes) {
    ServiceThreadVector* team = WorkerTeams::of(w);
    double dot = 0, self = 0;
    for (auto [first, last] : service_chunks(n, w)) {
      dot += SVector::dot(a, b, first, last);
      self += a.selfdot(first, last);
    }
    EXPECT_EQ(a.dot(b, 0, team), dot) << w;
    EXPECT_EQ(a.selfdot(0, team), self) << w;
    EXPECT_NEAR(a.dot(b, 0, team), a.dot(b, 0), 1e-12 * a.selfdot(0));
    EXPECT_NEAR(a.selfdot(0, team), a.selfdot(0), 1e-12 * a.selfdot(0));
  }

  // Sum of k^2 for k = 1..4096: every square and partial sum is exact in double.
  const int m = 4096;
  SVector k(m);
  for (int i = 1; i <= m; ++i) k[i] = static_cast<float>(i);
  const double exact = static_cast<double>(m) * (m + 1) * (2 * m + 1) / 6;
  EXPECT_EQ(k.selfdot(0), exact);
  EXPECT_EQ(k.selfdot(1, m), exact);
  for (int w : WorkerTeams::sizes) {
    EXPECT_EQ(k.selfdot(0, WorkerTeams::of(w)), exact) << w;
    EXPECT_EQ(k.dot(k, 0, WorkerTeams::of(w)), exact) << w;
  }
}

// The squares of selfdot and of the stored results are formed in double in every form, so a
// team never turns a finite sum into an overflow.
TEST_F(SVectorTeams, SquaresAreWidenedWhateverTheTeam) {
  const double expected = static_cast<double>(3e20f) * static_cast<double>(3e20f);
  SVector big = make({3e20f});
  EXPECT_EQ(big.selfdot(0), expected);
  EXPECT_EQ(big.selfdot(1, 1), expected);
  for (int w : WorkerTeams::sizes) EXPECT_EQ(big.selfdot(0, WorkerTeams::of(w)), expected) << w;

  SVector zero = make({0});
  for (ServiceThreadVector* team :
       {static_cast<ServiceThreadVector*>(nullptr), WorkerTeams::of(3)}) {
    SVector r(1);
    double nz = 0, nxb = 0;
    if (team)
      r.zaxpy(nz, nxb, big, zero, 1, team);
    else
      r.twosum(nz, nxb, big, zero, 1);
    EXPECT_EQ(nz, static_cast<double>(3e20f));
    EXPECT_EQ(nxb, 0);
  }
}

// The known answers of zaxpy with norms are in VectorArithmeticTest.cpp.
TEST_F(SVectorTeams, ZaxpyWithNormsOnATeamGivesTheSerialResult) {
  const int n = 999;
  const SVector x = mixed(n, 7), y = mixed(n, 8);
  SVector serial, threaded(n);
  double sz, sxb, tz, txb;
  serial.twosum(sz, sxb, x, y, 0.25f);
  threaded.zaxpy(tz, txb, x, y, 0.25f, WorkerTeams::of(8));
  EXPECT_TRUE(same_elements(threaded, serial));
  EXPECT_NEAR(tz, sz, 1e-14 * sz);
  EXPECT_NEAR(txb, sxb, 1e-14 * sxb);
}

TEST(SVector, Prints) {
  const SVector v = make({1, -1, 0.25f});
  // Values are written as the formatter renders them, sign column first and no blank added.
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "s", 4, 2); }),
            "\n        s\n    1 |  1.00-1.00\n    3 |  0.25\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_labelled(f, "ab", 4, 2); }),
            "ab 1.00-1.00\n  |  0.25\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_rows(f, 4, 3); }), " 1.00-1.00 0.25\n");
  // The hexadecimal print writes each float's bit pattern.
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex_labelled(f, "x", 9, 3); }),
            "x 3f800000h bf800000h 3e800000h\n");
}

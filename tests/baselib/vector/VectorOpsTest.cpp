// Threaded vector arithmetic: serial, range and threaded forms agree element for element,
// reductions add per-worker partials in worker order, and the sizing rules and length errors
// of each form.
#include "vector/VectorOps.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vector/DVector.h"
#include "support/LogCapture.h"
#include "support/VectorTestSupport.h"
#include "base/ServiceThreadVector.h"

namespace {

using Values = std::vector<double>;

DVector make(const Values& values) {
  DVector v;
  for (double x : values) v.push(x);
  return v;
}

Values values(const DVector& v) { return Values(v.begin(), v.end()); }

DVector random_vector(int n, std::mt19937& gen, double lo, double hi) {
  std::uniform_real_distribution<double> dist(lo, hi);
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = dist(gen);
  return v;
}

class VectorOpsTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    for (int w = 1; w <= 4; ++w) teams().push_back(std::make_unique<ServiceThreadVector>(w, stdout, stdout));
  }
  static void TearDownTestSuite() { teams().clear(); }
  static std::vector<std::unique_ptr<ServiceThreadVector>>& teams() {
    static std::vector<std::unique_ptr<ServiceThreadVector>> all;
    return all;
  }
  static ServiceThreadVector* team(int w) { return teams()[w - 1].get(); }
};

// An operation in its serial (team null) and threaded forms, and in its range form.
struct OpCase {
  const char* name;
  std::function<void(DVector& r, const DVector& a, const DVector& b, const DVector& c, ServiceThreadVector* t)> run;
  std::function<void(DVector& r, const DVector& a, const DVector& b, const DVector& c, int first, int last)> range;
};

const OpCase op_cases[] = {
    {"negate", [](DVector& r, auto&, auto&, auto&, auto t) { r.negate(t); },
     [](DVector& r, auto&, auto&, auto&, int f, int l) { r.negate(f, l); }},
    {"abs", [](DVector& r, auto&, auto&, auto&, auto t) { r.abs(t); },
     [](DVector& r, auto&, auto&, auto&, int f, int l) { r.abs(f, l); }},
    {"copy", [](DVector& r, auto& a, auto&, auto&, auto t) { r.copy(a, t); },
     [](DVector& r, auto& a, auto&, auto&, int f, int l) { r.copy(a, f, l); }},
    {"add", [](DVector& r, auto& a, auto&, auto&, auto t) { r.add(a, t); },
     [](DVector& r, auto& a, auto&, auto&, int f, int l) { r.add(a, f, l); }},
    {"addw", [](DVector& r, auto& a, auto&, auto&, auto t) { r.addw(a, 0.3, t); },
     [](DVector& r, auto& a, auto&, auto&, int f, int l) { r.addw(a, 0.3, f, l); }},
    {"sub", [](DVector& r, auto& a, auto&, auto&, auto t) { r.sub(a, t); },
     [](DVector& r, auto& a, auto&, auto&, int f, int l) { r.sub(a, f, l); }},
    {"subw", [](DVector& r, auto& a, auto&, auto&, auto t) { r.subw(a, -1.7, t); },
     [](DVector& r, auto& a, auto&, auto&, int f, int l) { r.subw(a, -1.7, f, l); }},
    {"mul", [](DVector& r, auto& a, auto&, auto&, auto t) { r.mul(a, t); },
     [](DVector& r, auto& a, auto&, auto&, int f, int l) { r.mul(a, f, l); }},
    {"div", [](DVector& r, auto& a, auto&, auto&, auto t) { r.div(a, t); },
     [](DVector& r, auto& a, auto&, auto&, int f, int l) { r.div(a, f, l); }},
    {"addc", [](DVector& r, auto&, auto&, auto&, auto t) { r.addc(0.1, t); },
     [](DVector& r, auto&, auto&, auto&, int f, int l) { r.addc(0.1, f, l); }},
    {"subc", [](DVector& r, auto&, auto&, auto&, auto t) { r.subc(0.1, t); },
     [](DVector& r, auto&, auto&, auto&, int f, int l) { r.subc(0.1, f, l); }},
    {"mulc", [](DVector& r, auto&, auto&, auto&, auto t) { r.mulc(3.3, t); },
     [](DVector& r, auto&, auto&, auto&, int f, int l) { r.mulc(3.3, f, l); }},
    {"divc", [](DVector& r, auto&, auto&, auto&, auto t) { r.divc(3.3, t); },
     [](DVector& r, auto&, auto&, auto&, int f, int l) { r.divc(3.3, f, l); }},
    {"sum", [](DVector& r, auto& a, auto& b, auto&, auto t) { r.sum(a, b, t); },
     [](DVector& r, auto& a, auto& b, auto&, int f, int l) { r.sum(a, b, f, l); }},
    {"diff", [](DVector& r, auto& a, auto& b, auto&, auto t) { r.diff(a, b, t); },
     [](DVector& r, auto& a, auto& b, auto&, int f, int l) { r.diff(a, b, f, l); }},
    {"prod", [](DVector& r, auto& a, auto& b, auto&, auto t) { r.prod(a, b, t); },
     [](DVector& r, auto& a, auto& b, auto&, int f, int l) { r.prod(a, b, f, l); }},
    {"quot", [](DVector& r, auto& a, auto& b, auto&, auto t) { r.quot(a, b, t); },
     [](DVector& r, auto& a, auto& b, auto&, int f, int l) { r.quot(a, b, f, l); }},
    {"zaxpy", [](DVector& r, auto& a, auto& b, auto&, auto t) { t ? r.zaxpy(a, b, 0.7, t) : r.twosum(a, b, 0.7); },
     [](DVector& r, auto& a, auto& b, auto&, int f, int l) { DVector::zaxpy(r, a, b, f, l, 0.7); }},
    {"twosum xy", [](DVector& r, auto& a, auto& b, auto&, auto t) { r.twosum(a, b, 0.7, -0.2, t); },
     [](DVector& r, auto& a, auto& b, auto&, int f, int l) { DVector::twosum(r, a, b, f, l, 0.7, -0.2); }},
    {"threesum xy", [](DVector& r, auto& a, auto& b, auto& c, auto t) { r.threesum(a, b, c, 0.7, -0.2, t); },
     [](DVector& r, auto& a, auto& b, auto& c, int f, int l) { DVector::threesum(r, a, b, c, f, l, 0.7, -0.2); }},
    {"threesum xyz", [](DVector& r, auto& a, auto& b, auto& c, auto t) { r.threesum(a, b, c, 0.7, -0.2, 1.1, t); },
     [](DVector& r, auto& a, auto& b, auto& c, int f, int l) { DVector::threesum(r, a, b, c, f, l, 0.7, -0.2, 1.1); }},
};

}  // namespace

TEST_F(VectorOpsTest, SerialRangeAndThreadedFormsAgreeExactly) {
  std::mt19937 gen(42);
  const int n = 1001;
  DVector a = random_vector(n, gen, 0.5, 2), b = random_vector(n, gen, -3, 3), c = random_vector(n, gen, -1, 1);
  const DVector start = random_vector(n, gen, -5, 5);
  for (const OpCase& op : op_cases) {
    DVector serial;
    serial.copy(start);
    op.run(serial, a, b, c, nullptr);

    DVector ranged;
    ranged.copy(start);
    op.range(ranged, a, b, c, 1, 400);
    op.range(ranged, a, b, c, 401, n);
    EXPECT_EQ(values(ranged), values(serial)) << op.name << " range";

    for (int w = 1; w <= 4; ++w) {
      DVector threaded;
      threaded.copy(start);
      op.run(threaded, a, b, c, team(w));
      EXPECT_EQ(values(threaded), values(serial)) << op.name << " workers " << w;
    }
  }
}

TEST_F(VectorOpsTest, ThreadedFormsResizeToTheOperandSerialFormsDoNot) {
  DVector v = make({1, 2, 3, 4, 5});
  DVector serial(3, 3), threaded(3, 3);
  for (int i = 1; i <= 3; ++i) serial[i] = threaded[i] = 10;
  serial.add(v);
  EXPECT_EQ(values(serial), (Values{11, 12, 13}));
  DVector one_worker(3, 3);
  one_worker.add(v, team(1));
  EXPECT_EQ(one_worker.length, 3);
  threaded.add(v, team(4));
  EXPECT_EQ(values(threaded), (Values{11, 12, 13, 4, 5}));

  DVector copied;
  copied.copy(v, team(2));
  EXPECT_EQ(values(copied), values(v));

  // The threaded zaxpy neither checks nor resizes: it runs over the result's length.
  DVector a = make({1, 1, 1, 1, 1}), b = make({1, 2, 3, 4, 5});
  DVector r(4);
  r.zaxpy(a, b, 2, team(2));
  EXPECT_EQ(values(r), (Values{3, 5, 7, 9}));
  DVector longer = make({0, 0, 0, 0, 0, 0, 0});
  longer.zaxpy(a, b, 2, team(2));
  EXPECT_EQ(longer.length, 7);
}

TEST_F(VectorOpsTest, KnownValues) {
  DVector a = make({4, 6});
  for (ServiceThreadVector* t : {static_cast<ServiceThreadVector*>(nullptr), team(3)}) {
    DVector d;
    d.copy(a);
    d.divc(2, t);
    EXPECT_EQ(values(d), (Values{2, 3}));
  }
  DVector ranged = make({4, 6});
  ranged.divc(2, 1, 2);
  EXPECT_EQ(values(ranged), (Values{2, 3}));

  DVector p = make({1, 2, 3}), q = make({4, 5, 6}), s = make({3, 4});
  for (ServiceThreadVector* t : {static_cast<ServiceThreadVector*>(nullptr), team(2), team(3), team(4)}) {
    EXPECT_EQ(p.dot(q, 0, t), 32);
    EXPECT_EQ(s.selfdot(0, t), 25);  // three workers on two elements: the third chunk is empty
    EXPECT_EQ(s.selfdot(1, t), 9);
  }

  DVector r;
  r.twosum(make({1, 1}), make({1, 2}), 2);
  EXPECT_EQ(values(r), (Values{3, 5}));
}

TEST_F(VectorOpsTest, SumOfSquaresIsExactSeriallyAndThreaded) {
  const int n = 1000;
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = i;
  const double exact = static_cast<double>(n) * (n + 1) * (2 * n + 1) / 6;
  EXPECT_EQ(v.selfdot(0), exact);
  for (int w = 1; w <= 4; ++w) {
    EXPECT_EQ(v.selfdot(0, team(w)), exact) << w;
    EXPECT_EQ(v.dot(v, 0, team(w)), exact) << w;
  }
}

TEST_F(VectorOpsTest, ThreadedReductionsAddWorkerPartialsInOrder) {
  // Partials rounded to double per worker and added in worker order: with three workers on
  // ten elements the chunks are 1..4, 5..8 and 9..10.
  std::mt19937 gen(7);
  DVector a = random_vector(10, gen, -1e8, 1e8), b = random_vector(10, gen, -1, 1);
  const long double expected_dot = static_cast<long double>(DVector::dot(a, b, 1, 4)) +
                                   DVector::dot(a, b, 5, 8) + DVector::dot(a, b, 9, 10);
  EXPECT_EQ(a.dot(b, 0, team(3)), static_cast<double>(expected_dot));
  const long double expected_self = static_cast<long double>(a.selfdot(1, 4)) + a.selfdot(5, 8) +
                                    a.selfdot(9, 10);
  EXPECT_EQ(a.selfdot(0, team(3)), static_cast<double>(expected_self));
  EXPECT_NEAR(a.dot(b, 0, team(3)), a.dot(b, 0), 1e-6 * std::fabs(a.dot(b, 0)) + 1e-6);

  // Extended accumulation in every form: 1e16 + 1 - 1e16 is 1, not 0.
  DVector big = make({1e16, 1, -1e16}), ones = make({1, 1, 1});
  EXPECT_EQ(big.dot(ones, 0), 1);
  EXPECT_EQ(big.dot(ones, 0, team(2)), 0);  // chunks 1..2 and 3..3: the first partial rounds to 1e16
  EXPECT_EQ(big.dot(ones, 0, team(4)), 1);  // one element per chunk
}

TEST_F(VectorOpsTest, ZaxpyWithNorms) {
  DVector a = make({0, 0}), b = make({3, 4});
  for (ServiceThreadVector* t : {static_cast<ServiceThreadVector*>(nullptr), team(2), team(3)}) {
    DVector r(2);
    double nz = -1, nxb = -1;
    if (t)
      r.zaxpy(nz, nxb, a, b, 1, t);
    else
      r.twosum(nz, nxb, a, b, 1);
    EXPECT_EQ(values(r), (Values{3, 4}));
    EXPECT_EQ(nz, 5);
    EXPECT_EQ(nxb, 5);
  }
  DVector empty, e1, e2;
  double nz = -1, nxb = -1;
  empty.twosum(nz, nxb, e1, e2, 3);
  EXPECT_EQ(nz, 0);
  EXPECT_EQ(nxb, 0);

  std::mt19937 gen(3);
  DVector x = random_vector(999, gen, -1, 1), y = random_vector(999, gen, -1, 1);
  DVector serial, threaded(999);
  double sz, sxb, tz, txb;
  serial.twosum(sz, sxb, x, y, 0.25);
  threaded.zaxpy(tz, txb, x, y, 0.25, team(4));
  EXPECT_EQ(values(threaded), values(serial));
  EXPECT_NEAR(tz, sz, 1e-14 * sz);
  EXPECT_NEAR(txb, sxb, 1e-14 * sxb);
}

TEST_F(VectorOpsTest, SerialLinearCombinationsCheckLengths) {
  DVector a = make({1, 1}), b3 = make({1, 2, 3}), b2 = make({1, 2}), r;
  EXPECT_EQ(raised([&] { r.twosum(a, b3, 2); }), "Length Error 2:3 in DVector::twosum");
  EXPECT_EQ(raised([&] { r.twosum(a, b3, 2, 1); }), "Length Error 2:3 in DVector::twosum");
  double nz, nxb;
  EXPECT_EQ(raised([&] { r.twosum(nz, nxb, a, b3, 2); }), "Length Error 2:3 in DVector::twosum");
  EXPECT_EQ(raised([&] { r.threesum(a, b2, b3, 1, 1); }), "Length Error 2:3 in DVector::threesum");
  EXPECT_EQ(raised([&] { r.threesum(b3, a, b2, 1, 1, 1); }), "Length Error 3:2 in DVector::threesum");
  EXPECT_EQ(r.length, 0);
}

TEST_F(VectorOpsTest, OperandsShorterThanTheWorkRaise) {
  DVector r(5), shorter(3, "short");
  EXPECT_EQ(raised([&] { r.add(shorter); }), "Index Error [5] of 3 in DVector (short)");
  EXPECT_EQ(raised([&] { r.zaxpy(shorter, shorter, 1, team(2)); }), "Index Error [5] of 3 in DVector (short)");
  EXPECT_EQ(raised([&] { r.dot(shorter, 0, team(2)); }), "Index Error [5] of 3 in DVector (short)");
  EXPECT_EQ(raised([&] { r.add(shorter, 1, 4); }), "Index Error [4] of 3 in DVector (short)");
}

TEST_F(VectorOpsTest, ViewsAsResultsRefuseTheThreadedResize) {
  DVector base(6), view, v = make({1, 2, 3, 4});
  view.set_view(base, 0, 3);
  EXPECT_EQ(raised([&] { view.add(v, team(2)); }), "Illegal DVector Reference Resize");
  DVector three = make({1, 2, 3});
  view.add(three, team(2));
  EXPECT_EQ(base[3], 3);
  view.clear_view();
}

TEST(VectorOpsLargeTeam, ReductionsStayWithinTheirSlots) {
  // A team asked for more workers than there are partial-sum slots holds 24.
  LogCapture log;
  ServiceThreadVector team(30, stdout, stdout);
  ASSERT_LE(team.count(), vector_ops::partial_slots - 1);
  const int n = 1000;
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = i;
  EXPECT_EQ(v.selfdot(0, &team), 333833500.0);
  DVector r(n);
  double nz, nxb;
  r.zaxpy(nz, nxb, v, v, 1, &team);
  EXPECT_NEAR(nz, 2 * std::sqrt(333833500.0), 1e-9);
}

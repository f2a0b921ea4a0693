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
#include "support/ArithmeticForms.h"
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

// Copies elements 1 to length, leaving out element 0 and the spare ones, so that a whole vector
// can be compared in one expectation.
Values values(const DVector& v) { return Values(v.begin(), v.end()); }

// The generator is passed by reference, so successive calls draw different numbers, while the
// fixed seed in each test makes them the same in every run.
DVector random_vector(int n, std::mt19937& gen, double lo, double hi) {
  std::uniform_real_distribution<double> dist(lo, hi);
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = dist(gen);
  return v;
}

class VectorOpsTest : public testing::Test {
protected:
  // Starting threads is costly, so teams of 1 to 4 workers are built once and shared by the tests
  // of this suite. They are cleared in TearDownTestSuite, which ends them before static objects
  // are destroyed.
  static void SetUpTestSuite() {
    for (int w = 1; w <= 4; ++w) teams().push_back(std::make_unique<ServiceThreadVector>(w, stdout, stdout));
  }
  static void TearDownTestSuite() { teams().clear(); }
  static std::vector<std::unique_ptr<ServiceThreadVector>>& teams() {
    static std::vector<std::unique_ptr<ServiceThreadVector>> all;
    return all;
  }
  // Takes the number of workers, 1 to 4, and not an index: the team of w workers sits at w - 1.
  static ServiceThreadVector* team(int w) { return teams()[w - 1].get(); }
};

}  // namespace

TEST_F(VectorOpsTest, SerialRangeAndThreadedFormsAgreeExactly) {
  std::mt19937 gen(42);
  // 1001 is not a multiple of 2, 3 or 4, so teams of those sizes cannot split it into equal
  // chunks.
  const int n = 1001;
  DVector a = random_vector(n, gen, 0.5, 2), b = random_vector(n, gen, -3, 3), c = random_vector(n, gen, -1, 1);
  const DVector start = random_vector(n, gen, -5, 5);
  expect_forms_agree(a, b, c, start, 400, 0.3, -1.7, 1.1);
  WorkerTeams::clear();
}

TEST_F(VectorOpsTest, ThreadedFormsResizeToTheOperandSerialFormsDoNot) {
  DVector v = make({1, 2, 3, 4, 5});
  DVector serial(3, 3), threaded(3, 3);
  for (int i = 1; i <= 3; ++i) serial[i] = threaded[i] = 10;
  // The serial form runs over the receiver's three elements and ignores 4 and 5 of the operand. A
  // team of one worker behaves the same way.
  serial.add(v);
  EXPECT_EQ(values(serial), (Values{11, 12, 13}));
  DVector one_worker(3, 3);
  one_worker.add(v, team(1));
  EXPECT_EQ(one_worker.length, 3);
  // With several workers the receiver is first resized to 5. The new elements start at zero, so
  // they end as the operand's 4 and 5.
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
  // The result has 7 elements and the operands only 5, yet nothing raises: built by push, the
  // operands have limit 8, and the index check goes by the limit.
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
  // The range form takes the first and last element, both included.
  ranged.divc(2, 1, 2);
  EXPECT_EQ(values(ranged), (Values{2, 3}));

  DVector p = make({1, 2, 3}), q = make({4, 5, 6}), s = make({3, 4});
  for (ServiceThreadVector* t : {static_cast<ServiceThreadVector*>(nullptr), team(2), team(3), team(4)}) {
    // 1*4 + 2*5 + 3*6 = 32. The first argument 0 takes in the whole vector; with 1, selfdot of (3,
    // 4) counts only the first element and gives 9.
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
  // Every partial sum is a whole number far below 2^53, so no rounding occurs and the results can
  // be compared for equality, however the work is split.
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
  // The serial sum is rounded once and the threaded one once per worker as well, so the two agree
  // only nearly. The absolute part of the tolerance covers sums that cancel to almost nothing.
  EXPECT_NEAR(a.dot(b, 0, team(3)), a.dot(b, 0), 1e-6 * std::fabs(a.dot(b, 0)) + 1e-6);

  // Extended accumulation in every form: 1e16 + 1 - 1e16 is 1, not 0.
  DVector big = make({1e16, 1, -1e16}), ones = make({1, 1, 1});
  EXPECT_EQ(big.dot(ones, 0), 1);
  // Near 1e16 neighbouring doubles lie 2 apart, so 1e16 + 1 is lost when the first partial is
  // rounded. With one element per chunk each partial is exact, and the sum of the partials keeps
  // the 1.
  EXPECT_EQ(big.dot(ones, 0, team(2)), 0);  // chunks 1..2 and 3..3: the first partial rounds to 1e16
  EXPECT_EQ(big.dot(ones, 0, team(4)), 1);  // one element per chunk
}

// The known answers of zaxpy with norms are in VectorArithmeticTest.cpp.
TEST_F(VectorOpsTest, ZaxpyWithNormsOnATeamGivesTheSerialResult) {
  std::mt19937 gen(3);
  DVector x = random_vector(999, gen, -1, 1), y = random_vector(999, gen, -1, 1);
  // The serial result may start empty because twosum sizes it; the threaded one needs its 999
  // elements beforehand, as zaxpy runs over the length it finds.
  DVector serial, threaded(999);
  double sz, sxb, tz, txb;
  serial.twosum(sz, sxb, x, y, 0.25);
  threaded.zaxpy(tz, txb, x, y, 0.25, team(4));
  EXPECT_EQ(values(threaded), values(serial));
  // The elements are computed one by one and match exactly. The norms are sums of worker partials,
  // whose rounding depends on the split.
  EXPECT_NEAR(tz, sz, 1e-14 * sz);
  EXPECT_NEAR(txb, sxb, 1e-14 * sxb);
}

TEST_F(VectorOpsTest, OperandsShorterThanTheWorkRaise) {
  DVector r(5), shorter(3, "short");
  // The message names the last index of the work, the operand's limit and its name. The range form
  // works only up to 4, so it reports 4 and not 5.
  EXPECT_EQ(raised([&] { r.add(shorter); }), "Index Error [5] of 3 in DVector (short)");
  EXPECT_EQ(raised([&] { r.zaxpy(shorter, shorter, 1, team(2)); }), "Index Error [5] of 3 in DVector (short)");
  EXPECT_EQ(raised([&] { r.dot(shorter, 0, team(2)); }), "Index Error [5] of 3 in DVector (short)");
  EXPECT_EQ(raised([&] { r.add(shorter, 1, 4); }), "Index Error [4] of 3 in DVector (short)");
}

TEST_F(VectorOpsTest, ViewsAsResultsRefuseTheThreadedResize) {
  DVector base(6), view, v = make({1, 2, 3, 4});
  view.set_view(base, 0, 3);
  // Four elements exceed the view's limit of 3, so the resize before the threaded work is refused.
  // Three elements fit, and the sums go through to the base.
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
  // The result is v + 1 * v, so its norm is twice that of v, the square root of the sum of squares
  // checked above.
  EXPECT_NEAR(nz, 2 * std::sqrt(333833500.0), 1e-9);
}

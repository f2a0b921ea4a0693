// Basis functions of every kind: partition of unity, nodal values, reference derivatives
// against central differences, orientation factors, node tables and the kind errors.
#include "eval/Basis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/Raised.h"

namespace {

// The node tables are shared static data, built once for the suite and not per test. A test that
// frees them therefore has to build them again before it ends.
class BasisTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Basis::init_tables(); }
  // Orientation factors for indices 1 to 6, with entry 0 unused. Neighbouring signs differ, so a
  // function that reads the factor next to its own comes out with the wrong sign.
  double s[7] = {0, basis_C, -basis_C, basis_C, -basis_C, basis_C, -basis_C};
};

// Barycentric coordinates from the reference coordinates of a dimension.
void coords(double* l, const double* ref, int d) {
  // The last coordinate is what remains of 1, stored at d + 1, and the unused ones are 0. For d =
  // 2, ref (0.2, 0.3) gives l = (0.2, 0.3, 0.5, 0). Entry 0 is left unset.
  double last = 1;
  for (int m = 1; m <= 4; ++m) l[m] = 0;
  for (int m = 1; m <= d; ++m) {
    l[m] = ref[m];
    last -= ref[m];
  }
  l[d + 1] = last;
}

// The degree sits in bits 8 and 9 of the packed entry. Functions are numbered from 1 but entries
// from 0, hence i - 1.
int degree_of(const BasisDescriptor& bd, int i) { return (bd.entries[i - 1] >> 8) & 3; }

}  // namespace

TEST_F(BasisTest, VertexSumAndNodalValues) {
  std::mt19937 rng(7);
  // Three draws below 0.33 add to less than 1, so the remaining coordinate stays positive even in
  // three dimensions.
  std::uniform_real_distribution<double> u(0, 0.33);
  // Starts at 1 because kind 0 has no functions.
  for (int kind = 1; kind < basis_count; ++kind) {
    const BasisDescriptor& bd = basis_descriptor(kind);
    SCOPED_TRACE(bd.name);
    const int d = bd.Dim;
    DVector b;
    for (int trial = 0; trial < 5; ++trial) {
      double ref[4] = {0, u(rng), u(rng), u(rng)}, l[5];
      coords(l, ref, d);
      Basis::values(kind, l, s, b);
      ASSERT_EQ(b.length, bd.Ndof);
      // Only the vertex functions add to 1. The higher functions are corrections on top of them
      // and do not belong in the sum.
      double sum = 0;
      for (int v = 1; v <= d + 1; ++v) sum += b[v];
      EXPECT_NEAR(sum, 1, 1e-15);
    }
    for (int v = 1; v <= d + 1; ++v) {
      Basis::values(kind, Basis::vertex_points[v].c, s, b);
      // Exact equality: at a vertex its own function is 1 and all others, the higher ones
      // included, vanish. This is what makes vertex coefficients equal to vertex values.
      for (int i = 1; i <= bd.Ndof; ++i) EXPECT_EQ(b[i], i == v ? 1 : 0) << "function " << i << " vertex " << v;
    }
    for (int i = 1; i <= bd.Ndof; ++i) {
      ASSERT_NE(Basis::node(kind, i), nullptr);
      // A row holds five doubles and function numbers start at 1, so function i begins at offset 5
      // * i. The pointers must be the same, not just the contents.
      EXPECT_EQ(bd.points + 5 * i, Basis::node(kind, i)) << "the mesh reads the same rows";
      // Cubic functions are left out because their height at the node depends on the orientation
      // factor and is not 1.
      if (degree_of(bd, i) <= 2) {
        EXPECT_NEAR(Basis::function_value(Basis::node(kind, i), s, kind, i), 1, 1e-15);
      }
    }
  }
}

TEST_F(BasisTest, KnownValues) {
  DVector b;
  // At the triangle's centroid a vertex function is 1/3, and a side function 4 * la * lb is 4 *
  // 1/9 = 4/9.
  Basis::values(5, Basis::centroids[2].c, s, b);
  const double want[] = {1.0 / 3, 1.0 / 3, 1.0 / 3, 4.0 / 9, 4.0 / 9, 4.0 / 9};
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(b[i], want[i - 1], 1e-15);
  // tri9's first odd function at its own node is s1 * 2/27.
  EXPECT_NEAR(Basis::function_value(Basis::node(6, 7), s, 6, 7), basis_C * 2 / 27, 1e-14);
  // The second odd function reads s2, which is negative here, so the same 2/27 appears with the
  // opposite sign.
  EXPECT_NEAR(Basis::function_value(Basis::node(6, 8), s, 6, 8), -basis_C * 2 / 27, 1e-14);
  // Flipping s1 changes only the first odd function.
  const double l[5] = {0, 0.2, 0.3, 0.5, 0};
  DVector b1, b2;
  Basis::values(7, l, s, b1);
  double flipped[7];
  std::copy(s, s + 7, flipped);
  flipped[1] = -flipped[1];
  Basis::values(7, l, flipped, b2);
  // Exact comparison is right here, as only the sign of the seventh function may change and the
  // others never read s1.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(b2[i], i == 7 ? -b1[i] : b1[i]) << i;
  // Mirrored odd nodes.
  const double* r = Basis::node(6, 7, true);
  // A zero first coordinate puts the node on the side opposite vertex 1. Mirroring moves it along
  // that side and never off it.
  EXPECT_EQ(r[1], 0);
  EXPECT_NEAR(r[2], 2.0 / 3, 1e-16);
  EXPECT_NEAR(r[3], 1.0 / 3, 1e-16);
  r = Basis::node(10, 14, true);  // leg 4 (1, 4)
  EXPECT_NEAR(r[1], 1.0 / 3, 1e-16);
  EXPECT_NEAR(r[4], 2.0 / 3, 1e-16);
  EXPECT_EQ(Basis::node(5, 4, true)[2], 0.5);  // other kinds: identical copies
  // tri3 first derivatives are (1, 0, -1) and (0, 1, -1).
  DMatrix bp;
  Basis::first(4, l, s, bp);
  // The third function is 1 - p - q, which explains the -1 in both rows.
  const double dp[] = {1, 0, -1}, dq[] = {0, 1, -1};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(bp(1, i), dp[i - 1]);
    EXPECT_EQ(bp(2, i), dq[i - 1]);
  }
  // line4: second derivative of the interior cubic 6C (l1 - l2), third 12C... in p with l2 = 1 - p.
  DVector s2[basis_second_slots], s3[basis_third_slots];
  DVector* p2[basis_second_slots];
  DVector* p3[basis_third_slots];
  // The derivative calls write through a list of pointers, one vector per slot, so each pointer
  // has to be set first.
  for (int k = 0; k < basis_second_slots; ++k) p2[k] = &s2[k];
  for (int k = 0; k < basis_third_slots; ++k) p3[k] = &s3[k];
  const double lp[5] = {0, 0.3, 0.7, 0, 0};
  Basis::second(3, lp, s, p2);
  Basis::third(3, lp, s, p3);
  // At l1 = 0.3 this is 6C * (-0.4) = -2.4C. As l1 - l2 = 2p - 1, the slope in p is the constant
  // 12C checked next.
  EXPECT_NEAR(s2[0][4], 6 * basis_C * (0.3 - 0.7), 1e-12);
  EXPECT_NEAR(s3[0][4], 12 * basis_C, 1e-12);
}

TEST_F(BasisTest, DerivativesMatchCentralDifferences) {
  std::mt19937 rng(11);
  // Three draws of at most 0.3 leave at least 0.1 for the last coordinate, so a step of 1e-5
  // either way stays inside the cell.
  std::uniform_real_distribution<double> u(0.05, 0.3);
  const double h = 1e-5;
  for (int kind = 1; kind < basis_count; ++kind) {
    const BasisDescriptor& bd = basis_descriptor(kind);
    SCOPED_TRACE(bd.name);
    const int d = bd.Dim, n = bd.Ndof;
    double ref[4] = {0, u(rng), u(rng), u(rng)};
    // Analytic derivatives of each order at ref, and at ref +- h along each axis.
    auto eval_all = [&](const double* r, DVector& b, DMatrix& bp, DVector* s2, DVector* s3) {
      double l[5];
      coords(l, r, d);
      Basis::values(kind, l, s, b);
      Basis::first(kind, l, s, bp);
      DVector* p2[basis_second_slots];
      DVector* p3[basis_third_slots];
      for (int k = 0; k < basis_second_slots; ++k) p2[k] = &s2[k];
      for (int k = 0; k < basis_third_slots; ++k) p3[k] = &s3[k];
      Basis::second(kind, l, s, p2);
      Basis::third(kind, l, s, p3);
    };
    // bp_ and bm_ hold second derivatives at the plus and minus points, despite their names. tp
    // and tm are only filled because eval_all writes all orders.
    DVector b0, bp_[basis_second_slots], bm_[basis_second_slots], t0[basis_third_slots], tp[basis_third_slots],
        tm[basis_third_slots], s20[basis_second_slots];
    DMatrix d0, dp, dm;
    eval_all(ref, b0, d0, s20, t0);
    for (int m = 1; m <= d; ++m) {
      double rp[4], rm[4];
      std::copy(ref, ref + 4, rp);
      std::copy(ref, ref + 4, rm);
      rp[m] += h;
      rm[m] -= h;
      DVector bplus, bminus;
      eval_all(rp, bplus, dp, bp_, tp);
      eval_all(rm, bminus, dm, bm_, tm);
      for (int i = 1; i <= n; ++i) {
        // The tolerance is absolute for small derivatives and relative for large ones.
        EXPECT_NEAR(d0(m, i), (bplus[i] - bminus[i]) / (2 * h), 1e-7 * (1 + std::fabs(d0(m, i))));
        for (int q = 1; q <= d; ++q) {
          // m and q each run over all axes, so both (1, 2) and (2, 1) must lead to the slot of the
          // same mixed derivative.
          const int k = second_slot(m, q);
          EXPECT_NEAR(s20[k][i], (dp(q, i) - dm(q, i)) / (2 * h), 1e-6 * (1 + std::fabs(s20[k][i])));
          // r starts at q because the order of those two axes does not matter. m is not limited,
          // so third_slot also receives unsorted axes such as 3, 1, 2.
          for (int r = q; r <= d; ++r) {
            const int k3 = third_slot(m, q, r), k2 = second_slot(q, r);
            EXPECT_NEAR(t0[k3][i], (bp_[k2][i] - bm_[k2][i]) / (2 * h), 1e-5 * (1 + std::fabs(t0[k3][i])));
          }
        }
      }
    }
  }
}

TEST_F(BasisTest, Errors) {
  const double l[5] = {0, 0.5, 0.5, 0, 0};
  // 11 and -1 lie beyond the two ends of the kind range, and the message quotes the number
  // received.
  EXPECT_EQ(raised([&] { Basis::function_value(l, s, 11, 1); }), "Error: ILLEGAL BASIS ID=11\n");
  DVector b;
  EXPECT_EQ(raised([&] { Basis::values(-1, l, s, b); }), "Error: ILLEGAL BASIS ID=-1\n");
  Basis::values(0, l, s, b);
  EXPECT_EQ(b.length, 0) << "no_basis has no functions";
  std::vector<BasisDescriptor> copy;
  // Works on a copy, so spoiling an id below leaves the real table untouched.
  for (int k = 0; k < basis_count; ++k) copy.push_back(basis_descriptor(k));
  Basis::check_kinds(copy.data());
  // The untouched copy passes first. Entry 7 then claims to be kind 6, which breaks the rule that
  // a descriptor's id equals its position.
  copy[7].id = 6;
  EXPECT_EQ(raised([&] { Basis::check_kinds(copy.data()); }), "Error: Basis Table mismatch\n");
  // Freeing must reset both views of the tables, the node lookup and the descriptor's points, or a
  // reader would keep a dangling pointer.
  Basis::free_tables();
  EXPECT_EQ(Basis::node(5, 1), nullptr);
  EXPECT_EQ(basis_descriptor(5).points, nullptr);
  // Rebuilds the shared tables, since the suite set-up does not run again for later tests.
  Basis::init_tables();
  EXPECT_NE(Basis::node(5, 1), nullptr);
}

TEST_F(BasisTest, KeptTablesFollowEveryInputThatChangesThem) {
  // One point's tables taken through a sequence of inputs: each step must give exactly the
  // tables made afresh, whether it remakes them (a new kind, coordinate or factor the kind
  // reads) or keeps them.
  struct Step {
    int kind;
    double l1, l2;
    // The negation stays in f for all later steps and is not undone after its own step.
    int flip;  // orientation factor negated before the step (0: none)
    bool factors;
  };
  // Step 2 repeats step 1 and may keep the tables. Later steps change one thing at a time: a
  // factor, the absence of factors, a coordinate, the kind. Some of them flip a factor for a
  // quadratic kind, whose functions use none.
  const Step steps[] = {
      {6, 0.2, 0.3, 0, true}, {6, 0.2, 0.3, 0, true},  {6, 0.2, 0.3, 2, true},
      {6, 0.2, 0.3, 0, false}, {6, 0.2, 0.3, 0, true}, {6, 0.25, 0.3, 0, true},
      {5, 0.25, 0.3, 0, true}, {5, 0.25, 0.3, 3, true}, {4, 0.25, 0.3, 0, true},
      {10, 0.25, 0.3, 6, true}, {10, 0.25, 0.3, 0, true}, {9, 0.25, 0.3, 5, true},
  };
  double f[7];
  for (int k = 0; k < 7; ++k) f[k] = s[k];
  // Records the inputs that b and bp were made from, so the three must travel together through the
  // loop. Resetting it at each step would mean that nothing is ever kept.
  BasisInputs last;
  DVector b, expected_b;
  DMatrix bp, expected_bp;
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(++n);
    if (step.flip) f[step.flip] = -f[step.flip];
    // The third value is used by three-dimensional kinds only, since coords reads the first Dim
    // entries.
    const double ref[4] = {0, step.l1, step.l2, 0.1};
    double l[5];
    coords(l, ref, basis_descriptor(step.kind).Dim);
    const double* factors = step.factors ? f : nullptr;
    Basis::values_and_first(step.kind, l, factors, b, bp, last);
    Basis::values(step.kind, l, factors, expected_b);
    Basis::first(step.kind, l, factors, expected_bp);
    ASSERT_EQ(b.length, expected_b.length);
    // Exact equality, because kept tables must be the same numbers and not merely close ones.
    for (int i = 1; i <= b.length; ++i) EXPECT_EQ(b[i], expected_b[i]) << i;
    ASSERT_EQ(bp.I, expected_bp.I);
    ASSERT_EQ(bp.J, expected_bp.J);
    for (int m = 1; m <= bp.I; ++m)
      for (int i = 1; i <= bp.J; ++i) EXPECT_EQ(bp(m, i), expected_bp(m, i)) << m << "," << i;
  }
}

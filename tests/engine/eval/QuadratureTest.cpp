// Quadrature rules against exact monomial integrals, the rule table and the selector errors.
#include "eval/Quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/Raised.h"

namespace {

// Works in double so that the quotients below are real divisions; in integers 2 / 3! would be 0.
// Arguments of 0 and 1 both give 1.
double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

// Exact normalised integral of lambda1^e1 ... over the reference cell of the family.
double exact(int selector, const int* e) {
  // Each formula is divided by the size of the cell, so the constant 1 integrates to 1 in every
  // family: 1/1, 2/2! and 6/3!. For a triangle, lambda1^2 gives 2 * 2! / 4! = 1/6.
  switch (selector) {
    case 1: return 1.0 / (e[0] + 1);
    case 2: return 2 * factorial(e[0]) * factorial(e[1]) * factorial(e[2]) / factorial(e[0] + e[1] + e[2] + 2);
    default:
      return 6 * factorial(e[0]) * factorial(e[1]) * factorial(e[2]) * factorial(e[3]) /
             factorial(e[0] + e[1] + e[2] + e[3] + 3);
  }
}

double integrate(const Quadrature& q, const int* e) {
  double s = 0;
  for (int i = 1; i <= q.size(); ++i) {
    double f = 1;
    // All four coordinates are read whatever the family. An unused one has exponent 0, and pow
    // gives 1 for it even when the coordinate is 0.
    for (int k = 0; k < 4; ++k) f *= std::pow(q.points[i][k + 1], e[k]);
    s += q.weights[i] * f;
  }
  return s;
}

// Largest error over the monomials of one total degree (in the independent coordinates of
// the family; the last barycentric coordinate is 1 minus the others).
double worst_error(const Quadrature& q, int selector, int degree) {
  double worst = 0;
  auto check = [&](int a, int b, int c) {
    const int e[4] = {a, b, c, 0};
    worst = std::max(worst, std::fabs(integrate(q, e) - exact(selector, e)));
  };
  // Only the branch of the given selector runs. Degree 2 means one monomial for selector 1, the
  // three exponent pairs (0,2), (1,1), (2,0) for selector 2, and six triples for selector 3.
  if (selector == 1) check(degree, 0, 0);
  for (int a = 0; selector == 2 && a <= degree; ++a) check(a, degree - a, 0);
  for (int a = 0; selector == 3 && a <= degree; ++a)
    for (int b = 0; b <= degree - a; ++b) check(a, b, degree - a - b);
  return worst;
}

// The degree is the highest one integrated exactly, not merely a degree that works: the test also
// requires the next one to fail.
struct RuleCase {
  int selector, n, degree;
  double tolerance;  // the precision of the tabulated constants
};

// For selector 1 the degree is 2n - 1, as for Gauss rules: 2 points reach 3 and 9 points reach 17.
const RuleCase rule_cases[] = {
    {1, 2, 3, 1e-14},  {1, 3, 5, 1e-14},  {1, 4, 7, 1e-14},  {1, 5, 9, 1e-14},
    {1, 7, 13, 1e-14}, {1, 9, 17, 1e-14}, {2, 3, 2, 1e-14},  {2, 4, 3, 1e-14},
    {2, 7, 5, 1e-12},  {2, 13, 7, 1e-11}, {3, 5, 3, 1e-14},  {3, 15, 5, 1e-14},
};

}  // namespace

TEST(QuadratureTest, RulesIntegrateExactlyToTheirDegree) {
  for (const RuleCase& c : rule_cases) {
    SCOPED_TRACE("selector " + std::to_string(c.selector) + " n " + std::to_string(c.n));
    Quadrature q(c.selector, c.n);
    ASSERT_EQ(q.size(), c.n);
    ASSERT_EQ(q.points.count, c.n);
    double sum = 0;
    for (int i = 1; i <= q.size(); ++i) {
      sum += q.weights[i];
      double coords = 0;
      for (int k = 1; k <= c.selector + 1; ++k) coords += q.points[i][k];
      EXPECT_NEAR(coords, 1, 1e-15);
    }
    // Weights adding up to 1 match the normalised integrals in exact(); a rule scaled by the
    // cell's area would fail here.
    EXPECT_NEAR(sum, 1, 1e-12);
    for (int d = 0; d <= c.degree; ++d) EXPECT_LT(worst_error(q, c.selector, d), c.tolerance) << "degree " << d;
    // The factor 1000 keeps a true failure of the next degree apart from rounding: with a
    // tolerance of 1e-14 the error must exceed 1e-11.
    EXPECT_GT(worst_error(q, c.selector, c.degree + 1), 1000 * c.tolerance) << "the next degree is not exact";
  }
}

TEST(QuadratureTest, NegativeCentroidWeights) {
  for (const auto& [selector, n] : {std::pair{2, 4}, std::pair{2, 13}, std::pair{3, 5}}) {
    Quadrature q(selector, n);
    int negative = 0;
    // Counts the negative weights, since each comparison adds 0 or 1. In the 4-point rule the
    // negative one is -27/48, so the other three together make 75/48.
    for (int i = 1; i <= n; ++i) negative += q.weights[i] < 0;
    EXPECT_EQ(negative, 1);
  }
}

TEST(QuadratureTest, SelectAndPointRule) {
  Quadrature q(1, 2);
  q.points[1][1] = 7;  // a mark that a rebuild would overwrite
  q.select(1, 2);
  EXPECT_EQ(q.points[1][1], 7);
  // A negative selector leaves the current rule as it is, whatever count comes with it.
  q.select(-1, 5);
  EXPECT_EQ(q.selector, 1);
  EXPECT_EQ(q.size(), 2);
  // Selector 0 makes a one-point rule of weight 1 and ignores the count 5. A count of 0, as below,
  // gives a rule without points.
  q.build(0, 5);
  EXPECT_EQ(q.points.count, 1);
  EXPECT_EQ(q.size(), 1);
  EXPECT_EQ(q.points[1][1], 1);
  EXPECT_EQ(q.weights[1], 1);
  Quadrature empty(0, 0);
  EXPECT_EQ(empty.size(), 0);
}

TEST(QuadratureTest, IllegalCounts) {
  // Legality depends on the pair: 5 points are refused for selector 2 but accepted for 1 and 3,
  // and 4 points are refused only for selector 3 among these families.
  for (const auto& [selector, n] : {std::pair{1, 6}, std::pair{2, 5}, std::pair{3, 4}}) {
    Quadrature q;
    EXPECT_EQ(raised([&] { q.build(selector, n); }), "Error: Illegal Quadrature selector\n");
  }
}

TEST(QuadratureTest, TableAndPrint) {
  Quadrature::build_table();
  Quadrature::build_table();  // once only
  ASSERT_NE(QuadratureTable, nullptr);
  EXPECT_EQ(QuadratureTable[0][6].selector, 2);
  EXPECT_EQ(QuadratureTable[0][6].size(), 4);
  EXPECT_EQ(QuadratureTable[0][6].weights[1], -27.0 / 48);
  EXPECT_EQ(QuadratureTable[0][0].size(), 0);
  EXPECT_EQ(QuadratureTable[0][3].size(), 5);
  EXPECT_EQ(QuadratureTable[0][10].size(), 5);
  EXPECT_EQ(QuadratureTable[3][3].size(), 0);
  FILE* f = tmpfile();
  Quadrature(1, 2).print(f);
  Quadrature(0, 1).print(f);
  // A stream that was just written must be repositioned before it is read.
  rewind(f);
  char buffer[256] = {};
  const size_t n = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  // The coordinates are (1 - 1/sqrt(3))/2 = 0.211325 and its complement. The point rule prints its
  // weight alone, without a coordinate list.
  EXPECT_EQ(std::string(buffer, n), "QUADAC[1]=(0.211325,0.788675) W=0.5\nQUADAC[2]=(0.788675,0.211325) W=0.5\n W=1\n");
}

// Array values against hand results: element-wise arithmetic with scalars and arrays, the
// element functions, matrix ** array and array // matrix, IF, scalars as one-element arrays,
// every bad operand with its message, and the work pools after many failing evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "dense/DMatrix.h"
#include "eval/Matrices.h"
#include "geometry/DPoint.h"
#include "support/LogCapture.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "support/ValueBench.h"
#include "vector/DVector.h"

using namespace treeop;
using tb::num;

namespace {

// Doubles as the class handed to the tree builders, so a case with A as its last argument asks for
// an array-valued root.
constexpr int A = Tree::Array;

// DVector counts from 1, so the range starts at &v[1] and runs length entries. Copying into a
// std::vector lets a whole result be compared with one EXPECT_EQ.
std::vector<double> elements(const DVector& v) { return std::vector<double>(&v[1], &v[1] + v.length); }

}  // namespace

TEST(ArrayValuesTest, HandResults) {
  ValueBench b;
  using B = ValueBench;
  // The trees are made inside lambdas, so each exists only once the loop below calls it, and b
  // must outlive the table because it is captured by reference. Two rows pin down limits: LOG of 0
  // gives log(1e-300), about -690.8, and not an error, while EXP(-1000) simply underflows to 0.
  // MOD keeps the sign of its left operand, so -7 MOD 3 is -1.
  const ValueCase<std::vector<double>> cases[] = {
      {"[1,2,3] + 1", [&] { return B::bin(addop, b.array({1, 2, 3}), num(1), A); }, {2, 3, 4}},
      {"1 - [1,2,3]", [&] { return B::bin(subop, num(1), b.array({1, 2, 3}), A); }, {0, -1, -2}},
      {"0 / [1,2]", [&] { return B::bin(divop, num(0), b.array({1, 2}), A); }, {0, 0}},
      {"[2,4] * [3,0.5]", [&] { return B::bin(mulop, b.array({2, 4}), b.array({3, 0.5}), A); }, {6, 2}},
      {"SQRT([4,9])", [&] { return B::un(treeop::sqrt, b.array({4, 9}), A); }, {2, 3}},
      {"[1,2]^2", [&] { return B::bin(powerop, b.array({1, 2}), num(2), A); }, {1, 4}},
      {"(-1)^[2,3]", [&] { return B::bin(powerop, num(-1), b.array({2, 3}), A); }, {1, -1}},
      {"[-2,3]^[3,2]", [&] { return B::bin(powerop, b.array({-2, 3}), b.array({3, 2}), A); }, {-8, 9}},
      {"MIN([1,5],[3,2])", [&] { return B::bin(minop, b.array({1, 5}), b.array({3, 2}), A); }, {1, 2}},
      {"MAX([1,5],[3,2])", [&] { return B::bin(maxop, b.array({1, 5}), b.array({3, 2}), A); }, {3, 5}},
      {"[7,-7] MOD 3", [&] { return B::bin(modop, b.array({7, -7}), num(3), A); }, {1, -1}},
      {"-[1,-2]", [&] { return B::un(negateop, b.array({1, -2}), A); }, {-1, 2}},
      {"ABS([-3,3])", [&] { return B::un(treeop::abs, b.array({-3, 3}), A); }, {3, 3}},
      {"EXP([0,-1000])", [&] { return B::un(expop, b.array({0, -1000}), A); }, {1, 0}},
      {"LOG([1,0])", [&] { return B::un(logop, b.array({1, 0}), A); }, {0, std::log(1e-300)}},
      {"COTH([1e-40])", [&] { return B::un(cothhop, b.array({1e-40}), A); }, {0}},
      {"CSCH([1e-40])", [&] { return B::un(cschop, b.array({1e-40}), A); }, {0}},
      {"SECH([0])", [&] { return B::un(sechop, b.array({0}), A); }, {1}},
      {"SIGN([-2,0])", [&] { return B::un(signop, b.array({-2, 0}), A); }, {-1, 1}},
      {"[[1,2],[3,4]] ** [1,1]",
       [&] { return B::bin(mulmulop, b.matrix({{1, 2}, {3, 4}}), b.array({1, 1}), A); }, {3, 7}},
      // M x = [1,1] with M = [[2,1],[1,3]]: x = [2/5, 1/5].
      {"[1,1] // [[2,1],[1,3]]",
       [&] { return B::bin(divdivop, b.array({1, 1}), b.matrix({{2, 1}, {1, 3}}), A); }, {0.4, 0.2}},
      {"IF 1 THEN [1,2] ELSE [3]", [&] { return B::of(tb::tri(ifthen, b.array({1, 2}), b.array({3}), num(1)), A); },
       {1, 2}},
      {"IF 0 THEN [1,2] ELSE [3]", [&] { return B::of(tb::tri(ifthen, b.array({1, 2}), b.array({3}), num(0)), A); },
       {3}},
      {"a scalar", [&] { return tb::add(num(1), num(1.5)); }, {2.5}},
  };
  for (const auto& c : cases) {
    tb::Owned t(c.tree());
    DVector out;
    // The same call serves array trees and the plain scalar of the last row, which comes back as
    // one element, 1 + 1.5 = 2.5.
    const int cls = arrays::eval_array(out, t.t, b.ev);
    // The returned class tells the two apart: Tree::Array for a root of that class, 0 for the
    // scalar root, although both fill out.
    EXPECT_EQ(cls, t->valclass == Tree::Array ? Tree::Array : 0) << c.what;
    // This has to stop the test on a mismatch, because the next loop runs to out.length and would
    // read past the end of want.
    ASSERT_EQ(out.length, static_cast<int>(c.want.size())) << c.what;
    // The tolerance is absolute. Doubles near -690.8 are about 1e-13 apart, so the LOG row passes
    // only if the very same double comes back.
    for (int i = 1; i <= out.length; ++i) EXPECT_NEAR(out[i], c.want[i - 1], 1e-15) << c.what << " [" << i << "]";
  }
  DVector out;
  // A null tree is accepted and reported as class 0. The contents of out are deliberately not
  // checked.
  EXPECT_EQ(arrays::eval_array(out, nullptr, b.ev), 0);
}

// The IF evaluates the branch it chooses only: the other would raise.
TEST(ArrayValuesTest, AnIfEvaluatesOneBranch) {
  ValueBench b;
  using B = ValueBench;
  // The operands of tri are the THEN branch, the ELSE branch and then the condition. The condition
  // is 2 to show that a nonzero value other than 1 counts as true, and the ELSE branch holds
  // SQRT([-1]), which raises as soon as it is evaluated.
  tb::Owned t(B::of(tb::tri(ifthen, b.array({5}), B::un(treeop::sqrt, b.array({-1}), A), num(2)), A));
  DVector out;
  arrays::eval_array(out, t.t, b.ev);
  EXPECT_EQ(elements(out), std::vector<double>{5});
}

TEST(ArrayValuesTest, BadOperandsAreLocatedErrors) {
  ValueBench b;
  using B = ValueBench;
  // Operand order decides legality: ** takes the matrix on the left and the array on the right,
  // while // takes the array on the left. So [1,1] ** M is illegal but [1,1] // M is not. EXP(700)
  // is refused by the stated limit of 690 although e^700, about 1e304, still fits in a double. The
  // singular matrix [[1,2],[2,4]] has determinant 1*4 - 2*2 = 0.
  const BadValueCase cases[] = {
      {"[1,2] + [1,2,3]", [&] { return B::bin(addop, b.array({1, 2}), b.array({1, 2, 3}), A); },
       "Array Length Mismatch"},
      {"[2,4] / 0", [&] { return B::bin(divop, b.array({2, 4}), num(0), A); }, "Divide by zero"},
      {"[2,4] / [1,0]", [&] { return B::bin(divop, b.array({2, 4}), b.array({1, 0}), A); }, "Divide by zero"},
      {"[-1,2]^0.5", [&] { return B::bin(powerop, b.array({-1, 2}), num(0.5), A); },
       "Fractional Power of Negative Number"},
      {"(-1)^[0.5]", [&] { return B::bin(powerop, num(-1), b.array({0.5}), A); },
       "Fractional Power of Negative Number"},
      {"SQRT([4,-1])", [&] { return B::un(treeop::sqrt, b.array({4, -1}), A); },
       "Square Root of Negative Number (-1)"},
      {"ASIN([2])", [&] { return B::un(asinop, b.array({2}), A); }, "ASIN Argument Out of Range"},
      {"ACOS([-2])", [&] { return B::un(acosop, b.array({-2}), A); }, "ACOS Argument Out of Range"},
      {"EXP([700])", [&] { return B::un(expop, b.array({700}), A); },
       "Argument of EXP is too large (700)\nMaximum allowed is 690"},
      {"LOG([-1])", [&] { return B::un(logop, b.array({-1}), A); }, "Log of Negative Number (-1)"},
      {"LOG10([-2])", [&] { return B::un(log10op, b.array({-2}), A); }, "Log10 of Negative Number (-2)"},
      {"1/[0]", [&] { return B::un(recipop, b.array({0}), A); }, "Reciprocal of Zero"},
      {"GAMMA([0])", [&] { return B::un(treeop::gamma, b.array({0}), A); }, "GAMMA Argument Out of Range"},
      {"ROUND([1])", [&] { return B::un(treeop::round, b.array({1}), A); }, "Illegal ARRAY Operator"},
      {"[1] < [2]", [&] { return B::bin(ltnop, b.array({1}), b.array({2}), A); }, "Illegal ARRAY Operator"},
      {"[1,1] ** M", [&] { return B::bin(mulmulop, b.array({1, 1}), b.matrix({{1, 0}, {0, 1}}), A); },
       "Illegal ARRAY Operator"},
      {"M + [1,1]", [&] { return B::bin(addop, b.matrix({{1, 0}, {0, 1}}), b.array({1, 1}), A); },
       "Illegal ARRAY Operator"},
      {"M ** 2", [&] { return B::bin(mulmulop, b.matrix({{1, 0}, {0, 1}}), num(2), A); }, "unimplemented"},
      {"M ** [1,1,1]", [&] { return B::bin(mulmulop, b.matrix({{1, 0}, {0, 1}}), b.array({1, 1, 1}), A); },
       "Array Length Mismatch"},
      {"[1,1] // 2x3", [&] { return B::bin(divdivop, b.array({1, 1}), b.matrix({{1, 0, 0}, {0, 1, 0}}), A); },
       "Matrix must be square"},
      {"[1,1,1] // 2x2", [&] { return B::bin(divdivop, b.array({1, 1, 1}), b.matrix({{1, 0}, {0, 1}}), A); },
       "Array Length Mismatch"},
      {"[1,1] // singular", [&] { return B::bin(divdivop, b.array({1, 1}), b.matrix({{1, 2}, {2, 4}}), A); },
       "Matrix inverse failed"},
      {"a vector node", [&] { return B::of(Tree::make(1.0, 2.0, 3.0), Tree::Vector); },
       "Array Evaluator has encountered\nan ILLEGAL OPERATOR (Vector)"},
  };
  // Each case gets a fresh result vector, so nothing left by one failed evaluation can influence
  // the next.
  expect_raised_messages(cases, [&](Tree* t) {
    DVector out;
    arrays::eval_array(out, t, b.ev);
  });
}

// Pooled vectors, pivots and matrices go back on every path: after 10,000 evaluations, half
// of them failing, every pool holds as many entries, and as many in use, as after the first.
TEST(ArrayValuesTest, WorkPoolsReturnToTheirSizeAfterFailures) {
  ValueBench b;
  using B = ValueBench;
  // Solves M x = [3,3], giving x = [1.2, 0.6], so a successful run needs a sum, a matrix and a
  // linear solve.
  tb::Owned good(B::bin(divdivop, B::bin(addop, b.array({1, 1}), b.array({2, 2}), A), b.matrix({{2, 1}, {1, 3}}), A));
  // The left operand is a valid product, identity ** [1,1] = [1,1]. Only the division by the
  // singular matrix raises, so the failure comes with work in progress and not at a leaf.
  tb::Owned bad(B::bin(divdivop, B::bin(mulmulop, b.matrix({{1, 0}, {0, 1}}), b.array({1, 1}), A),
                       b.matrix({{1, 2}, {2, 4}}), A));
  DVector out;
  // Both trees run once before the pools are counted, so the reference is the size the pools reach
  // in use and not their empty state.
  arrays::eval_array(out, good.t, b.ev);
  // An empty message would mean that nothing was raised, and the rest of the test would then
  // measure only successful runs.
  EXPECT_FALSE(raised([&] { arrays::eval_array(out, bad.t, b.ev); }).empty());
  const std::vector<size_t> first = b.pools();
  // The counts are unsigned, so none can cancel another and the sum is 0 only when all four are 0.
  EXPECT_EQ(first[0] + first[1] + first[2] + first[3], 0u);
  int failures = 0;
  // Stays alive to the end of the test, so it spans the whole loop of failing evaluations.
  LogCapture quiet(true);
  for (int i = 0; i < 5000; ++i) {
    arrays::eval_array(out, good.t, b.ev);
    // Only RTException is expected. Any other exception type leaves the loop and fails the test.
    try {
      arrays::eval_array(out, bad.t, b.ev);
    } catch (const RTException&) {
      ++failures;
    }
  }
  // Proves that the bad tree failed on every pass, without which equal pool counts would say
  // little about the error path.
  EXPECT_EQ(failures, 5000);
  // The whole vector is compared, so even a single entry lost per failure would show up as a
  // difference of 5,000.
  EXPECT_EQ(b.pools(), first);
}

// The point forms place the point (no location) and clear the region before evaluating.
TEST(ArrayValuesTest, ThePointFormsEvaluateAtTheGivenPoint) {
  ValueBench b;
  // The parameter's elements are expressions of the coordinates, x and 2y, so its value depends on
  // the point and cannot come from constants.
  const int p = define_parameter(b.formulas, b.symbols, "xy", nullptr, ArrayNameId);
  b.formulas.params.entry(p)->elements.push(tb::coord(1));
  b.formulas.params.entry(p)->elements.push(tb::mul(num(2), tb::coord(2)));
  tb::Owned a(ValueBench::of(Tree::make(arrayref, p, tb::name("xy")), A));
  // A nonzero compartment is planted here so that the later check for 0 proves the call cleared
  // it.
  b.ev.compartment = 3;
  DVector out;
  // At (3, 4, 0) the elements are 3 and 2 * 4 = 8.
  EXPECT_EQ(arrays::eval_array(out, a.t, b.ev, DPoint3{3, 4, 0}), Tree::Array);
  EXPECT_EQ(elements(out), (std::vector<double>{3, 8}));
  EXPECT_EQ(b.ev.compartment, 0);
  // The matrix form of the same check: the scalar x = 5 is added to each entry of [[1,2]], giving
  // 6 and 7.
  tb::Owned m(ValueBench::bin(addop, tb::coord(1), b.matrix({{1, 2}}), Tree::Matrix));
  DMatrix mo;
  EXPECT_EQ(Matrices::eval_matrix(mo, m.t, b.ev, DPoint3{5, 0, 0}), Tree::Matrix);
  EXPECT_EQ(mo(1, 1), 6);
  EXPECT_EQ(mo(1, 2), 7);
}

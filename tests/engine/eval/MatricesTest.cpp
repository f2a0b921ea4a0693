// Matrix values against hand results: products, TRANSPOSE, INVERSE, solves by //, element-wise
// arithmetic with scalars and matrices, IF, scalars as 1 x 1 matrices, and every bad operand
// with its message.
#include "eval/Matrices.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dense/DMatrix.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "support/ValueBench.h"

using namespace treeop;
using tb::num;

namespace {

// The builders take this value class as their last argument. A case that leaves it out, such as
// the plain number 7, builds a root that is not marked as a matrix.
constexpr int M = Tree::Matrix;
using Rows = std::vector<std::vector<double>>;

// Copies the matrix, indexed from 1, into nested vectors indexed from 0, so that its shape can be
// compared as well as its entries. A matrix without rows gives an empty result.
Rows rows_of(const DMatrix& m) {
  Rows r(static_cast<size_t>(m.I));
  for (int i = 1; i <= m.I; ++i)
    for (int j = 1; j <= m.J; ++j) r[static_cast<size_t>(i - 1)].push_back(m(i, j));
  return r;
}

}  // namespace

TEST(MatricesTest, HandResults) {
  ValueBench b;
  using B = ValueBench;
  // Each case holds a function that builds its tree, so no tree exists until the loop calls it.
  // Some results by hand: the first entry of the 2x3 ** 3x2 product is 1*1 + 2*0 + 3*1 = 4. The
  // inverse has determinant 4*6 - 7*2 = 10, hence 6/10 and -7/10 in its first row. COTH of 1e-40
  // is expected to be 0, not the huge 1e40. IF with a zero condition takes the second branch
  // together with its 1 x 2 shape.
  const ValueCase<Rows> cases[] = {
      {"2x3 ** 3x2",
       [&] { return B::bin(mulmulop, b.matrix({{1, 2, 3}, {4, 5, 6}}), b.matrix({{1, 0}, {0, 1}, {1, 1}}), M); },
       {{4, 5}, {10, 11}}},
      {"TRANSPOSE 2x3", [&] { return B::un(transposop, b.matrix({{1, 2, 3}, {4, 5, 6}}), M); }, {{1, 4}, {2, 5}, {3, 6}}},
      {"INVERSE", [&] { return B::un(invertop, b.matrix({{4, 7}, {2, 6}}), M); }, {{0.6, -0.7}, {-0.2, 0.4}}},
      {"D // D", [&] { return B::bin(divdivop, b.matrix({{2, 0}, {0, 4}}), b.matrix({{2, 0}, {0, 4}}), M); },
       {{1, 0}, {0, 1}}},
      // A // B = B^-1 A: B = [[2,0],[0,4]], A = [[2,4],[4,8]].
      {"A // B", [&] { return B::bin(divdivop, b.matrix({{2, 4}, {4, 8}}), b.matrix({{2, 0}, {0, 4}}), M); },
       {{1, 2}, {1, 2}}},
      {"B^-1 of a 2x3 A", [&] { return B::bin(divdivop, b.matrix({{2, 4, 6}, {4, 8, 12}}), b.matrix({{2, 0}, {0, 4}}), M); },
       {{1, 2, 3}, {1, 2, 3}}},
      {"1 - M", [&] { return B::bin(subop, num(1), b.matrix({{1, 2}, {3, 4}}), M); }, {{0, -1}, {-2, -3}}},
      {"M / 2", [&] { return B::bin(divop, b.matrix({{1, 2}, {3, 4}}), num(2), M); }, {{0.5, 1}, {1.5, 2}}},
      {"M + M", [&] { return B::bin(addop, b.matrix({{1, 2}}), b.matrix({{3, 4}}), M); }, {{4, 6}}},
      {"M * M", [&] { return B::bin(mulop, b.matrix({{1, 2}}), b.matrix({{3, 4}}), M); }, {{3, 8}}},
      {"M ^ 2", [&] { return B::bin(powerop, b.matrix({{-1, 2}}), num(2), M); }, {{1, 4}}},
      {"MAX(M, 2)", [&] { return B::bin(maxop, b.matrix({{1, 3}}), num(2), M); }, {{2, 3}}},
      {"-M", [&] { return B::un(negateop, b.matrix({{1, -2}}), M); }, {{-1, 2}}},
      {"SQRT(M)", [&] { return B::un(treeop::sqrt, b.matrix({{4, 9}}), M); }, {{2, 3}}},
      {"COTH(M)", [&] { return B::un(cothhop, b.matrix({{1e-40}}), M); }, {{0}}},
      {"IF 0", [&] { return B::of(tb::tri(ifthen, b.matrix({{1}}), b.matrix({{2, 3}}), num(0)), M); }, {{2, 3}}},
      {"a scalar", [&] { return num(7); }, {{7}}},
  };
  for (const auto& c : cases) {
    // Owns the tree for one pass of the loop; the matrices in it come from the bench, which
    // outlives every case.
    tb::Owned t(c.tree());
    DMatrix out;
    // The returned class tells a matrix result from a scalar one: a root that is not of matrix
    // class must return 0, yet still fill the output as a 1 x 1 matrix.
    const int cls = Matrices::eval_matrix(out, t.t, b.ev);
    EXPECT_EQ(cls, t->valclass == Tree::Matrix ? Tree::Matrix : 0) << c.what;
    const Rows got = rows_of(out);
    // The row count, and below it each row's length, has to stop the test on a mismatch, because
    // the loops index the wanted rows by the sizes of the computed ones.
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), c.want[i].size()) << c.what;
      // The tolerance is absolute. Near 11 neighbouring doubles lie about 1.8e-15 apart, so the
      // large integer results must be exact, while an entry such as 0.6 may be off by a few last
      // digits.
      for (size_t j = 0; j < got[i].size(); ++j) EXPECT_NEAR(got[i][j], c.want[i][j], 1e-15) << c.what;
    }
  }
}

TEST(MatricesTest, BadOperandsAreLocatedErrors) {
  ValueBench b;
  using B = ValueBench;
  // The operands are chosen so that one condition fails at a time. [[1,2],[2,4]] is singular since
  // 1*4 - 2*2 = 0. In M / [[1,0]] and 1 / M only the second entry is zero, so a single bad element
  // must fail the whole operation. M ** 2 is refused even though M is 1 x 1: a scalar does not
  // stand in for a matrix there.
  const BadValueCase cases[] = {
      {"2x3 ** 2x3", [&] { return B::bin(mulmulop, b.matrix({{1, 2, 3}, {4, 5, 6}}), b.matrix({{1, 2, 3}, {4, 5, 6}}), M); },
       "Matrix Dimension Mismatch"},
      {"2x2 + 2x3", [&] { return B::bin(addop, b.matrix({{1, 2}, {3, 4}}), b.matrix({{1, 2, 3}, {4, 5, 6}}), M); },
       "Matrix Dimension Mismatch"},
      {"2x2 // 3x3", [&] { return B::bin(divdivop, b.matrix({{1, 2}, {3, 4}}), b.matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), M); },
       "Matrix Dimension Mismatch"},
      {"INVERSE singular", [&] { return B::un(invertop, b.matrix({{1, 2}, {2, 4}}), M); }, "Matrix inverse failed."},
      {"INVERSE 2x3", [&] { return B::un(invertop, b.matrix({{1, 2, 3}, {4, 5, 6}}), M); }, "Matrix must be square"},
      {"M // singular", [&] { return B::bin(divdivop, b.matrix({{1, 0}, {0, 1}}), b.matrix({{1, 2}, {2, 4}}), M); },
       "Matrix inverse failed"},
      {"M / [[1,0]]", [&] { return B::bin(divop, b.matrix({{1, 2}}), b.matrix({{1, 0}}), M); }, "Divide by zero"},
      {"M / 0", [&] { return B::bin(divop, b.matrix({{1, 2}}), num(0), M); }, "Divide by zero"},
      {"1 / M", [&] { return B::bin(divop, num(1), b.matrix({{1, 0}}), M); }, "Divide by zero"},
      {"M ^ 0.5", [&] { return B::bin(powerop, b.matrix({{-1, 2}}), num(0.5), M); }, "Fractional Power of Negative Number"},
      {"M ^ M", [&] { return B::bin(powerop, b.matrix({{-1}}), b.matrix({{0.5}}), M); }, "Fractional Power of Negative Number"},
      {"ASIN(M)", [&] { return B::un(asinop, b.matrix({{2}}), M); }, "ASIN Argument Out of Range"},
      {"ROUND(M)", [&] { return B::un(treeop::round, b.matrix({{1}}), M); }, "Illegal MATRIX Operator"},
      {"M < M", [&] { return B::bin(ltnop, b.matrix({{1}}), b.matrix({{1}}), M); }, "Illegal MATRIX Operator"},
      {"M ** 2", [&] { return B::bin(mulmulop, b.matrix({{1}}), num(2), M); }, "Illegal MATRIX Operator"},
      {"2 MOD M", [&] { return B::bin(modop, num(2), b.matrix({{1}}), M); }, "Illegal MATRIX Operator"},
      {"[1] + M", [&] { return B::bin(addop, b.array({1}), b.matrix({{1}}), M); }, "What?"},
      {"an array node", [&] { return b.array({1, 2}); }, "Matrix Evaluator has encountered\nan ILLEGAL OPERATOR (Array Reference)"},
  };
  expect_raised_messages(cases, [&](Tree* t) {
    DMatrix out;
    Matrices::eval_matrix(out, t, b.ev);
  });
  // Read after all the failing cases have run on the same bench: an evaluation cut short by an
  // error must leave nothing counted in this entry.
  const std::vector<size_t> pools = b.pools();
  EXPECT_EQ(pools[1], 0u);
}

// Preconditioners without factorisation: the "DInv" and "AtA" diagonals and their symmetric
// forms, failure on a zero row, the actions, the bundle, the print and the factory.
#include "sparse/Preconditioner.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseMatrix.h"

namespace {

// The values go in row by row, a b over c d; rows and columns count from 1.
void two_by_two(SparseMatrix& A, double a, double b, double c, double d) {
  A.construct1(2, 2);
  A.set_element(1, 1, 0, a);
  A.set_element(1, 2, 0, b);
  A.set_element(2, 1, 0, c);
  A.set_element(2, 2, 0, d);
}

// The setup holds a pointer to A, not a copy, so A has to outlive it.
PreconditionerSetup setup_for(SparseMatrix& A, bool symmetric) {
  PreconditionerSetup s;
  s.matrix = &A;
  s.symmetric = symmetric;
  return s;
}

TEST(Preconditioner, InverseDiagonal) {
  SparseMatrix A;
  two_by_two(A, 2, 1, 1, 3);
  DiagonalPreconditioner p(krylov_codes::dinv);
  ASSERT_TRUE(p.build(setup_for(A, false)));
  EXPECT_EQ(p.diagonal()[1], 0.5);
  EXPECT_EQ(p.diagonal()[2], 1.0 / 3);
  // Building again on the same object replaces the diagonal. The symmetric form holds square
  // roots, so that applying it on both sides of the matrix scales by the full inverse: sqrt(0.5)
  // twice gives 1/2.
  ASSERT_TRUE(p.build(setup_for(A, true)));
  EXPECT_EQ(p.diagonal()[1], std::sqrt(0.5));
  EXPECT_EQ(p.diagonal()[2], std::sqrt(1.0 / 3));
  EXPECT_TRUE(p.symmetric());
}

TEST(Preconditioner, SmallMissingAndEmptyDiagonals) {
  SparseMatrix A(4, 4);
  A.set_element(1, 1, 0, 1e-12);  // tiny against the row: 1 / RMS
  A.set_element(1, 2, 0, 3.0);
  A.set_element(1, 3, 0, 4.0);
  A.set_element(2, 1, 0, -2.0);  // no diagonal: 1 / RMS
  A.set_element(3, 3, 0, -4.0);
  // row 4 empty: 1
  DVector d;
  ASSERT_TRUE(A.inverse_diagonal(d, false));
  // The mean square runs over the three stored entries, the tiny diagonal included: sqrt(25 / 3)
  // is about 2.887, so d[1] is about 0.346 instead of 1e12.
  EXPECT_DOUBLE_EQ(d[1], 1 / std::sqrt((1e-24 + 9 + 16) / 3));
  // The RMS of the single entry -2 is 2: the sign is lost here, while a usable diagonal such as -4
  // in row 3 keeps it.
  EXPECT_EQ(d[2], 0.5);
  EXPECT_EQ(d[3], -0.25);
  EXPECT_EQ(d[4], 1.0);
  ASSERT_TRUE(A.inverse_diagonal(d, true));
  // The root is taken of the magnitude, sqrt(|-0.25|), since a negative diagonal has no real root.
  EXPECT_EQ(d[3], 0.5);
  // A row whose values are all 0.0 fails; later rows keep 0.
  A.set_element(2, 1, 0, 0.0);
  EXPECT_FALSE(A.inverse_diagonal(d, false));
  // d[3] was 0.5 after the previous call, so the 0 shows that a failed call does not leave old
  // entries behind.
  EXPECT_EQ(d[3], 0.0);
}

TEST(Preconditioner, InverseColumnNorms) {
  SparseMatrix A;
  two_by_two(A, 3, 0, 4, 1);
  DiagonalPreconditioner p(krylov_codes::ata);
  ASSERT_TRUE(p.build(setup_for(A, false)));
  // Column 1 is (3, 4) with norm 5, hence 0.2; the norm of row 1 would give 1/3.
  EXPECT_DOUBLE_EQ(p.diagonal()[1], 0.2);
  EXPECT_DOUBLE_EQ(p.diagonal()[2], 1.0);
  ASSERT_TRUE(p.build(setup_for(A, true)));
  EXPECT_DOUBLE_EQ(p.diagonal()[1], std::sqrt(0.2));
  SparseMatrix Z(2, 2);
  ASSERT_TRUE(p.build(setup_for(Z, false)));  // an empty column gives 1
  EXPECT_EQ(p.diagonal()[1], 1.0);
}

TEST(Preconditioner, ActionsAndBundle) {
  SparseMatrix A, M;
  two_by_two(A, 2, 1, 1, 3);
  DiagonalPreconditioner p(krylov_codes::dinv);
  ASSERT_TRUE(p.build(setup_for(A, false)));
  DVector in(2), out;
  in[1] = 4;
  in[2] = 9;
  p.apply(out, in, nullptr);
  EXPECT_EQ(out[1], 2.0);
  EXPECT_EQ(out[2], 3.0);
  // After a non-symmetric build either one-sided action applies the whole inverse: 9 / 3 = 3.
  for (auto act : {&DiagonalPreconditioner::apply_left, &DiagonalPreconditioner::apply_right}) {
    DVector o;
    (p.*act)(o, in);
    EXPECT_EQ(o[2], 3.0);
  }
  DVector t;
  p.apply_transposed(t, in, nullptr);
  EXPECT_EQ(t[1], 2.0);
  M.pattern_like(A);
  ASSERT_TRUE(p.bundle(M, A));
  // The bundle is A times the inverse diagonal, which scales columns: (1, 2) becomes 1 * 1/3,
  // where scaling rows would give 0.5.
  EXPECT_EQ(M.get_element(1, 1), 1.0);
  EXPECT_EQ(M.get_element(1, 2), 1.0 / 3);
  EXPECT_EQ(M.get_element(2, 1), 0.5);
  EXPECT_EQ(M.get_element(2, 2), 1.0);
  NoPreconditioner none;
  ASSERT_TRUE(none.build(setup_for(A, false)));
  none.apply(out, in, nullptr);
  EXPECT_EQ(out[2], 9.0);
  ASSERT_TRUE(none.bundle(M, A));
  // Without a preconditioner the bundle is A itself; the 0.5 left by the previous bundle is
  // overwritten.
  EXPECT_EQ(M.get_element(2, 1), 1.0);
}

TEST(Preconditioner, Prints) {
  SparseMatrix A;
  two_by_two(A, 2, 1, 1, 4);
  DiagonalPreconditioner dinv(krylov_codes::dinv), ata(krylov_codes::ata);
  dinv.build(setup_for(A, false));
  ata.build(setup_for(A, false));
  DVector d(2);
  d[1] = 0.5;
  d[2] = 0.25;
  // Printing an equal vector gives the expected text, so the test does not depend on the number
  // layout.
  EXPECT_EQ(captured([&](FILE* f) { dinv.print(f); }),
            captured([&](FILE* f) { d.print(f, "DIPrecon", 10, 10); }));
  EXPECT_NE(captured([&](FILE* f) { ata.print(f); }).find("AtAPrecon"), std::string::npos);
  NoPreconditioner none;
  EXPECT_EQ(captured([&](FILE* f) { none.print(f); }), "");
}

TEST(Preconditioner, Factory) {
  for (int code = 0; code <= 6; ++code) {
    auto p = Preconditioner::create(code);
    ASSERT_NE(p, nullptr) << code;
    EXPECT_EQ(p->code(), code);
    // The equality checks both directions: codes 0 to 2 are diagonal, 3 to 6 are not.
    EXPECT_EQ(p->diagonal_form(), code <= 2) << code;
    if (code <= 2) {
      EXPECT_TRUE(p->split_form());
    }
  }
  LogCapture log(true);
  // The nearest codes outside the valid range 0 to 6, one on each side.
  for (int code : {-1, 7}) {
    try {
      Preconditioner::create(code);
      ADD_FAILURE() << code;
    } catch (const RTException& e) {
      EXPECT_STREQ(e.message(), "Illegal Preconditioner");
    }
  }
}

}  // namespace

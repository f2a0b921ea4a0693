// Scripts whose expressions once stopped a valid run or gave a silent wrong value, run through
// the built console program: anisotropic diffusion through a tensor, fractional powers of
// negative constants, squares of square roots. Each script either ends with its exact
// positioned message or tabulates an answer that is known exactly.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"
#include "support/TableFile.h"

namespace {

struct Row {
  const char* what;
  std::string text;
  // A failing script: its message after the script's name, as the terminal shows it; else
  // the exact answer at (x, y), which the 3 x 3 table must hold.
  std::string message;
  std::function<double(double, double)> exact;
};

class ExpressionFaultsTest : public ConsoleProgram {
protected:
  void run_row(const Row& row);
};

// A script on the unit square with the row's definitions, equation and boundary path, and a
// 3 x 3 table of u on quadratic cells.
std::string script(const std::string& definitions, const std::string& equation, const std::string& path) {
  return "TITLE 'expressions'\nVARIABLES u\nDEFINITIONS\n" + definitions + "\nSELECT ORDER = 2\nEQUATIONS\n" +
         equation + "\nBOUNDARIES\nREGION 1\n" + path + "\nPLOTS\nTABLE(u) POINTS=3\nEND\n";
}

// u = x^2 + xy + y^2 on the whole boundary.
const std::string held = " START(0,0) VALUE(u) = x^2 + x*y + y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE";
// u = 0 at x = 0 and x = 1, no flux through y = 0 and y = 1.
const std::string sides = " START(0,0) NATURAL(u) = 0 LINE TO (1,0) VALUE(u) = 0 LINE TO (1,1)"
                          " NATURAL(u) = 0 LINE TO (0,1) VALUE(u) = 0 LINE TO CLOSE";

double quadratic(double x, double y) { return x * x + x * y + y * y; }

}  // namespace

// div(K grad u) with a constant tensor K: the sum of K(i,j) times the second derivatives, so
// u = x^2 + xy + y^2 with K = ((2,1),(1,3)) needs 2*2 + (1+1)*1 + 3*2 = 12, and
// -div(diag(2,1) grad u) = 4 with u = 0 at x = 0, 1 is solved by u = x(1-x).
TEST_F(ExpressionFaultsTest, ATensorTimesAGradientIsAVectorWhoseDivergenceSolves) {
  const Row rows[] = {
      {"DOT(K, grad(u)) of two points", script("K = TENSOR((2,1),(1,3))", "u: div(DOT(K, grad(u))) = 12", held), "",
       quadratic},
      {"DOT(K, grad(u)) of two vectors",
       script("K = TENSOR(VECTOR(2,1), VECTOR(1,3))", "u: div(DOT(K, grad(u))) = 12", held), "", quadratic},
      {"DOT(grad(u), K)", script("K = TENSOR((2,1),(1,3))", "u: div(DOT(grad(u), K)) = 12", held), "", quadratic},
      {"a tensor of definitions", script("kx = 2  ky = 1  K = TENSOR((kx,0),(0,ky))",
                                         "u: div(DOT(K, grad(u))) + 2*kx = 0", sides),
       "", [](double x, double) { return x * (1 - x); }},
      {"the tensor written in place", script("", "u: div(DOT(TENSOR((1,0),(0,5)), grad(u))) + 2 = 0", sides), "",
       [](double x, double) { return x * (1 - x); }},
      // The language has no product * of a tensor and a vector: the classifier names the pair.
      {"K*grad(u)", script("K = TENSOR((2,1),(1,3))", "u: div(K*grad(u)) = 12", held),
       "Line 7 Col 9: The Multiply Operation is undefined for the pair (Tensor,Vector)\n", nullptr},
  };
  for (const Row& row : rows) run_row(row);
}

// A negative constant to a fractional power has no real value: the script stops at the power
// wherever the constant is written, instead of reading it as 0. Whole powers and 0.5 (the
// square root, -sqrt(-x) for a negative x) keep their values.
TEST_F(ExpressionFaultsTest, FractionalPowersOfNegativeConstantsStopAtThePower) {
  // A unit square when w = 1.
  const std::string path = " START(0,0) VALUE(u) = x^2 + y^2 LINE TO (w,0) TO (w,1) TO (0,1) TO CLOSE";
  auto squares = [](double x, double y) { return x * x + y * y; };
  const Row rows[] = {
      {"in a definition of the equation", script("c = (-8)^(1/3)  w = 1", "u: div(grad(u)) + c = 0", path),
       "Line 4 Col 9: Fractional Power(0.333333) of Negative Number(-8)", nullptr},
      {"of a named constant", script("a = -8  c = a^(1/3)  w = 1", "u: div(grad(u)) + c = 0", path),
       "Line 4 Col 14: Fractional Power(0.333333) of Negative Number(-8)", nullptr},
      {"in a boundary point", script("w = 3 + (-2)^1.5", "u: div(grad(u)) = 4", path),
       "Line 4 Col 13: Fractional Power(1.5) of Negative Number(-2)", nullptr},
      {"a whole power", script("w = 3 + (-2)^3 / 4", "u: div(grad(u)) = 4", path), "", squares},
      {"the square root's power", script("w = 3 + (-4)^0.5", "u: div(grad(u)) = 4", path),
       "", squares},
  };
  for (const Row& row : rows) run_row(row);
}

// The square of a square root is |x|, negative x included (where the root is -sqrt(-x)), in a
// boundary value and in an equation: u = |x - 1| = 1 - x is harmonic, and
// 4 * Sqr(Sqrt(-1 - x^2)) / (1 + x^2) is 4.
TEST_F(ExpressionFaultsTest, TheSquareOfASquareRootIsItsMagnitude) {
  const Row rows[] = {
      {"in a boundary value",
       script("s = sqrt(x - 1)^2", "u: div(grad(u)) = 0",
              " START(0,0) VALUE(u) = s LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE"),
       "", [](double x, double) { return 1 - x; }},
      {"in an equation",
       script("", "u: div(grad(u)) = 4 * sqrt(-1 - x^2)^2 / (1 + x^2)",
              " START(0,0) VALUE(u) = x^2 + y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE"),
       "", [](double x, double y) { return x * x + y * y; }},
  };
  for (const Row& row : rows) run_row(row);
}

void ExpressionFaultsTest::run_row(const Row& row) {
  SCOPED_TRACE(row.what);
  write_script("e", row.text);
  const std::string out = run("-S e");
  if (!row.message.empty()) {
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find(dir + "/e.pde: " + row.message + " \n"), std::string::npos) << out;
    return;
  }
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(output_dir("e") + "e_01.tbl"));
  ASSERT_EQ(t.data.size(), 9u) << out;
  for (size_t j = 0; j < 3; ++j)
    for (size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(t.data[3 * j + i], row.exact(t.x[i], t.y[j]), 1e-8) << "at (" << t.x[i] << ", " << t.y[j] << ")";
}

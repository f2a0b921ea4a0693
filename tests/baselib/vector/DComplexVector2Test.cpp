// DComplexVector2: nested complex vectors: real scalars as x + 0i, the nested linear
// combination (b + x*a), threaded element operations on real teams, the refused square root
// and the column print of the real parts.
#include "vector/DComplexVector2.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/ArithmeticForms.h"
#include "support/VectorTestKit.h"

using namespace vector_test;

namespace {

using Rows = std::vector<std::vector<DComplex>>;

// Fixing the template arguments once lets the tests pass bare brace lists.
constexpr auto make = &nested_of<DComplexVector2, DComplex>;
constexpr auto rows = &rows_of<DComplexVector2>;

using DComplexVector2Teams = WorkerTeamTest;

}  // namespace

TEST(DComplexVector2, RealScalarsAndTheNestedTwosum) {
  DComplexVector2 r;
  // The single factor scales the first operand: 10 + 2 * 1 = 12.
  r.twosum(make({{{1, 0}}}), make({{{10, 0}}}), 2);
  EXPECT_EQ(rows(r), (Rows{{{12, 0}}}));
  // With two factors each operand has its own: 2 * (1 + i) - 2i = 2.
  r.twosum(make({{{1, 1}}}), make({{{0, 2}}}), 2, -1);
  EXPECT_EQ(rows(r), (Rows{{{2, 0}}}));

  DComplexVector2 v = make({{{1, 2}, {3, 4}}, {{5, 6}}});
  // A real scalar is x + 0i, so adding 1 moves the real parts and leaves the imaginary ones alone.
  v.addc(1);
  EXPECT_EQ(rows(v), (Rows{{{2, 2}, {4, 4}}, {{6, 6}}}));
  // Followed through for the first element: 2 + 2i becomes 4 + 4i, then 3 + 4i, then 1.5 + 2i.
  v.mulc(2);
  v.subc(1);
  v.divc(2);
  EXPECT_EQ(rows(v), (Rows{{{1.5, 2}, {3.5, 4}}, {{5.5, 6}}}));
  // Filling with a real value also overwrites the imaginary parts with 0.
  v.fill(-3);
  EXPECT_EQ(rows(v), (Rows{{{-3, 0}, {-3, 0}}, {{-3, 0}}}));
}

TEST_F(DComplexVector2Teams, ThreadedElementOperationsEqualSerialOnes) {
  // Rows of 3, 0 and 1 elements make the teams handle rows with little or nothing to share out.
  const DComplexVector2 a = make({{{1, -2}, {3.5, 4}, {0, 1}}, {}, {{0.25, 7}}});
  // No element is zero, so the quotients below stay finite; a NaN would compare unequal even
  // between identical results.
  const DComplexVector2 b = make({{{2, 1}, {2, -1}, {1, 1}}, {}, {{-1, 3}}});
  for (int w : WorkerTeams::sizes) {
    ServiceThreadVector* team = WorkerTeams::of(w);
    DComplexVector2 serial, threaded;
    serial.copy(a);
    threaded.copy(a, team);
    serial.mul(b);
    threaded.mul(b, team);
    serial.mulc(3);
    threaded.mulc(3, team);
    serial.negate();
    threaded.negate(team);
    // Exact equality is fair here because an element's result does not depend on the others, so
    // the division of work cannot change the rounding.
    EXPECT_EQ(rows(threaded), rows(serial)) << w;
    DComplexVector2 s, t;
    s.quot(a, b);
    t.quot(a, b, team);
    EXPECT_EQ(rows(t), rows(s)) << w;
  }
}

TEST(DComplexVector2, SquareRootRefusesAfterSizing) {
  const DComplexVector2 v = make({{{4, 0}}, {{9, 0}}});
  DComplexVector2 r;
  EXPECT_EQ(raised([&] { r.vsqrt(v); }), "DComplexVector::vsqrt");
  // The outer length was set before the first row raised the error. An empty operand has no row to
  // raise it, so that call returns normally.
  EXPECT_EQ(r.length, 2);
  DComplexVector2 empty, e2;
  e2.vsqrt(empty);
  EXPECT_EQ(e2.length, 0);
}

TEST(DComplexVector2, Prints) {
  const DComplexVector2 v = make({{{1, 2}, {3, 4}}, {{5, 6}}});
  // Column j gathers element j of the rows, real parts only. The second row has no second element,
  // so 0.0 stands in for it.
  EXPECT_EQ(captured([&](FILE* f) { v.print_columns(f, "c", 3, 5); }),
            "c(2)\nc[*][1]  1.0  5.0\nc[*][2]  3.0  0.0\n");
  EXPECT_EQ(
      captured([&](FILE* f) { v.print(f, "z", 3, 5); }),
      "z(2)\n        z[1]\n    1 | ( 1.0, 2.0)( 3.0, 4.0)\n\n        z[2]\n    1 | ( 5.0, 6.0)\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_header(f, "h", ""); }),
            "h DComplexVector2(2," + std::to_string(v.lim) + "," + pointer_text(v.elements) + ")");
}

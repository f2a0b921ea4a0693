// The one-dimensional lookups that the double and float linear tables share through the
// LinearTable template, as one typed test: known values, the FAILED lines and marks of
// points beyond the half-cell buffer, and derivatives at a knot that follow the cursor.
#include "numerics/LinearTable.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/DLinearTable.h"
#include "numerics/SLinearTable.h"
#include "support/LogCapture.h"

namespace {

template <class Table>
class LinearTableFamily : public ::testing::Test {
protected:
  using Real = std::remove_reference_t<decltype(Table{}.X[1])>;

  // "DLinearTable" or "SLinearTable".
  static std::string family() {
    return std::is_same_v<Table, DLinearTable> ? "DLinearTable" : "SLinearTable";
  }
  // X = 0, 1, 2 with F1 = 0, 10, 40.
  static void make_1d(Table& t) {
    t.dimension = 1;
    t.X.resize(0, 0);
    t.F1.resize(0, 0);
    for (Real x : {0, 1, 2}) t.X.push(x);
    for (Real f : {0, 10, 40}) t.F1.push(f);
  }
};

using Tables = ::testing::Types<DLinearTable, SLinearTable>;
TYPED_TEST_SUITE(LinearTableFamily, Tables);

TYPED_TEST(LinearTableFamily, OneDimensionalKnownValuesAndFailedLines) {
  using Real = typename TestFixture::Real;
  // Coordinates exact in both precisions.
  struct Case {
    Real x, value;
    const char* log;  // the FAILED line after the family name, or "" for none
  } cases[] = {
      {0.5, 5, ""},
      {1.5, 25, ""},
      {-0.25, 0, ""},  // inside the half-cell buffer below
      {2.375, 40, ""},  // and above
      {-0.75, 0, " FAILED: Reference=-0.75 Bottom=0 gap=0.75 buffer=0.5"},
      {2.75, 40, " FAILED: Reference=2.75 Top=2 buffer=0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    TypeParam t;
    this->make_1d(t);
    LogCapture log;
    EXPECT_EQ(t.interpolate({c.x, 0, 0}), c.value);
    const std::vector<std::string> lines = log_messages(log.text());
    if (*c.log) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], this->family() + c.log);
      EXPECT_EQ(t.flags, 1);
      EXPECT_EQ(t.failed[0], c.x);
    } else {
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(t.flags, 0);
    }
  }
}

TYPED_TEST(LinearTableFamily, DerivativeAtAKnotFollowsTheCursor) {
  LogCapture log;
  TypeParam t;
  this->make_1d(t);
  EXPECT_EQ(t.derivative({1, 0, 0}, 1), 10);  // from the start: cell 1
  EXPECT_EQ(t.cursor.cell[0], 1);
  t.interpolate({1.75, 0, 0});  // start 2
  EXPECT_EQ(t.derivative({1, 0, 0}, 1), 30);
  EXPECT_EQ(t.cursor.cell[0], 2);
  EXPECT_EQ(t.derivative({-3, 0, 0}, 1), 0);
  EXPECT_EQ(t.derivative({3, 0, 0}, 1), 0);
  EXPECT_EQ(t.curvature({0.5, 0, 0}, 1), 20);
}

}  // namespace

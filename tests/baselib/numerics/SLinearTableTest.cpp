// SLinearTable: the double table's known answers in single precision, its own FAILED texts
// and the seven-digit print of its data.
#include "numerics/SLinearTable.h"

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

void set(SVector& v, std::initializer_list<float> values) {
  v.resize(0, 0);
  for (float x : values) v.push(x);
}

std::vector<std::string> messages(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const size_t close = line.find("] ");
    const size_t space = close == std::string::npos ? close : line.find(' ', close + 2);
    out.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return out;
}

void make_1d(SLinearTable& t) {
  t.dimension = 1;
  set(t.X, {0, 1, 2});
  set(t.F1, {0, 10, 40});
}

TEST(SLinearTable, OneDimensionalKnownValuesAndFailedLines) {
  struct Case {
    float x, value;
    const char* log;
  } cases[] = {
      {0.5f, 5, ""},
      {1.5f, 25, ""},
      {-0.4f, 0, ""},
      {-0.75f, 0, "SLinearTable FAILED: Reference=-0.75 Bottom=0 gap=0.75 buffer=0.5"},
      {2.75f, 40, "SLinearTable FAILED: Reference=2.75 Top=2 buffer=0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    SLinearTable t;
    make_1d(t);
    LogCapture log;
    EXPECT_EQ(t.interpolate({c.x, 0, 0}), c.value);
    const std::vector<std::string> lines = messages(log.text());
    if (*c.log) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.log);
      EXPECT_EQ(t.flags, 1);
      EXPECT_EQ(t.failed[0], c.x);
    } else {
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(t.flags, 0);
    }
  }
  SLinearTable t;
  make_1d(t);
  EXPECT_EQ(t.derivative({1, 0, 0}, 1), 10);
  t.interpolate({1.75f, 0, 0});
  EXPECT_EQ(t.derivative({1, 0, 0}, 1), 30);
  EXPECT_EQ(t.curvature({0.5f, 0, 0}, 1), 20);
}

TEST(SLinearTable, TwoAndThreeDimensionsInSinglePrecision) {
  SLinearTable t;
  t.dimension = 2;
  set(t.X, {0, 0.5f, 2});
  set(t.Y, {0, 1, 3});
  t.resize_data(3, 3, 0);
  const auto f = [](float x, float y) { return 1 + 2 * x - y + x * y; };
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) t.F2[j][i] = f(t.X[i], t.Y[j]);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> ux(0, 2), uy(0, 3);
  for (int n = 0; n < 100; ++n) {
    const float x = ux(rng), y = uy(rng);
    EXPECT_NEAR(t.interpolate({x, y, 0}), f(x, y), 2e-5f);
    EXPECT_NEAR(t.derivative({x, y, 0}, 2), -1 + x, 2e-5f);
  }
  SLinearTable c;
  c.dimension = 3;
  set(c.X, {0, 1});
  set(c.Y, {0, 1});
  set(c.Z, {0, 2});
  c.resize_data(2, 2, 2);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) c.F3[k][j][i] = c.X[i] + 10 * c.Y[j] + 100 * c.Z[k];
  EXPECT_NEAR(c.interpolate({0.25f, 0.5f, 1}), 0.25f + 5 + 100, 1e-4f);
  std::string message;
  {
    LogCapture log;
    try {
      c.curvature({0.25f, 0.5f, 1}, 1);
    } catch (const RTException& e) {
      message = e.message();
    }
  }
  EXPECT_EQ(message, "3D Table Curvature not implemented");
}

TEST(SLinearTable, PrintWritesDataWithSevenDigits) {
  SLinearTable t;
  t.dimension = 2;
  set(t.X, {0, 1});
  set(t.Y, {2});
  t.resize_data(2, 1, 0);
  t.F2[1][1] = 1.0f / 3;
  t.F2[1][2] = 2;
  FILE* f = tmpfile();
  t.print(f, "S\n");
  fflush(f);
  std::string text(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  ASSERT_EQ(fread(text.data(), 1, text.size(), f), text.size());
  fclose(f);
  EXPECT_EQ(text,
            "S\n"
            "\n        X\n    1 |  0.00000000 1.00000000\n"
            "\n        Y\n    1 |  2.00000000\n"
            "F2(1)\n        F2[1]\n    1 |  0.33333 2.00000\n");
}

}  // namespace

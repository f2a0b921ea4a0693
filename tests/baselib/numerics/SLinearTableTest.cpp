// SLinearTable: two and three dimensions in single precision and the seven-digit print of its
// data (the one-dimensional lookups it shares with DLinearTable are in LinearTableTest.cpp).
#include "numerics/SLinearTable.h"

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

// Emptying the vector before the pushes lets a filled axis be set again. Elements count from 1, so
// the first listed value is v[1].
void set(SVector& v, std::initializer_list<float> values) {
  v.resize(0, 0);
  for (float x : values) v.push(x);
}

TEST(SLinearTable, TwoAndThreeDimensionsInSinglePrecision) {
  SLinearTable t;
  t.dimension = 2;
  set(t.X, {0, 0.5f, 2});
  set(t.Y, {0, 1, 3});
  t.resize_data(3, 3, 0);
  // The function is bilinear, so interpolation inside a cell reproduces it and the tolerances only
  // have to absorb float rounding.
  const auto f = [](float x, float y) { return 1 + 2 * x - y + x * y; };
  // F2 takes the Y index first and the X index second.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) t.F2[j][i] = f(t.X[i], t.Y[j]);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> ux(0, 2), uy(0, 3);
  for (int n = 0; n < 100; ++n) {
    const float x = ux(rng), y = uy(rng);
    EXPECT_NEAR(t.interpolate({x, y, 0}), f(x, y), 2e-5f);
    // The second argument picks the axis: 2 is y, and the y derivative of 1 + 2x - y + xy is -1 +
    // x.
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
  // z = 1 lies halfway between 0 and 2, so the z term is 100; y = 0.5 gives 5 and x gives 0.25.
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
  // After the flush the file position stands at the end of the text, so ftell gives its size.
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

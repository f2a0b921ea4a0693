// Test helper: the indexed triangles of a GL boundary view come four to a six-point face, as
// (c1, m3, m2), (m2, m3, m1), (m3, c2, m1), (m2, m1, c3) with midside k halfway between the
// corners other than k; checks every group of four against that order.
#pragma once

#include <gtest/gtest.h>

#include "support/PlotFileRead.h"

inline void expect_face_order(const GLRead& gl, double tolerance = 1e-6) {
  ASSERT_EQ(gl.triangles.size() % 4, 0u);
  auto at = [&](int v) { return gl.vertices.at(static_cast<size_t>(v - 1)); };
  auto midway = [&](int m, int a, int b) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at(m)[k], (at(a)[k] + at(b)[k]) / 2, tolerance);
  };
  for (size_t t = 0; t < gl.triangles.size(); t += 4) {
    const auto &t1 = gl.triangles[t], &t2 = gl.triangles[t + 1], &t3 = gl.triangles[t + 2], &t4 = gl.triangles[t + 3];
    const int c1 = t1[0], m3 = t1[1], m2 = t1[2], m1 = t2[2], c2 = t3[1], c3 = t4[2];
    EXPECT_EQ(t2[0], m2);
    EXPECT_EQ(t2[1], m3);
    EXPECT_EQ(t3[0], m3);
    EXPECT_EQ(t3[2], m1);
    EXPECT_EQ(t4[0], m2);
    EXPECT_EQ(t4[1], m1);
    midway(m1, c2, c3);
    midway(m2, c3, c1);
    midway(m3, c1, c2);
  }
}

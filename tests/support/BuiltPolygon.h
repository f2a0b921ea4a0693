// Test helper: a problem record with a polygon domain that belongs to it, for the benchmarks
// and tests that build domains of growing size; and the points of a regular n-gon on the
// unit circle.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "problem/PDEData.h"
#include "support/PolygonDomain.h"

struct BuiltPolygon {
  PDEData problem;
  PolygonDomain d;
  BuiltPolygon() {
    problem.quiet = true;
    d.domain.problem = &problem;
  }

  // n points on the unit circle, anticlockwise from (1, 0).
  static std::vector<std::pair<double, double>> circle_points(int n) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      points.emplace_back(std::cos(a), std::sin(a));
    }
    return points;
  }
};

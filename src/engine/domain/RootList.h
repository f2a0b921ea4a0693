// Real roots of quadratics and cubics inside a window, for the crossings of spline edges with
// horizontal lines: a root r is kept only when -low < r < 1 + high.
#pragma once

#include "vector/DVector.h"

struct RootList {
  DVector roots;
  double low = 0, high = 0;

  // Appends r when it lies inside the window.
  void offer(double r);
};

namespace roots {
// Real roots of a x^2 + b x + c, appended in the order (-b - sqrt D)/2a, (sqrt D - b)/2a.
void quadratic(RootList& list, double a, double b, double c);
// Real roots of a x^3 + b x^2 + c x + d by Cardano, in the order of its formulas.
void cubic(RootList& list, double a, double b, double c, double d);
}  // namespace roots

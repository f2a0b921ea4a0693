// Test helper: the symbolic tests' evaluator reading the coordinates at the evaluation point
// (x, y, z), as the tracer, the surface projections and the periodic maps set it.
#pragma once

#include "support/TestEvaluator.h"

struct PointEvaluator : TestEvaluator {
  double eval(const Tree* t) override {
    coords[1] = x;
    coords[2] = y;
    coords[3] = z;
    return TestEvaluator::eval(t);
  }
};

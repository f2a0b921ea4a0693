// Test helper: the symbolic tests' evaluator reading the coordinates at the evaluation point
// (x, y, z of the evaluator's point), as the tracer, the surface projections and the periodic maps set it.
#pragma once

#include "eval/BasisPoint.h"
#include "support/TestEvaluator.h"

struct PointEvaluator : TestEvaluator {
  double eval(const Tree* t) override {
    coords[1] = point->point.x;
    coords[2] = point->point.y;
    coords[3] = point->point.z;
    return TestEvaluator::eval(t);
  }
};

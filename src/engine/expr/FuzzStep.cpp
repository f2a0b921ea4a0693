// The smoothed-step constants, computed from their stored parameter a = 10 and pi.
#include "expr/FuzzStep.h"

#include <cmath>
#include <numbers>

namespace {

FuzzStep compute() {
  const double a = 10;
  const double s = std::numbers::pi * a / 4;
  const double b = s - std::sqrt(s * s - a / 2);  // s * s > a / 2 for this a
  return FuzzStep{b, 1 / b};
}

// Made before main, so that no thread computes it first.
[[maybe_unused]] const FuzzStep& made_at_start = fuzz_step();

}  // namespace

const FuzzStep& fuzz_step() {
  static const FuzzStep step = compute();
  return step;
}

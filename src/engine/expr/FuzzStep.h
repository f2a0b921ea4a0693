// The two constants of the smoothed step that FUZZ evaluates and differentiates: with
// a = 10 and s = pi a / 4, b = s - sqrt(s s - a / 2) and its reciprocal. Computed once, before
// main, and read by the evaluator and the differentiator.
#pragma once

struct FuzzStep {
  double b;
  double inverse_b;
};

// The constants; valid from the first call on (also during start-up of other units).
const FuzzStep& fuzz_step();

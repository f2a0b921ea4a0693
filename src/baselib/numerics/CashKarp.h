// Cash-Karp embedded Runge-Kutta tableau (fifth order with a fourth-order error estimate)
// and the step-size control constants of the adaptive stepper.
#pragma once

namespace cash_karp {

// Stage nodes (stage 1 is at 0).
constexpr double a2 = 0.2, a3 = 0.3, a4 = 0.6, a5 = 1.0, a6 = 0.875;

// Stage weights: stage k uses b_k1 .. b_k(k-1).
constexpr double b21 = 0.2;
constexpr double b31 = 3.0 / 40.0, b32 = 9.0 / 40.0;
constexpr double b41 = 0.3, b42 = -0.9, b43 = 1.2;
constexpr double b51 = -11.0 / 54.0, b52 = 2.5, b53 = -70.0 / 27.0, b54 = 35.0 / 27.0;
constexpr double b61 = 1631.0 / 55296.0, b62 = 175.0 / 512.0, b63 = 575.0 / 13824.0,
                 b64 = 44275.0 / 110592.0, b65 = 253.0 / 4096.0;

// Fifth-order solution weights (stages 2 and 5 have weight 0).
constexpr double c1 = 37.0 / 378.0, c3 = 250.0 / 621.0, c4 = 125.0 / 594.0, c6 = 512.0 / 1771.0;

// Embedded fourth-order weights.
constexpr double d1 = 2825.0 / 27648.0, d3 = 18575.0 / 48384.0, d4 = 13525.0 / 55296.0,
                 d5 = 277.0 / 14336.0, d6 = 0.25;

// Error weights: fifth- minus fourth-order weights. Stage 5 has no fifth-order weight,
// so its error weight is -d5; without it the estimate is wrong. The weights sum to 0.
constexpr double dc1 = c1 - d1, dc3 = c3 - d3, dc4 = c4 - d4, dc5 = -d5, dc6 = c6 - d6;

// Step control: safety factor, exponents for growing and shrinking, largest growth factor
// and smallest shrink factor.
constexpr double safety = 0.9;
constexpr double grow_exponent = -0.2;
constexpr double shrink_exponent = -0.25;
constexpr double max_growth = 5.0;
constexpr double min_shrink = 0.1;

// Scaled error below which a step grows by the largest factor: (5 / 0.9)^(1 / -0.2).
double growth_threshold();

}  // namespace cash_karp

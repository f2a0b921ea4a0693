// The step-growth threshold of the Cash-Karp stepper, computed once on first use.
#include "numerics/CashKarp.h"

#include <cmath>

double cash_karp::growth_threshold() {
  static const double threshold = std::pow(max_growth / safety, 1.0 / grow_exponent);
  return threshold;
}

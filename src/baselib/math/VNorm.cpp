// Norm accumulator: powers by repeated multiplication, overflow guard, roots.
#include "math/VNorm.h"

#include <cmath>

#include "base/RTException.h"
#include "math/SpecialFunctions.h"
#include "base/TraceGuard.h"

// Gathers |x|^p of a stream of values in sum, with count beside it, and result takes the p-th root
// of their mean. The constructor and set_limit fix the largest magnitude whose power stays within
// BIG, and add and power both compare against it before multiplying. For p of 1 or less the limit
// stays BIG, which also keeps a p of 0 out of the division in set_limit.
VNorm::VNorm(int p) : p(p), limit(BIG) {
  if (p > 1) set_limit();
}

void VNorm::reset() {
  sum = 0;
  count = 0;
  max = 0;
  where1 = 0;
  where2 = 0;
}

void VNorm::set_limit() { limit = std::exp(std::log(BIG) / p); }

double VNorm::power(double x) const {
  const double a = std::fabs(x);
  if (a > limit) return BIG;
  // Negative selectors are refused with the others: they have no power table.
  if (p < 1 || p > 16) {
    TRACE_ROUTINE("VNorm::power");
    uncle("Bad Norm Selector");
  }
  // The powers follow the binary digits of p, as 13 = 1 + 4 + 8. For small p the higher squares
  // may overflow to infinity, but the chosen case does not use them.
  const double x2 = a * a;
  const double x4 = x2 * x2;
  const double x8 = x4 * x4;
  switch (p) {
    case 1: return a;
    case 2: return x2;
    case 3: return a * x2;
    case 4: return x4;
    case 5: return a * x4;
    case 6: return x2 * x4;
    case 7: return a * x2 * x4;
    case 8: return x8;
    case 9: return a * x8;
    case 10: return x2 * x8;
    case 11: return a * x2 * x8;
    case 12: return x4 * x8;
    case 13: return a * x4 * x8;
    case 14: return x2 * x4 * x8;
    case 15: return a * x2 * x4 * x8;
    default: return x8 * x8;
  }
}

void VNorm::add(int32_t w1, int32_t w2, double x) {
  ++count;
  const double a = std::fabs(x);
  if (a > limit)
    sum = BIG;
  else
    sum += power(x);
  if (a > max) {
    max = a;
    where1 = w1;
    where2 = w2;
  }
}

double VNorm::root(int p, double s) {
  switch (p) {
    case 1: return s;
    case 2: return std::sqrt(s);
    case 3: return Cuberoot(s, std::sqrt(s));
    case 4: return std::sqrt(std::sqrt(s));
    // For s = 64 this takes the cube root of 8, giving 2.
    case 6: return Cuberoot(std::sqrt(s), std::sqrt(std::sqrt(s)));
    case 8: return std::sqrt(std::sqrt(std::sqrt(s)));
    case 16: return std::sqrt(std::sqrt(std::sqrt(std::sqrt(s))));
    default: return std::exp(std::log(s) / p);
  }
}

double VNorm::result() const { return count == 0 ? 0.0 : root(p, sum / count); }

double VNorm::mean() const { return count == 0 ? sum : sum / count; }

void VNorm::merge(const VNorm& other) {
  count += other.count;
  sum += other.sum;
}

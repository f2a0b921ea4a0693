// Quadratic and cubic root finders with a window.
#include "domain/RootList.h"

#include <cmath>

#include "math/SpecialFunctions.h"

// Finds real roots in closed form and passes each through offer, which drops those outside the
// open window. cubic falls back to quadratic, and quadratic to a linear root, when the leading
// coefficient is negligible.
void RootList::offer(double r) {
  if (-low < r && r < 1 + high) roots.push(r);
}

namespace roots {

void quadratic(RootList& list, double a, double b, double c) {
  // A leading coefficient negligible beside b: the linear root.
  if (a == 0 || std::fabs(b) * 1e-6 > std::fabs(a)) {
    if (b != 0) list.offer(-c / b);
    return;
  }
  const double D = b * b - 4 * a * c;
  if (D < 0) return;
  const double s = std::sqrt(D);
  // With D == 0 both lines offer the same root, so a double root is listed twice.
  list.offer((-b - s) / (2 * a));
  list.offer((s - b) / (2 * a));
}

void cubic(RootList& list, double a, double b, double c, double d) {
  if (a == 0 || std::fabs(b) * 1e-6 > std::fabs(a) || std::fabs(a) < 1e-6 * std::fabs(c)) {
    quadratic(list, b, c, d);
    return;
  }
  const double g = b / (3 * a);
  const double R = ((b / a) * (c / a) - 3 * d / a) / 6 - g * g * g;
  const double Q = (c / a) / 3 - g * g;
  const double D = R * R + Q * Q * Q;
  auto cbrt = [](double v) { return Cuberoot(v, v == 0 ? 0 : std::cbrt(v)); };
  if (D > 0) {
    const double s = std::sqrt(D);
    // With D > 0 there is a single real root.
    list.offer(cbrt(R + s) + cbrt(R - s) - g);
  } else if (D == 0) {
    list.offer(2 * cbrt(R) - g);
    list.offer(-cbrt(R) - g);
  } else {
    const double A = std::sqrt(std::fabs(Q));
    // D < 0 implies Q < 0, so the divisor is not zero. For x^3 - x, R = 0 and phi = pi/6, giving
    // 1, -1 and 0.
    const double phi = std::acos(R / std::sqrt(std::fabs(Q * Q * Q))) / 3;
    const double r3 = std::sqrt(3.0);
    list.offer(2 * A * std::cos(phi) - g);
    list.offer(-(g + A * std::cos(phi)) - r3 * A * std::sin(phi));
    list.offer(r3 * A * std::sin(phi) - (g + A * std::cos(phi)));
  }
}

}  // namespace roots

// The slope factor of the domain's surface sheets, used to stretch boundary spacing on
// sloped surfaces.
#include "domain/Domain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "problem/FrontEnd.h"

namespace {
constexpr const char* not_computable = "Surface function is not computable\nat (%g,%g)";
}

double Domain::threed_feature(const DPoint3& p, double dx, double dy, int region,
                              Evaluator*) const {
  if (region == 0 || !sheet) return 1.0;
  const double d2 = dx * dx + dy * dy;
  // The negated test also sends a NaN direction back as 1; a zero one would divide by zero below.
  if (!(d2 > 0)) return 1.0;
  // Scaled by the larger coordinate so rounding does not swallow it: 0.005 at (5000, 0).
  const double step = 1e-6 * std::max(1.0, std::max(std::fabs(p.x), std::fabs(p.y)));
  const double gx = (sheet(region, p.x + step, p.y) - sheet(region, p.x - step, p.y)) / (2 * step);
  const double gy = (sheet(region, p.x, p.y + step) - sheet(region, p.x, p.y - step)) / (2 * step);
  if (!std::isfinite(gx) || !std::isfinite(gy)) {
    char text[128];
    snprintf(text, sizeof text, not_computable, p.x, p.y);
    Exec_Error(text);
  }
  const double g = gx * dx + gy * dy;
  // Dividing by d2 cancels the direction's length: gradient (3, 0) along (2, 0) gives 1/sqrt(1 +
  // 36/4), about 0.316. Slopes above roughly 100 hit the floor.
  return std::max(0.01, 1.0 / std::sqrt(1.0 + g * g / d2));
}

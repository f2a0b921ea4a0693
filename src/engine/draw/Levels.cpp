// Tick and level arithmetic. Every loop here is bounded: a non-finite range or a target of
// no intervals gives a single tick or level instead of a normalisation that never ends.
#include "draw/Levels.h"

#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "math/NumericHelpers.h"

namespace {

// Natural logarithms of the multipliers 1..9, rounded to five decimals as the level tables
// hold them; a candidate level exp(e ln 10 + table) is then rounded to three digits.
constexpr double log_table[10] = {0,       0,       0.69315, 1.09861, 1.38629,
                                  1.60944, 1.79176, 1.94591, 2.07944, 2.19722};

// Multipliers per decade of each density.
constexpr int density_rows[5][10] = {
    {0}, {1, 1}, {2, 1, 2}, {4, 1, 2, 4, 8}, {9, 1, 2, 3, 4, 5, 6, 7, 8, 9}};

// The relative tolerance of the log levels' range tests: exp(3 ln 10) lies a rounding error
// away from 1000, on either side depending on the library.
constexpr double log_tolerance = 1e-9;

// Integer part toward zero, limited to the int range.
int trunc_int(double x) { return static_cast<int>(std::clamp(x, -2.0e9, 2.0e9)); }

}  // namespace

int decade_exponent(double x) {
  const double a = std::fabs(x);
  if (a > 999.999 && std::isfinite(a)) return trunc_int(std::log10(a));
  if (a > 0 && a < 0.1) return -trunc_int(std::fabs(std::log10(a))) - 1;
  return 0;
}

double round_sig3(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  const int c = static_cast<int>(std::ceil(std::log10(std::fabs(x))));
  // Scaling by a whole power of ten keeps the result exact where it is a whole number.
  if (3 - c >= 0) {
    const double b = power_of_ten(3 - c);
    return std::round(x * b) / b;
  }
  const double b = power_of_ten(c - 3);
  return std::round(x / b) * b;
}

void tick_scale(int n, TickScale& r, double lo, double hi, double t) {
  r.p = 1;
  r.k = 0;
  if (!(hi > lo)) std::swap(lo, hi);
  const double big = std::max(std::fabs(lo), std::fabs(hi));
  const double e = big == 0 ? 1e-6 : 1e-6 * big;
  if (n < 1 || !std::isfinite(lo) || !std::isfinite(hi) || e > std::fabs(hi - lo)) {
    // One tick, at hi (at a finite end when the range is not finite).
    r.m = std::isfinite(hi) ? hi : std::isfinite(lo) ? lo : 0;
    r.first = r.last = 1;
    r.minor = 1;
    return;
  }
  double f = (hi - lo) / (1.5 * n);
  while (f < 1) {
    f *= 10;
    r.p /= 10;
    --r.k;
  }
  while (f >= 7.071) {
    f /= 10;
    r.p *= 10;
    ++r.k;
  }
  if (f > 3.162) {
    r.m = 5;
    r.minor = 5;
  } else if (f > 1.732) {
    r.m = 3;
    r.minor = 3;
  } else if (f > 1.414) {
    r.m = 2;
    r.minor = 5;
  } else {
    r.m = 1;
    r.minor = 5;
  }
  const double s = r.m * r.p;
  int i0 = trunc_int(std::fabs(lo / s) + 0.9999);
  if (lo < 0) i0 = -i0;
  if (lo > (i0 + t) * s) ++i0;
  int i1 = trunc_int(std::fabs(hi / s) + 0.9999);
  if (hi < 0) i1 = -i1;
  if ((i1 - t) * s > hi) --i1;
  r.first = i0;
  r.last = i1;
  // Label normalisation keeps the step m * p; at most a few hundred decades exist.
  for (int guard = 0; guard < 400 && std::fabs(r.m * i0) >= 10 && std::fabs(r.m * i1) >= 10; ++guard) {
    r.m /= 10;
    r.p *= 10;
    ++r.k;
  }
  for (int guard = 0; guard < 400 && std::fabs(r.m * i0) < 1 && std::fabs(r.m * i1) < 1; ++guard) {
    r.m *= 10;
    r.p /= 10;
    --r.k;
  }
}

void log_decades(int n, TickScale& r, double a, double b) {
  if (!(b > a)) std::swap(a, b);
  const double la = a / std::log(10.0), lb = b / std::log(10.0);
  r.first = trunc_int(std::floor(la));
  r.last = trunc_int(std::ceil(lb));
  const double d = lb - la;
  r.density = d > n ? 1 : d > 0.5 * n ? 2 : d > 0.25 * n ? 3 : 4;
}

double log_multiplier(int j) { return j >= 1 && j <= 9 ? log_table[j] : 0; }

int density_count(int density) { return density >= 1 && density <= 4 ? density_rows[density][0] : 0; }

int density_multiplier(int density, int j) {
  return j >= 1 && j <= density_count(density) ? density_rows[density][j] : 0;
}

int nice_levels(int n, DVector& L, bool extend, bool snap, double lo, double hi) {
  TRACE_ROUTINE("nice_levels");
  auto one_level = [&] {
    L.resize(0, std::max(1, L.limit()));
    L.push(lo);
    return 1;
  };
  if (n < 1 || !std::isfinite(lo) || !std::isfinite(hi)) return one_level();
  TickScale r;
  int i0 = 0, i1 = -1, count = 0;
  for (;;) {
    tick_scale(n, r, lo, hi, 0.01);
    i0 = r.first;
    i1 = r.last;
    const double s = r.m * r.p;
    if (extend) {
      if (i0 * s > lo) --i0;
      if (hi > i1 * s) ++i1;
    }
    count = i1 - i0 + 1;
    if (count <= max_nice_levels || n <= 1) break;
    --n;
  }
  if (count > max_nice_levels) return one_level();
  if (L.length != 0 || L.limit() < count) {
    L.resize(0, std::max(count, 0));
  }
  const double s = r.m * r.p;
  for (int i = i0; i <= i1; ++i) L.push(s * i);
  if (L.length == 0) return one_level();
  if (snap && L.length >= 2) {
    if ((lo - L[1]) / (L[2] - L[1]) > 0.99999) L.remove_at(1);
    L[1] = lo;
    const int N = L.length;
    if (N >= 2 && (hi - L[N - 1]) / (L[N] - L[N - 1]) < 1e-4) L.remove_at(N);
    L[L.length] = hi;
  }
  return L.length;
}

int nice_levels_log(int n, DVector& L, bool include_ends, double lo, double hi) {
  TRACE_ROUTINE("nice_levels_log");
  L.resize(0, std::max(16, L.limit()));
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > 0)) {
    L.push(lo);
    return 1;
  }
  lo = std::max(1e-18 * hi, lo);
  TickScale r;
  log_decades(n, r, std::log(lo), std::log(hi));
  const double low = lo * (1 - log_tolerance), high = hi * (1 - log_tolerance);
  double prev = hi, v = 0;
  const int rows = density_count(r.density);
  // With include_ends the decades go on until one passes hi; the bound only guards against
  // ranges that no decade can pass.
  for (int e = r.first; e <= r.last + 40; ++e) {
    for (int j = 1; j <= rows; ++j) {
      v = std::exp(e * std::log(10.0) + log_table[density_rows[r.density][j]]);
      if (v >= low) {
        if (include_ends && low > prev) L.push(round_sig3(prev));
        L.push(round_sig3(v));
      }
      prev = v;
      if (v > high) break;
    }
    if (v > high) break;
    if (!include_ends && e + 1 > r.last) break;
  }
  return L.length;
}

void print_window(const double box[4], FILE* file, const char* prefix, const char* suffix) {
  if (prefix) fprintf(file, "%s ", prefix);
  fprintf(file, "R(%g,%g) U(%g,%g)", box[0], box[2], box[1], box[3]);
  if (suffix) fputs(suffix, file);
}

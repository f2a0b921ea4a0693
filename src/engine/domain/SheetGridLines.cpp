// The grid lines of the common surface table grid along one axis.
#include "domain/SheetGridLines.h"

#include <algorithm>

// Builds an ascending list of grid lines, splits its wide gaps and thins its crowded lines. The
// binary search here relies on that order.
void add_grid_line(std::vector<double>& lines, double x, double lo, double hi) {
  if (!(x > lo && x < hi)) return;
  const auto at = std::lower_bound(lines.begin(), lines.end(), x);
  if (at != lines.end() && *at == x) return;
  lines.insert(at, x);
}

void refine_grid_lines(std::vector<double>& lines, double step) {
  if (lines.size() < 2 || !(step > 0)) return;
  const std::vector<double> w = lines;
  lines.clear();
  const double wide = 1.2 * step;
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    lines.push_back(w[i]);
    const double d = w[i + 1] - w[i];
    if (d > wide) {
      // With step 1 a gap of 3 gives c = int(3 / 1.2) = 2, so two lines split it into three parts
      // of 1.
      const int c = static_cast<int>(d / wide);
      for (int j = 1; j <= c; ++j) lines.push_back(w[i] + j * d / (c + 1));
    }
  }
  lines.push_back(w.back());
}

void thin_grid_lines(std::vector<double>& lines, double step) {
  if (lines.size() < 3) return;
  const std::vector<double> w = lines;
  lines.clear();
  lines.push_back(w[0]);
  double a = w[0];
  for (size_t m = 2; m < w.size(); ++m) {
    if (w[m] - a > 0.1 * step) {
      lines.push_back(w[m - 1]);
      a = w[m - 1];
    }
  }
  lines.push_back(w.back());
}

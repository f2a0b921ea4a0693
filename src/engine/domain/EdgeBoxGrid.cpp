// Edge box grid: each box is listed in the cells it covers, unless it covers more than a few
// hundred of them (then it is offered to every query).
#include "domain/EdgeBoxGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// The most cells one box is listed in, and the most cells per axis.
constexpr int64_t max_listed = 256;
constexpr double max_cells = 1e8;

}  // namespace

EdgeBoxGrid::EdgeBoxGrid(const std::vector<std::array<double, 4>>& b) : boxes(b), stamp(b.size(), 0) {
  double xmin = INFINITY, ymin = INFINITY, xmax = -INFINITY, ymax = -INFINITY, sizes = 0;
  int count = 0;
  for (size_t k = 1; k < boxes.size(); ++k) {
    const std::array<double, 4>& q = boxes[k];
    if (!(q[0] <= q[2] && q[1] <= q[3]) || !std::isfinite(q[2] - q[0]) || !std::isfinite(q[3] - q[1])) continue;
    xmin = std::min(xmin, q[0]), ymin = std::min(ymin, q[1]);
    xmax = std::max(xmax, q[2]), ymax = std::max(ymax, q[3]);
    sizes += std::max(q[2] - q[0], q[3] - q[1]);
    ++count;
  }
  if (count > 0) {
    x0 = xmin, y0 = ymin;
    const double extent = std::max(xmax - xmin, ymax - ymin);
    w = 2 * sizes / count;
    if (!(w >= extent / max_cells)) w = extent / max_cells;
    if (!(w > 0)) w = 1;
    columns = static_cast<int64_t>((xmax - xmin) / w) + 1;
    rows = static_cast<int64_t>((ymax - ymin) / w) + 1;
  }
  for (size_t k = 1; k < boxes.size(); ++k) {
    const std::array<double, 4>& q = boxes[k];
    const int edge = static_cast<int>(k);
    if (!(q[0] <= q[2] && q[1] <= q[3]) || !std::isfinite(q[2] - q[0]) || !std::isfinite(q[3] - q[1])) {
      large.push_back(edge);
      continue;
    }
    const int64_t i0 = column(q[0]), i1 = column(q[2]), j0 = row(q[1]), j1 = row(q[3]);
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > max_listed) {
      large.push_back(edge);
      continue;
    }
    for (int64_t j = j0; j <= j1; ++j)
      for (int64_t i = i0; i <= i1; ++i) cells[j * columns + i].push_back(edge);
  }
}

int64_t EdgeBoxGrid::column(double x) const {
  const double f = (x - x0) / w;
  if (!(f > 0)) return 0;
  return f >= static_cast<double>(columns) ? columns - 1 : static_cast<int64_t>(f);
}

int64_t EdgeBoxGrid::row(double y) const {
  const double f = (y - y0) / w;
  if (!(f > 0)) return 0;
  return f >= static_cast<double>(rows) ? rows - 1 : static_cast<int64_t>(f);
}

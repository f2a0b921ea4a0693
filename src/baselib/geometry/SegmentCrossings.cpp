// Bucket-grid crossing search: every segment is listed in each grid cell it passes; a crossing
// is counted in the cell that holds it.
#include "geometry/SegmentCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/DGeom.h"

namespace {

// Share of each segment's length near its ends where a meeting counts as touching.
constexpr double end_margin = 1e-9;
// Upper bound on the cells per axis, so cell numbers stay well inside 64 bits.
constexpr double max_cells = 1e8;

}  // namespace

void SegmentCrossings::add(const DPoint2& a, const DPoint2& b, int tag) {
  if (a.x == b.x && a.y == b.y) return;
  segments.push_back(Segment{a, b, tag});
}

bool SegmentCrossings::first(Crossing& out) const {
  const size_t n = segments.size();
  if (n < 2) return false;
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY, sizes = 0;
  for (const Segment& s : segments) {
    for (const DPoint2& p : {s.a, s.b}) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    const double size = std::max(std::fabs(s.b.x - s.a.x), std::fabs(s.b.y - s.a.y));
    if (std::isfinite(size)) sizes += size;
  }
  if (!(xmin <= xmax)) return false;
  // Cells about twice the mean segment size hold a few segments each wherever the segments
  // lie, whether they fill the box or follow a curve through it.
  const double extent = std::max(xmax - xmin, ymax - ymin);
  double w = 2 * sizes / static_cast<double>(n);
  if (!(w >= extent / max_cells)) w = extent / max_cells;
  if (!(w > 0)) w = 1;
  const int64_t columns = static_cast<int64_t>((xmax - xmin) / w) + 1;
  auto cell = [&](double v, double lo) -> int64_t {
    if (!std::isfinite(v)) return 0;
    return std::clamp(static_cast<int64_t>((v - lo) / w), int64_t{0}, static_cast<int64_t>(max_cells));
  };
  // (cell number, segment) for every cell a segment passes, sorted by cell: a segment is
  // walked in pieces no longer than a cell, each piece's box widened by a hair so that a
  // crossing computed a rounding away from a cell's side still finds both segments there.
  const double hair = w * 1e-6;
  std::vector<std::pair<int64_t, int>> members;
  members.reserve(3 * n);
  for (size_t k = 0; k < n; ++k) {
    const Segment& s = segments[k];
    const double size = std::max(std::fabs(s.b.x - s.a.x), std::fabs(s.b.y - s.a.y));
    const int64_t pieces = std::isfinite(size) ? std::max<int64_t>(1, static_cast<int64_t>(std::ceil(size / w))) : 1;
    for (int64_t t = 0; t < pieces; ++t) {
      const double f0 = static_cast<double>(t) / pieces, f1 = static_cast<double>(t + 1) / pieces;
      const double x0 = s.a.x + f0 * (s.b.x - s.a.x), x1 = s.a.x + f1 * (s.b.x - s.a.x);
      const double y0 = s.a.y + f0 * (s.b.y - s.a.y), y1 = s.a.y + f1 * (s.b.y - s.a.y);
      const int64_t i0 = cell(std::min(x0, x1) - hair, xmin), i1 = cell(std::max(x0, x1) + hair, xmin);
      const int64_t j0 = cell(std::min(y0, y1) - hair, ymin), j1 = cell(std::max(y0, y1) + hair, ymin);
      for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i) members.push_back({j * columns + i, static_cast<int>(k)});
    }
  }
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  bool found = false;
  auto better = [&](const Crossing& c) {
    if (!found) return true;
    if (c.first != out.first) return c.first < out.first;
    if (c.second != out.second) return c.second < out.second;
    return c.point.x < out.point.x || (c.point.x == out.point.x && c.point.y < out.point.y);
  };
  for (size_t g = 0; g < members.size();) {
    size_t end = g;
    while (end < members.size() && members[end].first == members[g].first) ++end;
    const int64_t here = members[g].first;
    for (size_t u = g; u < end; ++u)
      for (size_t v = u + 1; v < end; ++v) {
        const int ku = members[u].second, kv = members[v].second;
        const Segment& p = segments[static_cast<size_t>(ku)];
        const Segment& q = segments[static_cast<size_t>(kv)];
        if (p.tag == q.tag) continue;
        Crossing hit;
        if (!DGeom::segment_cross(p.a, p.b, q.a, q.b, hit.point, end_margin)) continue;
        // A pair meeting in several cells counts in the cell of its crossing only.
        if (cell(hit.point.y, ymin) * columns + cell(hit.point.x, xmin) != here) continue;
        hit.first = std::min(p.tag, q.tag), hit.second = std::max(p.tag, q.tag);
        if (better(hit)) out = hit, found = true;
      }
    g = end;
  }
  return found;
}

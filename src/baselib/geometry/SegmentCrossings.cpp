// Bucket-grid crossing search: every segment is listed in each grid cell its box touches; a
// pair is tested once, in the first cell both boxes share.
#include "geometry/SegmentCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/DGeom.h"

namespace {

// Share of each segment's length near its ends where a meeting counts as touching.
constexpr double end_margin = 1e-9;
// Upper bound on the cells per axis, so the grid stays small for any count.
constexpr int max_cells = 4096;

}  // namespace

void SegmentCrossings::add(const DPoint2& a, const DPoint2& b, int tag) {
  if (a.x == b.x && a.y == b.y) return;
  segments.push_back(Segment{a, b, tag});
}

bool SegmentCrossings::first(Crossing& out) const {
  const size_t n = segments.size();
  if (n < 2) return false;
  double xmin = segments[0].a.x, xmax = xmin, ymin = segments[0].a.y, ymax = ymin;
  for (const Segment& s : segments)
    for (const DPoint2& p : {s.a, s.b}) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
  const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, max_cells);
  const double wx = xmax > xmin ? (xmax - xmin) / side : 1, wy = ymax > ymin ? (ymax - ymin) / side : 1;
  auto cell = [&](double v, double lo, double w) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(static_cast<int>((v - lo) / w), 0, side - 1);
  };
  // Cell lists in one array (counting sort by cell).
  std::vector<int> start(static_cast<size_t>(side) * side + 1, 0);
  auto range = [&](const Segment& s, int& i0, int& i1, int& j0, int& j1) {
    i0 = cell(std::min(s.a.x, s.b.x), xmin, wx), i1 = cell(std::max(s.a.x, s.b.x), xmin, wx);
    j0 = cell(std::min(s.a.y, s.b.y), ymin, wy), j1 = cell(std::max(s.a.y, s.b.y), ymin, wy);
  };
  for (const Segment& s : segments) {
    int i0, i1, j0, j1;
    range(s, i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) ++start[static_cast<size_t>(j) * side + i + 1];
  }
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<int> members(static_cast<size_t>(start.back()));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (size_t k = 0; k < n; ++k) {
    int i0, i1, j0, j1;
    range(segments[k], i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) members[static_cast<size_t>(fill[static_cast<size_t>(j) * side + i]++)] = static_cast<int>(k);
  }
  bool found = false;
  auto better = [&](const Crossing& c) {
    if (!found) return true;
    if (c.first != out.first) return c.first < out.first;
    if (c.second != out.second) return c.second < out.second;
    return c.point.x < out.point.x || (c.point.x == out.point.x && c.point.y < out.point.y);
  };
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const size_t c = static_cast<size_t>(j) * side + i;
      for (int u = start[c]; u < start[c + 1]; ++u)
        for (int v = u + 1; v < start[c + 1]; ++v) {
          const Segment& p = segments[static_cast<size_t>(members[static_cast<size_t>(u)])];
          const Segment& q = segments[static_cast<size_t>(members[static_cast<size_t>(v)])];
          if (p.tag == q.tag) continue;
          // Each pair is tested in the first cell both boxes share only.
          int pi0, pi1, pj0, pj1, qi0, qi1, qj0, qj1;
          range(p, pi0, pi1, pj0, pj1);
          range(q, qi0, qi1, qj0, qj1);
          if (std::max(pi0, qi0) != i || std::max(pj0, qj0) != j) continue;
          Crossing hit;
          if (!DGeom::segment_cross(p.a, p.b, q.a, q.b, hit.point, end_margin)) continue;
          hit.first = std::min(p.tag, q.tag), hit.second = std::max(p.tag, q.tag);
          if (better(hit)) out = hit, found = true;
        }
    }
  return found;
}

// Open paths are found by counting, per region, the region's own edges at each joint; regions
// without area by their points lying on one line; crossings by a bucket grid over the edges
// as polylines.
#include "domain/DomainCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "geometry/SegmentCrossings.h"

namespace {

// Pieces of a curved edge in the line test and the crossing polylines.
constexpr int curve_pieces = 24;
// Points off a region's line by less than this share of its extent count as on it.
constexpr double on_line_share = 1e-9;

bool checked_kind(const Region& r) { return r.kind == includereg || r.kind == excludereg; }

// The points along edge e from its start joint to its end joint (reversed when walked
// backwards), the far joint last.
void edge_points(const Domain& d, int signed_edge, std::vector<DPoint2>& out, bool far_end) {
  const Edge& e = (*d.edges)[std::abs(signed_edge)];
  const DPoint3& a = (*d.joints)[e.start].position;
  const DPoint3& b = (*d.joints)[e.end].position;
  std::vector<DPoint2> points{{a.x, a.y}};
  if (e.type != line_edge && e.length > 0)
    for (int k = 1; k < curve_pieces; ++k) {
      DPoint3 p = a;
      e.point_at_length3(p, e.length * k / curve_pieces);
      points.push_back({p.x, p.y});
    }
  points.push_back({b.x, b.y});
  if (signed_edge < 0) std::reverse(points.begin(), points.end());
  out.insert(out.end(), points.begin(), far_end ? points.end() : points.end() - 1);
}

// The x-y box of a region's points.
struct Box {
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  bool finite = true;
  void include(const DPoint2& p) {
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  double extent() const { return xmin > xmax ? 0 : std::max(xmax - xmin, ymax - ymin); }
  bool out_of_range() const {
    if (xmin > xmax) return false;
    const double e = extent();
    const double reach = std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin), std::fabs(ymax)});
    return !finite || reach > DomainCheck::largest_extent || e > DomainCheck::largest_extent ||
           (e > 0 && e < DomainCheck::smallest_extent);
  }
};

// True when the points lie on one straight line (or are one point, or none): the line
// through the first point and the point farthest from it leaves every point within a tiny
// share of that distance.
bool on_one_line(const std::vector<DPoint2>& points) {
  if (points.empty()) return true;
  const DPoint2& a = points[0];
  DPoint2 b = a;
  double far = 0;
  for (const DPoint2& p : points)
    if (std::hypot(p.x - a.x, p.y - a.y) > far) far = std::hypot(p.x - a.x, p.y - a.y), b = p;
  if (!(far > 0)) return true;
  for (const DPoint2& p : points) {
    const double off = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / far;
    if (std::fabs(off) > on_line_share * far) return false;
  }
  return true;
}

// The region whose path made the edge (the first whose loops hold one of the edge's loops),
// else the region on its left or right.
int owner(const Domain& d, const Edge& e) {
  if (d.regions)
    for (int r = 1; r <= d.regions->count; ++r) {
      const LVector& loops = (*d.regions)[r].loops;
      for (int k = 1; k <= e.bloops.length; ++k)
        if (loops.find(e.bloops[k]) > 0) return r;
    }
  return e.left_region > 0 ? e.left_region : e.right_region;
}

}  // namespace

std::string DomainCheck::region_name(const Domain& d, int r) {
  BString text;
  d.region_label(text, r);
  std::string s = text.c_str();
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

int DomainCheck::open_end(const Domain& d, int r) {
  if (!d.regions || !d.loops || !d.edges || !d.joints || r < 1 || r > d.regions->count) return 0;
  const Region& region = (*d.regions)[r];
  std::vector<int> edges;  // the region's edge numbers, once per loop entry
  std::vector<int> stops;  // the far joint of each path's last edge
  for (int l = 1; l <= region.loops.length; ++l) {
    const Loop& loop = (*d.loops)[region.loops[l]];
    for (int k = 1; k <= loop.edges.length; ++k) {
      const int e = std::abs(loop.edges[k]);
      if ((*d.edges)[e].start != (*d.edges)[e].end) edges.push_back(e);
    }
    if (loop.edges.length > 0) {
      const int s = loop.edges[loop.edges.length];
      const Edge& e = (*d.edges)[std::abs(s)];
      stops.push_back(s > 0 ? e.end : e.start);
    }
  }
  // A free joint (one edge of the region there) ends a path that stops short of closing. A
  // line that stops inside the region is one too: the region's inside is the parity of the
  // crossings of its edges, so such a line would turn part of the region inside out. A line
  // from side to side, meeting the outline at both ends, is no free end.
  std::map<int, int> degree;
  for (int e : edges) ++degree[(*d.edges)[e].start], ++degree[(*d.edges)[e].end];
  for (int j : stops)
    if (degree[j] == 1) return j;
  for (const auto& [j, count] : degree)
    if (count == 1) return j;
  return 0;
}

std::optional<DomainCheck::Fault> DomainCheck::open_boundary(const Domain& d) {
  if (!d.regions || !d.joints) return std::nullopt;
  for (int r = 1; r <= d.regions->count; ++r) {
    if (!checked_kind((*d.regions)[r])) continue;
    const int open = open_end(d, r);
    if (!open) continue;
    const Joint& j = (*d.joints)[open];
    char text[400];
    snprintf(text, sizeof text, "%s Boundary is open at (%g, %g)\nEnd the path with TO CLOSE",
             region_name(d, r).c_str(), j.position.x, j.position.y);
    return Fault{text, j.where};
  }
  return std::nullopt;
}

std::optional<DomainCheck::Fault> DomainCheck::degenerate_region(const Domain& d) {
  if (!d.regions || !d.loops || !d.edges || !d.joints) return std::nullopt;
  std::vector<DPoint2> points;
  for (int r = 1; r <= d.regions->count; ++r) {
    const Region& region = (*d.regions)[r];
    if (!checked_kind(region)) continue;
    points.clear();
    for (int l = 1; l <= region.loops.length; ++l) {
      const Loop& loop = (*d.loops)[region.loops[l]];
      for (int k = 1; k <= loop.edges.length; ++k) edge_points(d, loop.edges[k], points, k == loop.edges.length);
    }
    Box box;
    for (const DPoint2& p : points) box.include(p);
    char text[400];
    if (box.out_of_range()) {
      snprintf(text, sizeof text,
               "%s spans %g x %g at (%g, %g): sizes and coordinates must lie within %g to %g",
               region_name(d, r).c_str(), box.xmax - box.xmin, box.ymax - box.ymin, box.xmin, box.ymin,
               smallest_extent, largest_extent);
      return Fault{text, region.where};
    }
    if (on_one_line(points)) {
      snprintf(text, sizeof text, "%s encloses no area", region_name(d, r).c_str());
      return Fault{text, region.where};
    }
  }
  return std::nullopt;
}

std::optional<DomainCheck::Fault> DomainCheck::crossing(const Domain& d) {
  if (!d.edges || !d.joints) return std::nullopt;
  SegmentCrossings finder;
  std::vector<DPoint2> points;
  for (int e = 1; e <= d.edges->count; ++e) {
    const Edge& edge = (*d.edges)[e];
    if (!edge.alive() || edge.start == edge.end) continue;
    points.clear();
    edge_points(d, e, points, true);
    for (size_t i = 0; i + 1 < points.size(); ++i) finder.add(points[i], points[i + 1], e);
  }
  SegmentCrossings::Crossing hit;
  if (!finder.first(hit)) return std::nullopt;
  const Edge& a = (*d.edges)[hit.first];
  const Edge& b = (*d.edges)[hit.second];
  const int ra = owner(d, a), rb = owner(d, b);
  char text[400];
  if (ra == rb || ra == 0 || rb == 0)
    snprintf(text, sizeof text, "%s Boundary crosses itself at (%g, %g)", region_name(d, ra ? ra : rb).c_str(),
             hit.point.x, hit.point.y);
  else
    snprintf(text, sizeof text, "%s Boundary crosses %s Boundary at (%g, %g)", region_name(d, ra).c_str(),
             region_name(d, rb).c_str(), hit.point.x, hit.point.y);
  return Fault{text, b.where};
}

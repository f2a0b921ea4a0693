// Test helper: a 2D domain of polygon regions built from line edges (shared edges reused),
// with its record lists owned here and the region boxes fitted.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "text/TextLoc.h"
#include "domain/Edge.h"
#include "domain/Tolerances.h"
#include "support/DomainRecords.h"

struct PolygonDomain : DomainRecords {
  PolygonDomain() {
    domain.dimension = 2;
    domain.tolerances.fuzz = 1e-9;
    domain.tolerances.jointx = domain.tolerances.jointy = domain.tolerances.jointz = 1e-9;
  }
  // Fits the tolerance record to the joints' box as the parser would, with the explicit merge
  // distance (gridlock and per-axis joint tolerances), 0 for the fitted fuzz.
  void fit(double merge) {
    for (int j = 1; j <= joints.count; ++j) {
      const DPoint3& p = joints[j].position;
      domain.tolerances.bounds.include3(p.x, p.y, p.z);
    }
    domain.tolerances.mergedist = domain.tolerances.xmergedist = merge;
    domain.tolerances.ymergedist = domain.tolerances.zmergedist = merge;
    domain.tolerances.fit_to_size();
  }
  // The joint at (x, y), made once.
  int joint(double x, double y) {
    const int j = joints.find_joint({x, y, 0}, {1e-12, 1e-12, 1e-12});
    return j != 0 ? j : joints.add_joint({x, y, 0}, 0);
  }
  // A line edge inside region r (a feature of it).
  int inner_line(double x0, double y0, double x1, double y1, int r) {
    const int e = edges.make_line_edge(joint(x0, y0), joint(x1, y1), domain.tolerances, BString());
    edges[e].regions.push(r);
    edges[e].left_region = edges[e].right_region = r;
    edges.joinings();
    return e;
  }
  // A region of the kind bounded by the closed polygon through the points; returns its number.
  int polygon(std::initializer_list<std::pair<double, double>> points, int kind = includereg) {
    return polygon(std::vector<std::pair<double, double>>(points), kind);
  }
  int polygon(const std::vector<std::pair<double, double>>& points, int kind = includereg) {
    return polygon(points, {}, kind);
  }
  // The same with curved sides: side i (from point i to point i + 1) is an arc of signed
  // radius radii[i] (positive: centre to the left of the side) where that is nonzero.
  int polygon(const std::vector<std::pair<double, double>>& points, const std::vector<double>& radii,
              int kind = includereg) {
    const int r = regions.add_region(kind, 0, 0);
    const int loop = loops.new_loop();
    regions[r].loops.push(loop);
    const std::pair<double, double>* p = points.data();
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
      const int a = joint(p[i].first, p[i].second);
      const int b = joint(p[(i + 1) % n].first, p[(i + 1) % n].second);
      const double radius = i < static_cast<int>(radii.size()) ? radii[i] : 0;
      const int e = radius != 0 ? edges.make_arc_edge(a, b, 0, 2, {}, radius, 0, domain.tolerances, TextLoc(), BString())
                                : edges.make_line_edge(a, b, domain.tolerances, BString());
      loops.add_edge(loop, e);
      Edge& edge = edges[e < 0 ? -e : e];
      if (edge.regions.find(r) == 0) edge.regions.push(r);
      if (e > 0) edge.left_region = r; else edge.right_region = r;
    }
    domain.bound_regions();
    edges.joinings();
    return r;
  }
  // Turns edge e into a cubic spline between its joints whose second derivative is m at
  // both ends (a bow of about length^2 |m| / 8 at its middle), of the given arc length.
  void bow_to_spline(int e, double mx, double my, double length) {
    Edge& edge = edges[e];
    const DPoint3 &p = joints[edge.start].position, &q = joints[edge.end].position;
    edge.type = cubic_edge;
    edge.flags |= edge_curve;
    edge.length = length;
    edge.spline.set(p.x, p.y, q.x, q.y, mx, my, mx, my, length);
    edge.bound_box();
  }
};

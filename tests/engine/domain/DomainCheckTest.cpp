// Checks of a plane domain before meshing: a region's path that stops short of closing (alone,
// beside the region's closed outline, or inside it) is named at the point where it stops,
// while a line across a region from side to side passes; a region on one line or of one point encloses no area,
// sizes beyond the mesher's range are refused, and live edges that still cross between their
// joints (a spline through a line) are found; sound domains (nested, touching, holed, arcs,
// paths closing each other, open features) pass all three.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/DomainCheck.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "support/PolygonDomain.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// An open path of region r through the points (a new loop), each joint at the script line
// of its own point (line 10, 11, ...).
void path(PolygonDomain& d, int r, const Points& points) {
  const int loop = d.loops.new_loop();
  d.regions[r].loops.push(loop);
  for (size_t i = 0; i < points.size(); ++i) {
    const int j = d.joint(points[i].first, points[i].second);
    d.joints[j].where = TextLoc(nullptr, 10 + static_cast<int>(i), 1, 10 + static_cast<int>(i), 2);
    if (i == 0) continue;
    const int a = d.joint(points[i - 1].first, points[i - 1].second);
    const int e = d.edges.make_line_edge(a, j, d.domain.tolerances, BString());
    d.loops.add_edge(loop, e);
    d.edges[e < 0 ? -e : e].left_region = r;
  }
  d.domain.bound_regions();
  d.edges.joinings();
}

int region(PolygonDomain& d, int kind = includereg) {
  const int r = d.regions.add_region(kind, 0, 0);
  d.regions[r].where = TextLoc(nullptr, 5, 3, 5, 9);
  return r;
}

struct Case {
  const char* what;
  std::function<void(PolygonDomain&)> build;
  std::string text;  // empty: no fault
  int line;          // the fault's script line
};

std::string described(const std::optional<DomainCheck::Fault>& fault) {
  return fault ? fault->text + " @" + std::to_string(fault->where.start_line) : "";
}

void run(const Case (&cases)[], size_t n, std::optional<DomainCheck::Fault> (*check)(const Domain&)) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    PolygonDomain d;
    c.build(d);
    const std::string expected = c.text.empty() ? "" : c.text + " @" + std::to_string(c.line);
    EXPECT_EQ(described(check(d.domain)), expected) << c.what;
  }
}

// Domains every check accepts.
const Case sound[] = {
    {"a square", [](PolygonDomain& d) { d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }, "", 0},
    {"a square inside a square",
     [](PolygonDomain& d) {
       d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
       d.polygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
     },
     "", 0},
    {"two squares sharing a side",
     [](PolygonDomain& d) {
       d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
       d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
     },
     "", 0},
    {"a disk of two half-circle arcs", [](PolygonDomain& d) { d.polygon({{-1, 0}, {1, 0}}, {1, 1}); }, "", 0},
    {"a region of two paths that close each other",
     [](PolygonDomain& d) {
       const int r = region(d);
       path(d, r, {{0, 0}, {1, 0}, {1, 1}});
       path(d, r, {{1, 1}, {0, 1}, {0, 0}});
     },
     "", 0},
    {"a hole: two loops of one region",
     [](PolygonDomain& d) {
       const int r = region(d);
       path(d, r, {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}});
       path(d, r, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}});
     },
     "", 0},
    {"a line across a region from side to side",
     [](PolygonDomain& d) {
       const int r = region(d);
       path(d, r, {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0}});
       path(d, r, {{0.5, 0}, {0.5, 1}});
     },
     "", 0},
    {"an open feature path",
     [](PolygonDomain& d) {
       d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
       path(d, region(d, featurereg), {{0.2, 0.2}, {0.8, 0.5}});
     },
     "", 0},
};

}  // namespace

TEST(DomainCheck, SoundDomainsPassEveryCheck) {
  for (auto check : {DomainCheck::open_boundary, DomainCheck::degenerate_region, DomainCheck::crossing})
    run(sound, std::size(sound), check);
}

TEST(DomainCheck, AnOpenPathIsNamedWhereItStops) {
  const Case cases[] = {
      {"a path from (0,0) that stops at (0,1)",
       [](PolygonDomain& d) { path(d, region(d), {{0, 0}, {2, 0}, {2, 1}, {0, 1}}); },
       "Region 1 Boundary is open at (0, 1)\nEnd the path with TO CLOSE", 13},
      {"the second of two regions",
       [](PolygonDomain& d) {
         d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
         path(d, region(d), {{1, 1}, {2, 1}, {2, 2}});
       },
       "Region 2 Boundary is open at (2, 2)\nEnd the path with TO CLOSE", 12},
      {"a second piece of a region left open beside its closed square",
       [](PolygonDomain& d) {
         const int r = region(d);
         path(d, r, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
         path(d, r, {{5, 5}, {6, 5}, {6, 6}, {5, 6}});
       },
       "Region 1 Boundary is open at (5, 6)\nEnd the path with TO CLOSE", 13},
      // The region's inside is the parity of its edges' crossings: a line stopping inside it
      // would turn part of it inside out.
      {"a line from a region's side into it",
       [](PolygonDomain& d) {
         const int r = region(d);
         path(d, r, {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
         path(d, r, {{0.5, 0}, {0.5, 0.5}});
       },
       "Region 1 Boundary is open at (0.5, 0.5)\nEnd the path with TO CLOSE", 11},
      {"a named excluded region",
       [](PolygonDomain& d) {
         d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
         const int r = region(d, excludereg);
         d.regions[r].name = BString("slot");
         path(d, r, {{1, 1}, {2, 1}});
       },
       "Region 2('slot') Boundary is open at (2, 1)\nEnd the path with TO CLOSE", 11},
  };
  run(cases, std::size(cases), DomainCheck::open_boundary);
}

TEST(DomainCheck, RegionsWithoutAreaOrBeyondTheMeshersRangeAreRefused) {
  const Case cases[] = {
      {"three points on one line",
       [](PolygonDomain& d) { path(d, region(d), {{0, 0}, {1, 0}, {2, 0}, {0, 0}}); },
       "Region 1 encloses no area", 5},
      {"a region of one point",
       [](PolygonDomain& d) {
         const int r = region(d);
         d.regions[r].loops.push(d.loops.new_loop());
         d.joint(0, 0);
       },
       "Region 1 encloses no area", 5},
      {"a region without paths",
       [](PolygonDomain& d) {
         d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         region(d);
       },
       "Region 2 encloses no area", 5},
      {"a square of side 1e120",
       [](PolygonDomain& d) { path(d, region(d), {{0, 0}, {1e120, 0}, {1e120, 1e120}, {0, 0}}); },
       "Region 1 spans 1e+120 x 1e+120 at (0, 0): sizes and coordinates must lie within 1e-100 to 1e+100", 5},
      {"a square of side 1e-120",
       [](PolygonDomain& d) {
         const int r = region(d);
         const int loop = d.loops.new_loop();
         d.regions[r].loops.push(loop);
         const int j[3] = {d.joints.add_joint({0, 0, 0}, 0), d.joints.add_joint({1e-120, 0, 0}, 0),
                           d.joints.add_joint({1e-120, 1e-120, 0}, 0)};
         for (int k = 0; k < 3; ++k) d.loops.add_edge(loop, d.edges.make_line_edge(j[k], j[(k + 1) % 3], d.domain.tolerances, BString()));
       },
       "Region 1 spans 1e-120 x 1e-120 at (0, 0): sizes and coordinates must lie within 1e-100 to 1e+100", 5},
      {"a unit square far out at 1e120",
       [](PolygonDomain& d) { path(d, region(d), {{1e120, 0}, {1e120 + 1, 0}, {1e120, 1}, {1e120, 0}}); },
       "Region 1 spans 0 x 1 at (1e+120, 0): sizes and coordinates must lie within 1e-100 to 1e+100", 5},
  };
  run(cases, std::size(cases), DomainCheck::degenerate_region);
}

TEST(DomainCheck, EdgesCrossingBetweenTheirJointsAreFound) {
  const Case cases[] = {
      // The bottom of region 2 a spline y = 1.2 + s (s - 2.3) / 2 along its length s, x running
      // from 1 to 3: it meets region 1's top y = 1 at s = 0.18952, x = 1.16480 (the polyline
      // through 25 points of the curve: 1.1649).
      {"a spline through another region's side",
       [](PolygonDomain& d) {
         d.polygon({{0, 0}, {4, 0}, {4, 1}, {0, 1}});
         d.polygon({{1, 1.2}, {3, 1.2}, {3, 2}, {1, 2}});
         const int bottom = d.regions[2].loops.length > 0 ? std::abs(d.loops[d.regions[2].loops[1]].edges[1]) : 0;
         d.edges[bottom].where = TextLoc(nullptr, 21, 1, 21, 9);
         d.bow_to_spline(bottom, 0, 1.0, 2.3);
       },
       "Region 1 Boundary crosses Region 2 Boundary at (1.1649, 1)", 21},
      // The bottom a spline y = -1.5 s (s - 2.9), x from 0 to 2: it meets the top y = 0.5 at
      // s = 0.11992, x = 0.082703 (the polyline: 0.0827173).
      {"a spline side through its own region's side",
       [](PolygonDomain& d) {
         d.polygon({{0, 0}, {2, 0}, {2, 0.5}, {0, 0.5}});
         d.edges[1].where = TextLoc(nullptr, 30, 1, 30, 9);
         d.edges[3].where = TextLoc(nullptr, 32, 1, 32, 9);
         d.bow_to_spline(1, 0, -3.0, 2.9);
       },
       "Region 1 Boundary crosses itself at (0.0827173, 0.5)", 32},
  };
  run(cases, std::size(cases), DomainCheck::crossing);
}

// Tests of meshing plane domains with the 2D front: a table of domains (square, L-shape, disc,
// square with a hole, two regions on one interface, hourglass, interior fixed points) checked
// for positive cells, exact area, Euler's count, the consistency check and bit-identical
// reruns; the pinched-node split; bad boundaries; seeded generated domains; seeded fixed points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"
#include "problem/StatusPlot.h"
#include "support/DialogRecord.h"
#include "support/FrontFixture.h"
#include "support/PolygonMeshing.h"
#include "support/PolygonSound.h"
#include "support/Raised.h"

namespace {

using namespace polygon_meshing;

struct DomainCase {
  const char* name;
  std::function<void(Meshing&)> build;
  double area;
  int holes;
};

const std::vector<DomainCase>& domain_cases() {
  static const std::vector<DomainCase> cases = {
      {"unit square", [](Meshing& s) { s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }, 1.0, 0},
      {"L-shape", [](Meshing& s) { s.d.polygon({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}); }, 3.0, 0},
      {"disc", [](Meshing& s) { s.d.polygon(circle(0, 0, 1, 48)); }, area_of(circle(0, 0, 1, 48)), 0},
      {"square with a hole",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         hole(s, {{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}}, 1);
       },
       1 - 0.16, 1},
      {"two regions",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         s.d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
       },
       2.0, 0},
      {"hourglass", [](Meshing& s) { s.d.polygon({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}); }, 2.0, 0},
      {"fixed point",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         s.fixed_point(0.37, 0.41);
       },
       1.0, 0},
      // A fixed point of the second region close to the interface: the first region's front
      // must leave it alone.
      {"fixed point by an interface",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         s.d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
         s.fixed_point(1.03, 0.52);
       },
       2.0, 0},
      // Two fixed points a tenth of the spacing apart: the front links the second and its
      // cells pass over the first, which is then split into the cell holding it.
      {"fixed point the front passes over",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         s.fixed_point(0.5, 0.5);
         s.fixed_point(0.51, 0.5);
       },
       1.0, 0},
      // A fixed point a hundredth of the spacing from a corner: the corner's cut covers it,
      // and the front beside the cut must not reach back over that cell to link it.
      {"fixed point by a corner",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         s.fixed_point(0.001, 0.001);
       },
       1.0, 0},
      // Two fixed points on the diagonal from a corner (among others): the one no front reached
      // lies on a side of its cell, which is split with the cell beyond that side.
      {"fixed points in line with a corner",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         s.fixed_point(5.6475857462444578e-05, 5.6475857462444578e-05);
         s.fixed_point(0.7396243228010726, 0.07909166729811043);
         s.fixed_point(1.8593623461084469e-05, 1.8593623461084469e-05);
         s.fixed_point(0.30749826170004568, 0.99997902569360875);
         s.fixed_point(0.29902083490675208, 0.42384812005885242);
         s.fixed_point(0.2208324228226794, 0.065531523095962996);
       },
       1.0, 0},
      // Four fixed points a fifth of the spacing apart.
      {"cluster of fixed points",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         s.fixed_point(0.5, 0.5);
         s.fixed_point(0.52, 0.5);
         s.fixed_point(0.5, 0.52);
         s.fixed_point(0.52, 0.52);
       },
       1.0, 0},
  };
  return cases;
}

TEST(Mesh2d, DomainTable) {
  for (const DomainCase& c : domain_cases()) {
    std::vector<double> first;
    for (const bool scans : {false, true, false}) {
      Meshing s;
      s.scans = scans;
      c.build(s);
      ASSERT_TRUE(s.run()) << c.name;
      expect_sound(s, c.area, c.holes, c.name);
      EXPECT_EQ(s.pde.stop_code.load(), 0);
      s.mesh->build_side_lists(false);
      EXPECT_EQ(s.mesh->check_mesh("front", 0x13f, 0), "") << c.name;
      // Every joint, fixed points included, is a live node of the mesh at its own place.
      for (int j = 1; j <= s.d.joints.count; ++j) {
        const int P = s.mesh->jnodelist[j][1];
        EXPECT_TRUE(s.mesh->node_live(P)) << c.name << " joint " << j;
        EXPECT_GT(s.mesh->nodecells[P].length, 0) << c.name << " joint " << j;
        EXPECT_EQ(s.mesh->pos[P].x, s.d.joints[j].position.x) << c.name << " joint " << j;
        EXPECT_EQ(s.mesh->pos[P].y, s.d.joints[j].position.y) << c.name << " joint " << j;
      }
      // Reruns, and the scans in place of the bins, give the same mesh bit for bit.
      std::vector<double> table;
      for (int n = 1; n <= s.mesh->nnodes; ++n) table.insert(table.end(), {s.mesh->pos[n].x, s.mesh->pos[n].y});
      for (int k = 1; k <= s.mesh->ncells; ++k)
        for (int v = 1; v <= 3; ++v) table.push_back(s.mesh->nodix(k, v));
      if (first.empty())
        first = table;
      else
        EXPECT_TRUE(table == first) << c.name << (scans ? " scans" : " rerun");
    }
  }
}

// The point no front reached is split into the cell holding it: it ends with exactly the
// three cells of the split, which fill that cell; the point the front linked has more.
TEST(Mesh2d, AFixedPointNoFrontReachedSplitsItsCell) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.fixed_point(0.5, 0.5);
  s.fixed_point(0.51, 0.5);
  ASSERT_TRUE(s.run());
  const CompMesh& mesh = *s.mesh;
  const int passed = mesh.jnodelist[5][1], linked = mesh.jnodelist[6][1];
  ASSERT_EQ(mesh.nodecells[passed].length, 3);
  EXPECT_GT(mesh.nodecells[linked].length, 3);
  // The three cells share the point and together make one triangle of the other corners.
  std::set<int> corners;
  double area = 0;
  for (int k = 1; k <= 3; ++k) {
    const int c = mesh.nodecells[passed][k];
    DPoint3 p[3];
    for (int v = 0; v < 3; ++v) {
      const int n = mesh.nodix(c, v + 1);
      p[v] = mesh.pos[n];
      if (n != passed) corners.insert(n);
    }
    area += 0.5 * DPoint::cross(p[1] - p[0], p[2] - p[0]).z;
  }
  ASSERT_EQ(corners.size(), 3u);
  std::vector<DPoint3> q;
  for (const int n : corners) q.push_back(mesh.pos[n]);
  EXPECT_NEAR(area, 0.5 * std::fabs(DPoint::cross(q[1] - q[0], q[2] - q[0]).z), 1e-15);
}

TEST(Mesh2d, MeshAreaOfTheUnitSquare) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  ASSERT_TRUE(s.run());
  s.m->mesh_area();
  EXPECT_NEAR(s.mesh->meshtarget, 1.0, 1e-15);
}

// With a side panel the mesher starts the gauge in percent, moves it in whole percents up to
// the full area, and plots the node and cell counts as they grow; the console shows nothing.
TEST(Mesh2d, MeshingProgressGoesToTheSidePanel) {
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "desktop");
    side_panel_calls().clear();
    reset_side_panel_plots();
    int panel = 0;
    Meshing s;
    s.pde.console = console;
    s.pde.side_panel = console ? nullptr : &panel;
    s.spacing = [](double, double) { return 0.05; };
    s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_TRUE(s.run());
    const std::vector<std::string> calls = side_panel_calls();
    side_panel_calls().clear();
    if (console) {
      EXPECT_TRUE(calls.empty()) << calls.front();
      continue;
    }
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(calls.front(), "progress 1 Mesh Generation 201") << "maximum 100, percent mode";
    int last = 0;
    for (size_t i = 1; i < calls.size(); ++i) {
      int n = 0;
      ASSERT_EQ(sscanf(calls[i].c_str(), "progress 2 - %d", &n), 1) << calls[i];
      EXPECT_GT(n, last) << "whole-percent steps only";
      last = n;
    }
    EXPECT_GE(last, 99);
    EXPECT_LE(last, 100);
    const StatusPlot& plot = side_panel_plot(StatusPlot::nodes_plot);
    ASSERT_EQ(plot.traces(), 2);
    ASSERT_EQ(plot.points(0), static_cast<int>(calls.size()) - 1);
    ASSERT_EQ(plot.points(1), plot.points(0));
    for (int j = 1; j < plot.points(0); ++j) EXPECT_GT(plot.y(1, j), plot.y(1, j - 1)) << "cells grow";
    EXPECT_LE(plot.y(0, plot.points(0) - 1), s.mesh->nnodes);
  }
  reset_side_panel_plots();
}

// A desktop job run for its domain only pauses after each region with its number and name;
// the console, or a normal run, does not.
TEST(Mesh2d, DomainOnlyRunsPauseAfterEachRegion) {
  struct Case {
    bool console;
    int run_mode;
    std::vector<std::string> pauses;
  };
  const std::vector<Case> cases = {{false, 1, {"Region 1", "Region 2\ncore"}}, {true, 1, {}}, {false, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "console " << c.console << " mode " << c.run_mode);
    paused_texts().clear();
    Meshing s;
    s.pde.console = c.console;
    s.pde.run_mode = static_cast<uint8_t>(c.run_mode);
    s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    s.d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
    (*s.d.domain.regions)[2].name = BString("core");
    ASSERT_TRUE(s.run());
    EXPECT_EQ(paused_texts(), c.pauses);
  }
  paused_texts().clear();
}

TEST(Mesh2d, TheHourglassNodeGetsOneTwin) {
  PDEData pde;
  CompMesh mesh(&pde);
  mesh.set_dim_order(2, 1, 1);
  NodeFront2d m(pde, &mesh, nullptr, 1, 1);
  m.region = 1;
  // Two triangles of one region touching at the target node P = (1, 1).
  const Points at = {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}};
  std::vector<int> t;
  for (const auto& [x, y] : at) t.push_back(mesh.new_node({x, y, 0}, 0));
  const int order[] = {0, 1, 2, 3, 4, 2, 0};
  for (int k = 0; k + 1 < 7; ++k) m.activate(t[order[k]], t[order[k + 1]], 1, 1e-9);
  EXPECT_EQ(m.nearcells[3].length, 4);
  ASSERT_TRUE(m.bifurcate(nullptr));
  ASSERT_EQ(m.front->nnodes, 6);
  EXPECT_EQ(m.front->nodekind[6], 2) << "one twin";
  EXPECT_EQ(m.front->parent[6], t[2]);
  EXPECT_EQ(m.front->is_image_pair(3, 6), 1);
  // Each copy moved by 1e-9 (g x (w - v)) into its own triangle: the bottom pair (in from
  // (2,0), out to (0,0)) keeps node 3 and moves by 1e-9 (0, -2); the top pair by 1e-9 (0, 2).
  EXPECT_EQ(m.front->pos[3].y, 1 - 2e-9);
  EXPECT_EQ(m.front->pos[6].y, 1 + 2e-9);
  EXPECT_EQ(m.front->pos[3].x, 1.0);
  EXPECT_EQ(m.front->pos[6].x, 1.0);
  m.front->resolve_nabors1();
  EXPECT_EQ(front_fixture::front_problem(m), "");
}

// The texts of every crossing of two laid-out boundary segments that share no node: where
// a stop for crossing boundaries may be reported.
std::set<std::string> crossing_texts(const Meshing& s) {
  std::vector<std::pair<int, int>> pieces;
  for (int e = 1; e <= s.d.edges.count; ++e) {
    const LVector& list = s.mesh->enodelist[e];
    for (int k = 2; k <= list.length; ++k) pieces.push_back({list[k - 1], list[k]});
  }
  std::set<std::string> out;
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      const auto [a, b] = pieces[i];
      const auto [c, d] = pieces[j];
      if (a == c || a == d || b == c || b == d) continue;
      const DPoint3 &p = s.mesh->pos[a], &q = s.mesh->pos[b], &u = s.mesh->pos[c], &v = s.mesh->pos[d];
      const double den = (q.x - p.x) * (v.y - u.y) - (q.y - p.y) * (v.x - u.x);
      if (den == 0) continue;
      const double t = ((u.x - p.x) * (v.y - u.y) - (u.y - p.y) * (v.x - u.x)) / den;
      const double w = ((u.x - p.x) * (q.y - p.y) - (u.y - p.y) * (q.x - p.x)) / den;
      if (t <= 0 || t >= 1 || w <= 0 || w >= 1) continue;
      char text[120];
      snprintf(text, sizeof text, "Region 1 Boundaries cross at (%g,%g,0)", p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
      out.insert(text);
    }
  return out;
}

TEST(Mesh2d, BadBoundariesStopWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void(Meshing&)> build;
    std::string text;  // empty: one of the crossings of the laid-out segments
  } cases[] = {
      {"crossing",
       [](Meshing& s) { s.d.polygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}}); },
       "Region 1 Boundaries cross at (0.5,0.5,0)"},
      {"broken",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         const int e = s.d.edges.make_line_edge(s.d.joint(0, 0), s.d.joint(0.5, 0.5), s.d.domain.tolerances, BString());
         s.d.edges[e].left_region = 1;
       },
       "Region 1 Boundary is broken at (0,0,0)"},
      // A path of region 1 from (0,0) over (2,0) and (2,1) that stops at (0,1); its first side
      // lies on no region, so the front is open at (2,0) too, but the path stops at (0,1).
      {"open path",
       [](Meshing& s) {
         const int r = s.d.regions.add_region(includereg, 0, 0);
         const int loop = s.d.loops.new_loop();
         s.d.regions[r].loops.push(loop);
         const double points[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
         for (int i = 0; i < 3; ++i) {
           const int e = s.d.edges.make_line_edge(s.d.joint(points[i][0], points[i][1]),
                                                  s.d.joint(points[i + 1][0], points[i + 1][1]),
                                                  s.d.domain.tolerances, BString());
           s.d.loops.add_edge(loop, e);
           if (i > 0) s.d.edges[e].left_region = r;
         }
         s.d.domain.bound_regions();
         s.d.edges.joinings();
       },
       "Region 1 Boundary is broken at (0,1,0)"},
      // The bottom an arc bowing up through the top line (y 1.043 at its middle).
      {"arc through a line", [](Meshing& s) { s.d.polygon({{0, 0}, {3, 0}, {3, 1}, {0, 1}}, {-1.6, 0, 0, 0}); }, ""},
      // The bottom a spline bowing out by 0.3, laid out at 0.5: a hole's corner between the
      // curve and one chord of its layout. The curve misses the hole; the chord cuts it.
      {"spline chord through a hole",
       [](Meshing& s) {
         s.d.polygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}});
         const double length = 3.08;
         s.d.bow_to_spline(1, 0, 8 * 0.3 / (length * length), length);
         const Edge& bottom = s.d.edges[1];
         const DPoint3 a = bottom.point_at_length(1.0), b = bottom.point_at_length(1.5), m = bottom.point_at_length(1.25);
         const double x = 0.5 * (a.x + b.x), y = 0.5 * (0.5 * (a.y + b.y) + m.y);
         hole(s, {{x, y}, {x + 0.3, y + 0.5}, {x - 0.3, y + 0.5}}, 1);
         s.spacing = [](double, double) { return 0.5; };
       },
       ""},
  };
  for (const Case& c : cases) {
    Meshing s;
    s.pde.quiet = true;
    SCOPED_TRACE(c.name);
    c.build(s);
    const std::string text = raised([&] { s.run(); });
    if (!c.text.empty()) {
      EXPECT_EQ(text, c.text) << c.name;
      continue;
    }
    const std::set<std::string> where = crossing_texts(s);
    ASSERT_FALSE(where.empty()) << c.name << ": the layout crosses itself";
    EXPECT_EQ(where.count(text), 1u) << c.name << ": " << text << " (first of " << where.size() << ": " << *where.begin() << ")";
  }
}

TEST(Mesh2d, LoopsLaidOverEachOtherAreRefused) {
  // A second loop of the region inside the first, turning the same way: both fronts fill the
  // inner square.
  Meshing s;
  s.pde.quiet = true;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const Points inner = {{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}};
  for (size_t i = 0; i < inner.size(); ++i) {
    const auto [x0, y0] = inner[i];
    const auto [x1, y1] = inner[(i + 1) % inner.size()];
    const int e = s.d.edges.make_line_edge(s.d.joint(x0, y0), s.d.joint(x1, y1), s.d.domain.tolerances, BString());
    s.d.edges[e].left_region = 1;
  }
  EXPECT_EQ(raised([&] { s.run(); }), "Region 1 Boundaries overlap at (0.35,0.3,0)");
}

TEST(Mesh2d, AFixedPointOutsideTheDomainIsAnErrorAtItsJoint) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.fixed_point(5, 5);
  EXPECT_NE(raised([&] { s.run(); }).find("Unlinked Node at (5,5)!\nIs it Outside Domain?"), std::string::npos);
}

TEST(Mesh2d, ZeroLengthPiecesAreSkipped) {
  Meshing s;
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.duplicate_on = 1;
  ASSERT_TRUE(s.run());
  expect_sound(s, 1.0, 0, "a piece of no length");
  int dead = 0;
  for (int n = 1; n <= s.mesh->nnodes; ++n) dead += s.mesh->node_live(n) ? 0 : 1;
  EXPECT_EQ(dead, 1) << "the second copy leaves the mesh";
}

TEST(Mesh2d, NearlyCoincidentBoundaryNodesMeshWithAWarning) {
  Meshing s;
  s.pde.quiet = false;
  paused_texts().clear();
  s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  s.duplicate_on = 1;
  s.duplicate_gap = 1e-8;  // above the merge tolerance, below 1e-6 of the links
  ASSERT_TRUE(s.run());
  expect_sound(s, 1.0, 0, "nearly coincident");
  ASSERT_FALSE(paused_texts().empty());
  EXPECT_NE(paused_texts()[0].find("Sheet 0 Node 5 Duplicates Node 6"), std::string::npos) << paused_texts()[0];
}

// One generated domain of a family (random draws from rng); its area and hole count.
double make_family(const std::string& name, Meshing& s, int& holes, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  holes = 0;
  if (name == "star") {
    Points p;
    const int n = 7 + static_cast<int>(u(rng) * 20);
    for (int i = 0; i < n; ++i) {
      const double t = 2 * M_PI * i / n, r = 0.5 + u(rng);
      p.push_back({r * std::cos(t), r * std::sin(t)});
    }
    s.d.polygon(p);
    return area_of(p);
  }
  if (name == "disc with holes") {
    const Points outer = circle(0, 0, 2, 40);
    s.d.polygon(outer);
    double area = area_of(outer);
    holes = 1 + static_cast<int>(u(rng) * 2);
    for (int h = 0; h < holes; ++h) {
      const Points inner = circle(-0.8 + 1.6 * h, 0.2 * u(rng), 0.3 + 0.2 * u(rng), 16);
      hole(s, inner, 1);
      area -= area_of(inner);
    }
    return area;
  }
  if (name == "sliver") {
    const double w = 0.02 + 0.05 * u(rng);
    const Points p = {{0, 0}, {1, 0}, {1, w}, {0, w}};
    s.d.polygon(p);
    s.spacing = [](double, double) { return 0.05; };
    return w;
  }
  if (name == "graded") {
    const Points p = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.d.polygon(p);
    const double k = 0.01 + 0.02 * u(rng);
    s.spacing = [k](double x, double y) { return k + 0.2 * std::hypot(x, y); };
    return 1;
  }
  // A notch 10^-3 .. 2 10^-5 of the domain's size on one side (cell sizes to 10^4 apart).
  const double e = std::pow(10.0, -3 - 1.7 * u(rng));
  const Points p = {{0, 0}, {0.5, 0}, {0.5, e}, {0.5 + e, e}, {0.5 + e, 0}, {1, 0}, {1, 1}, {0, 1}};
  s.d.polygon(p);
  s.spacing = [e](double x, double y) { return std::max(e / 2, 0.1 * std::min(1.0, std::hypot(x - 0.5, y) * 0.5 + 1e-9)); };
  return area_of(p);
}

// Seeded generated domains: star-shaped polygons, discs with holes, thin slivers, graded
// spacing and small features, meshed by the front alone and by the whole 2D driver (with
// its smoothing, subdivision and swaps, and its check). Invariants are asserted; the
// quality is reported.
TEST(Mesh2d, GeneratedDomains) {
  std::mt19937 rng(11);
  struct Family {
    const char* name;
    double min_angle = 180, max_angle = 0, size_ratio = 0, mean_min = 0;
    int meshes = 0;
    void add(const Quality& q) {
      min_angle = std::min(min_angle, q.min_angle);
      max_angle = std::max(max_angle, q.max_angle);
      size_ratio = std::max(size_ratio, std::sqrt(q.max_cell / q.min_cell));
      mean_min += q.min_angle;
      ++meshes;
    }
  };
  Family families[] = {{"star"}, {"disc with holes"}, {"sliver"}, {"graded"}, {"small feature"}};
  Family smoothed[] = {{"star"}, {"disc with holes"}, {"sliver"}, {"graded"}, {"small feature"}};
  for (int trial = 0; trial < 4; ++trial) {
    for (int k = 0; k < 5; ++k) {
      Family& f = families[k];
      const std::mt19937 start = rng;
      Meshing s;
      int holes = 0;
      const double area = make_family(f.name, s, holes, rng);
      ASSERT_TRUE(s.run()) << f.name << " trial " << trial;
      expect_sound(s, area, holes, f.name);
      s.mesh->build_side_lists(false);
      EXPECT_EQ(s.mesh->check_mesh("front", 0x13f, 0), "") << f.name;
      f.add(measure(*s.mesh));
      // The same domain through the driver.
      std::mt19937 again = start;
      Meshing t;
      make_family(f.name, t, holes, again);
      t.layout();
      ASSERT_TRUE(t.mesh->newmesh2(f.name, 3, 1, 0, nullptr)) << f.name << " trial " << trial;
      EXPECT_EQ(t.mesh->check_mesh("driver", 0x13f, 0), "") << f.name;
      const Quality q = measure(*t.mesh);
      EXPECT_EQ(q.problem, "") << f.name;
      EXPECT_NEAR(q.area, area, 1e-9 * std::max(1.0, area)) << f.name;
      smoothed[k].add(q);
    }
  }
  for (int k = 0; k < 5; ++k) {
    for (const Family* f : {&families[k], &smoothed[k]}) {
      printf("%-16s %-8s meshes %d  min angle %.2f (mean of minima %.2f)  max angle %.2f  size ratio %.3g\n", f->name,
             f == &families[k] ? "front" : "smoothed", f->meshes, f->min_angle, f->mean_min / f->meshes, f->max_angle,
             f->size_ratio);
      EXPECT_GT(f->min_angle, 5.0) << f->name;
    }
    EXPECT_GE(smoothed[k].min_angle, families[k].min_angle - 1e-9) << families[k].name;
  }
}

// Random polygons, most of them crossing themselves: each either meshes soundly or stops with
// one of the mesher's messages; none hangs or crashes.
TEST(Mesh2d, RandomPolygonsMeshOrStopWithAMessage) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  const char* known[] = {"Boundaries cross at", "Boundaries overlap at", "Boundary is broken at",
                         "Bifurcation Failure at", "Frontal Mesh Not Closed", "Recursive Gridding at"};
  int meshed = 0, stopped = 0;
  for (int trial = 0; trial < 60; ++trial) {
    Meshing s;
    s.pde.quiet = true;
    Points p;
    const int n = 4 + static_cast<int>(u(rng) * 6);
    for (int i = 0; i < n; ++i) p.push_back({std::round(u(rng) * 20) / 20, std::round(u(rng) * 20) / 20});
    // Skip polygons that repeat a point (the domain build merges such joints).
    bool repeated = false;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) repeated = repeated || p[i] == p[j];
    if (repeated) continue;
    s.d.polygon(p);
    s.spacing = [](double, double) { return 0.05; };
    bool ok = false;
    const std::string text = raised([&] { ok = s.run(); });
    if (text.empty() && ok) {
      ++meshed;
      const Quality q = measure(*s.mesh);
      EXPECT_EQ(q.problem, "") << trial;
      EXPECT_NEAR(q.area, std::fabs(area_of(p)), 1e-12) << trial;
      continue;
    }
    ++stopped;
    bool found = false;
    for (const char* k : known) found = found || text.find(k) != std::string::npos;
    EXPECT_TRUE(found) << trial << ": " << text;
  }
  printf("random polygons: %d meshed, %d stopped\n", meshed, stopped);
  EXPECT_GT(stopped, 0);
}

}  // namespace

namespace {

// Seeded fixed points in the unit square: one to six points anywhere, some near the sides
// and corners or close to one another, each set meshed soundly with every point a node.
TEST(Mesh2d, RandomFixedPointsMeshSoundly) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    Meshing s;
    s.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const int n = 1 + static_cast<int>(u(rng) * 6);
    double x = 0, y = 0;
    for (int k = 0; k < n; ++k) {
      const double pick = u(rng);
      if (pick < 0.3) {
        // Near a side or a corner: 10^-4 .. 10^-1.5 of the spacing in.
        auto in = [&] { return 0.1 * std::pow(10.0, -4 + 2.5 * u(rng)); };
        x = u(rng) < 0.5 ? in() : u(rng);
        y = u(rng) < 0.5 ? in() : 1 - in();
      } else if (pick < 0.6 && k > 0) {
        // Close to the last one.
        x = std::clamp(x + 0.04 * (u(rng) - 0.5), 0.001, 0.999);
        y = std::clamp(y + 0.04 * (u(rng) - 0.5), 0.001, 0.999);
      } else {
        x = 0.01 + 0.98 * u(rng);
        y = 0.01 + 0.98 * u(rng);
      }
      s.fixed_point(x, y);
    }
    const std::string label = "random fixed points, trial " + std::to_string(trial);
    ASSERT_EQ(raised([&] { EXPECT_TRUE(s.run()) << label; }), "") << label;
    expect_sound(s, 1.0, 0, label.c_str());
    for (int j = 1; j <= s.d.joints.count; ++j) {
      const int P = s.mesh->jnodelist[j][1];
      EXPECT_GT(s.mesh->nodecells[P].length, 0) << label << " joint " << j;
      EXPECT_EQ(s.mesh->pos[P].x, s.d.joints[j].position.x) << label << " joint " << j;
      EXPECT_EQ(s.mesh->pos[P].y, s.d.joints[j].position.y) << label << " joint " << j;
    }
  }
}

}  // namespace

// The grid drivers end to end: a parsed script's domain is built, meshed by grid2d (or
// grid1d) and numbered; coefficient counts, curved boundary sides, area convergence, the
// transfer-file branches and the failure texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "support/LogCapture.h"
#include "support/MeshQuality.h"
#include "support/Raised.h"
#include "support/ScriptRun.h"
#include "support/TreeBuild.h"

namespace {

const char* const square_script =
    "TITLE 'Poisson square'\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
    "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";

std::string disc_script(int ngrid) {
  return "SELECT NGRID=" + std::to_string(ngrid) +
         "\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
         "REGION 1 START(1,0) VALUE(u)=0 ARC(CENTER=0,0) ANGLE=360\nEND";
}

// The grid stage as far as the drivers need it: parse, build the domain, mesh, number.
struct Gridded {
  ScriptRun s;
  std::unique_ptr<CompMesh> mesh;
  DVector u;
  std::string parse;
  // Geometric order 0 follows the order (curved cells from order 2 on).
  Gridded(const std::string& script, int order, int geometric_order = 0) {
    Basis::init_tables();
    Quadrature::build_table();
    parse = s.run(script);
    PDEData& p = s.problem;
    p.quiet = true;
    p.working_order = order;
    mesh = std::make_unique<CompMesh>(&p);
    mesh->domain = p.domain;
    p.geometric_order = geometric_order;
    p.mesh = mesh.get();
  }
  int grid() {
    Domain& d = *s.problem.domain;
    if (d.dimension == 1 || s.problem.dimension == 1) {
      d.build_1d_domain();
      return MeshGeneration::grid1d(*mesh);
    }
    d.build_2d_domain();
    const int state = MeshGeneration::grid2d(*mesh);
    u.name = "ucof";
    mesh->ucoflist.push(&u);
    mesh->ucofnum.push(mesh->basis->Ndof);
    mesh->build_coefficients();
    return state;
  }
  int live_nodes() const {
    int n = 0;
    for (int k = 1; k <= mesh->nnodes; ++k) n += mesh->node_live(k);
    return n;
  }
  int live_sides() const {
    int n = 0;
    for (int k = 1; k <= mesh->nsides; ++k) n += mesh->side_live(k);
    return n;
  }
  // Total area through the cell map (curved cells follow their bulges).
  double area() const {
    double a = 0;
    for (int c = 1; c <= mesh->ncells; ++c)
      if (mesh->cell_live(c)) a += mesh->cell_area(c, *mesh->element);
    return a;
  }
};

TEST(MeshGeneration, PoissonSquareIsMeshedAndNumbered) {
  for (int order : {1, 2, 3}) {
    Gridded g(square_script, order);
    ASSERT_EQ(g.parse, "");
    ASSERT_EQ(g.grid(), PDEGridded) << order;
    CompMesh& m = *g.mesh;
    EXPECT_GT(m.ncells, 100) << order;
    EXPECT_EQ(m.check_mesh("TEST", 0x13f, 0), "") << order;
    const int V = g.live_nodes(), S = g.live_sides();
    int cells = 0;
    for (int c = 1; c <= m.ncells; ++c) cells += m.cell_live(c);
    const int expected[] = {0, V, V + S, V + 2 * S + cells};
    EXPECT_EQ(m.meshdof, expected[order]) << order;
    EXPECT_NEAR(g.area(), 1.0, 1e-12) << order;
    // The corners are the joints' nodes, the four edges' node lists run joint to joint.
    ASSERT_EQ(m.enodelist.length, 4);
    for (int e = 1; e <= 4; ++e) {
      const Edge& edge = (*m.domain->edges)[e];
      const LVector& list = m.enodelist[e];
      ASSERT_GE(list.length, 2);
      EXPECT_EQ(list[1], m.jnodelist[edge.start][1]);
      EXPECT_EQ(list[list.length], m.jnodelist[edge.end][1]);
    }
  }
}

TEST(MeshGeneration, SmoothedSquareCellsAreWellShaped) {
  Gridded g(square_script, 1);
  ASSERT_EQ(g.grid(), PDEGridded);
  EXPECT_GT(mesh_quality::min_angle(*g.mesh), 25.0);
}

TEST(MeshGeneration, CurvedDiscSidesFollowTheCircle) {
  Gridded g(disc_script(10), 2);
  ASSERT_EQ(g.parse, "");
  ASSERT_EQ(g.grid(), PDEGridded);
  const CompMesh& m = *g.mesh;
  int boundary = 0;
  for (int s = 1; s <= m.nsides; ++s) {
    if (!m.side_live(s) || m.sbdid[s] <= 0 || m.sidecells(s, 2) != 0) continue;
    int a = 0, b = 0;
    m.side_endpoints(a, b, s);
    const DPoint3 mid = 0.5 * (m.pos[a] + m.pos[b]) + m.bulge[s];
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 1.0, 1e-12) << s;
    ++boundary;
  }
  EXPECT_GT(boundary, 20);
  EXPECT_EQ(m.meshdof, g.live_nodes() + g.live_sides());
}

TEST(MeshGeneration, DiscAreaConvergesAtTheRateOfTheGeometry) {
  // Halving the spacing divides the area error by about 4 with straight cells and by about
  // 16 with curved boundary cells.
  for (bool curved : {false, true}) {
    double error[2];
    for (int i = 0; i < 2; ++i) {
      Gridded g(disc_script(i == 0 ? 8 : 16), 2, curved ? 2 : 1);
      ASSERT_EQ(g.grid(), PDEGridded);
      error[i] = std::fabs(M_PI - g.area());
    }
    const double ratio = error[0] / error[1];

    if (curved)
      EXPECT_GT(ratio, 10.0) << error[0] << " " << error[1];
    else
      EXPECT_NEAR(ratio, 4.0, 1.0) << error[0] << " " << error[1];
  }
}

// Seeded generated domains written as scripts and meshed by grid2d with its checks: star
// polygons, discs with excluded holes, thin slivers, a region with a fine mesh control beside
// a coarse one, and a small notch. Each gives a mesh that passes the driver's check, covers the domain's area and
// keeps every angle above a floor.
struct GeneratedDomain {
  std::string script;
  double area;
};

GeneratedDomain generated_domain(int family, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  std::ostringstream s;
  s.precision(17);
  const std::string head = "VARIABLES u\nEQUATIONS div(grad(u)) + 1 = 0\nBOUNDARIES\n";
  double area = 0;
  auto polygon = [&](const std::vector<std::pair<double, double>>& p) {
    s << "START(" << p[0].first << "," << p[0].second << ") VALUE(u)=0 LINE";
    for (size_t i = 1; i < p.size(); ++i) s << " TO (" << p[i].first << "," << p[i].second << ")";
    s << " TO CLOSE\n";
    for (size_t i = 0; i < p.size(); ++i) {
      const auto &a = p[i], &b = p[(i + 1) % p.size()];
      area += 0.5 * (a.first * b.second - b.first * a.second);
    }
  };
  switch (family) {
    case 0: {  // star
      std::vector<std::pair<double, double>> p;
      const int n = 7 + static_cast<int>(u(rng) * 20);
      for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n, r = 0.5 + u(rng);
        p.push_back({r * std::cos(t), r * std::sin(t)});
      }
      s << "SELECT NGRID = 20\n" << head << "REGION 1 ";
      polygon(p);
      break;
    }
    case 1: {  // disc with excluded holes
      s << "SELECT NGRID = 20\n" << head << "REGION 1 START(2,0) VALUE(u)=0 ARC(CENTER=0,0) ANGLE=360\n";
      area = 4 * M_PI;
      const int holes = 1 + static_cast<int>(u(rng) * 2);
      for (int h = 0; h < holes; ++h) {
        const double x = -0.8 + 1.6 * h, y = 0.2 * u(rng), r = 0.3 + 0.2 * u(rng);
        s << "EXCLUDE START(" << x + r << "," << y << ") ARC(CENTER=" << x << "," << y << ") ANGLE=360\n";
        area -= M_PI * r * r;
      }
      break;
    }
    case 2: {  // sliver
      const double w = 0.02 + 0.05 * u(rng);
      s << "SELECT NGRID = 20\n" << head << "REGION 1 ";
      polygon({{0, 0}, {1, 0}, {1, w}, {0, w}});
      break;
    }
    case 3: {  // graded: a fine mesh control in one region beside a coarse one
      const double k = 0.01 + 0.02 * u(rng);
      s << "SELECT NGRID = 8\n" << head << "REGION 1 ";
      polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
      s << "REGION 2 MESH_SPACING = " << k << " ";
      polygon({{1, 0}, {1.5, 0}, {1.5, 1}, {1, 1}});
      break;
    }
    default: {  // a notch 10^-3 .. 10^-4 of the domain's size on one side
      const double e = std::pow(10.0, -3 - u(rng));
      s << "SELECT NGRID = 10\n" << head << "REGION 1 ";
      polygon({{0, 0}, {0.5, 0}, {0.5, e}, {0.5 + e, e}, {0.5 + e, 0}, {1, 0}, {1, 1}, {0, 1}});
      break;
    }
  }
  s << "END\n";
  return {s.str(), area};
}

TEST(MeshGeneration, GeneratedDomainsPassTheDriverAndItsChecks) {
  const char* names[] = {"star", "disc with holes", "sliver", "graded", "small feature"};
  std::mt19937 rng(11);
  for (int trial = 0; trial < 3; ++trial) {
    for (int family = 0; family < 5; ++family) {
      const GeneratedDomain d = generated_domain(family, rng);
      Gridded g(d.script, 1);
      ASSERT_EQ(g.parse, "") << names[family] << "\n" << d.script;
      ASSERT_EQ(g.grid(), PDEGridded) << names[family] << "\n" << d.script;
      CompMesh& m = *g.mesh;
      EXPECT_EQ(m.check_mesh("TEST", 0x13f, 0), "") << names[family];
      // Straight cells: the polygons exactly, the circles to their chords' error.
      const double tolerance = family == 1 ? 2e-2 * d.area : 1e-9 * std::max(1.0, d.area);
      EXPECT_NEAR(g.area(), d.area, tolerance) << names[family] << "\n" << d.script;
      const double angle = mesh_quality::min_angle(m);
      printf("%-16s trial %d: cells %d, min angle %.2f\n", names[family], trial, m.ncells, angle);
      EXPECT_GT(angle, 10.0) << names[family] << "\n" << d.script;
    }
  }
}

TEST(MeshGeneration, ASquareOnATiltedSurfaceIsMeshedOnIt) {
  // The surface z = x/2 as its implicit function z - x/2: every node lies on it and the cells
  // cover the tilted square's area sqrt(1.25).
  Gridded g(square_script, 1);
  ASSERT_EQ(g.parse, "");
  Domain& d = *g.s.problem.domain;
  d.sheetfuns.push(tb::sub(tb::coord(3), tb::mul(tb::num(0.5), tb::coord(1))));
  d.has_sheets = 1;
  Control::bind_evaluator(&g.s.problem);  // the heights and the projections evaluate the surface
  ASSERT_EQ(g.grid(), PDEGridded);
  CompMesh& m = *g.mesh;
  EXPECT_EQ(m.maxdim, 3);
  EXPECT_EQ(d.surfacedomain, 1);
  ASSERT_NE(d.sheetfun, nullptr);
  EXPECT_EQ(m.check_mesh("TEST", 0x13f, 0), "");
  int nodes = 0;
  for (int n = 1; n <= m.nnodes; ++n) {
    if (!m.node_live(n)) continue;
    EXPECT_NEAR(m.pos[n].z, 0.5 * m.pos[n].x, 1e-6) << n;
    ++nodes;
  }
  EXPECT_GT(nodes, 50);
  double area = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const DPoint3 a = m.pos[m.nodix(c, 1)], b = m.pos[m.nodix(c, 2)], e = m.pos[m.nodix(c, 3)];
    const DPoint3 u = b - a, v = e - a;
    area += 0.5 * std::sqrt(std::pow(u.y * v.z - u.z * v.y, 2) + std::pow(u.z * v.x - u.x * v.z, 2) +
                            std::pow(u.x * v.y - u.y * v.x, 2));
  }
  EXPECT_NEAR(area, std::sqrt(1.25), 1e-6);
  EXPECT_EQ(d.curved, 0) << "a plane has no curvature";
}

TEST(MeshGeneration, ASquareOnACurvedSurfaceHasEveryNodeOnIt) {
  // z = x^2 + y^2 / 2 as z - x^2 - y^2 / 2: curved, boundary and inner nodes on it.
  Gridded g(square_script, 1);
  ASSERT_EQ(g.parse, "");
  Domain& d = *g.s.problem.domain;
  using namespace tb;
  d.sheetfuns.push(sub(sub(coord(3), mul(coord(1), coord(1))), mul(num(0.5), mul(coord(2), coord(2)))));
  d.has_sheets = 1;
  Control::bind_evaluator(&g.s.problem);
  ASSERT_EQ(g.grid(), PDEGridded);
  CompMesh& m = *g.mesh;
  EXPECT_EQ(m.check_mesh("TEST", 0x13f, 0), "");
  EXPECT_EQ(d.curved, 1);
  int inner = 0;
  for (int n = 1; n <= m.nnodes; ++n) {
    if (!m.node_live(n)) continue;
    const DPoint3& p = m.pos[n];
    EXPECT_NEAR(p.z, p.x * p.x + 0.5 * p.y * p.y, 1e-6) << n << " at " << p.x << "," << p.y;
    inner += p.x > 0.01 && p.x < 0.99 && p.y > 0.01 && p.y < 0.99;
  }
  EXPECT_GT(inner, 30);
}

// The surface a script's SURFACE section states: every node of the mesh lies on it (within
// the projection's tolerance, as for the surfaces built by hand above).
TEST(MeshGeneration, AScriptSurfaceCarriesEveryNode) {
  const struct {
    const char* surface;
    double (*height)(double x, double y);
  } cases[] = {
      {"z = PLANE((0,0,0), (1,0,0.5), (0,1,0))", [](double x, double) { return x / 2; }},
      {"z = PLANE((0,0,0), (1,0,1), (0,1,0.5))", [](double x, double y) { return x + y / 2; }},
      {"z = x*x", [](double x, double) { return x * x; }},
      {"z = PLANE((0,0,1), (1,0,1), (0,1,1))", [](double, double) { return 1.0; }},
      {"z = PLANE((0,0,0), (1,0,1), (0,1,2))", [](double x, double y) { return x + 2 * y; }},
  };
  for (const auto& c : cases) {
    Gridded g(std::string("VARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nSURFACE ") + c.surface +
                  "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
              1);
    ASSERT_EQ(g.parse, "") << c.surface;
    Control::bind_evaluator(&g.s.problem);
    ASSERT_EQ(g.grid(), PDEGridded) << c.surface;
    CompMesh& m = *g.mesh;
    EXPECT_EQ(m.check_mesh("TEST", 0x13f, 0), "") << c.surface;
    int nodes = 0;
    for (int n = 1; n <= m.nnodes; ++n) {
      if (!m.node_live(n)) continue;
      const DPoint3& p = m.pos[n];
      EXPECT_NEAR(p.z, c.height(p.x, p.y), 1e-6) << c.surface << " " << n;
      ++nodes;
    }
    EXPECT_GT(nodes, 50) << c.surface;
    // The nodes of the bottom edge spread evenly over the whole edge: the plane length of the
    // side, not a length that mixes in the corner heights (a curved surface grades them a little).
    std::vector<double> bottom;
    for (int n = 1; n <= m.nnodes; ++n)
      if (m.node_live(n) && std::fabs(m.pos[n].y) < 1e-12) bottom.push_back(m.pos[n].x);
    std::sort(bottom.begin(), bottom.end());
    ASSERT_GT(bottom.size(), 3u) << c.surface;
    EXPECT_NEAR(bottom.front(), 0, 1e-12) << c.surface;
    EXPECT_NEAR(bottom.back(), 1, 1e-12) << c.surface;
    double least = 1, most = 0;
    for (size_t i = 1; i < bottom.size(); ++i) {
      least = std::min(least, bottom[i] - bottom[i - 1]);
      most = std::max(most, bottom[i] - bottom[i - 1]);
    }
    EXPECT_LT(most, 3 * least) << c.surface;
  }
}

TEST(MeshGeneration, UnitIntervalGetsEvenCells) {
  Gridded g("COORDINATES CARTESIAN1\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
            "REGION 1 START(0) POINT VALUE(u)=0 LINE TO (1) POINT VALUE(u)=0\nEND",
            1);
  ASSERT_EQ(g.parse, "");
  ASSERT_EQ(g.grid(), PDEGridded);
  const CompMesh& m = *g.mesh;
  double length = 0;
  int cells = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    ++cells;
    length += std::fabs(m.pos[m.nodix(c, 2)].x - m.pos[m.nodix(c, 1)].x);
  }
  const double h = (*m.domain->edges)[1].sample_h[1];
  EXPECT_EQ(cells, static_cast<int>(std::lround(1 / h)));
  EXPECT_NEAR(length, 1.0, 1e-12);
  EXPECT_EQ(g.mesh->check_mesh("TEST", 0x19, 0), "");
}

// A path left open, a region on one line, a region wholly excluded and a 1D layout of one
// point would mesh to no cells: the stage stops at the region's script line.
TEST(MeshGeneration, DomainsThatWouldMeshToNothingStopTheStage) {
  const std::string head = "VARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 ";
  struct Case {
    std::string script;
    std::string text;
  } cases[] = {
      {head + "LINE TO (2,0) TO (2,1) TO (0,1)\nEND",
       "Line 4 Col 58: Mesh Generation Failed\nRegion 1 Boundary is open at (0, 1)\nEnd the path with TO CLOSE"},
      {head + "LINE TO (1,0) TO (2,0) TO CLOSE\nEND", "Line 4 Col 1: Mesh Generation Failed\nRegion 1 encloses no area"},
      {head + "LINE TO (1,0) TO (1,1) TO CLOSE\nEXCLUDE START(-1,-1) LINE TO (2,-1) TO (2,2) TO (-1,2) TO CLOSE\nEND",
       "Line 4 Col 1: Mesh Generation Failed\nRegion 1 holds no cells"},
      {"COORDINATES CARTESIAN1\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
       "REGION 1 START(0) POINT VALUE(u)=0 LINE TO (0) POINT VALUE(u)=0\nEND",
       "Line 5 Col 1: Mesh Generation Failed\nRegion 1 holds no cells"},
  };
  for (const Case& c : cases) {
    Gridded g(c.script, 1);
    ASSERT_EQ(g.parse, "") << c.script;
    LogCapture log(true);
    EXPECT_EQ(raised([&] { g.grid(); }), "category 100: " + c.text) << c.script;
  }
}

TEST(MeshGeneration, TransferMeshThatCannotBeImportedFailsTheStage) {
  Gridded g(square_script, 1);
  Transfer file;
  g.s.problem.transfer_mesh = &file;
  LogCapture log(true);
  EXPECT_EQ(raised([&] { g.grid(); }), "category 100: Mesh Import Failed\n");
  EXPECT_EQ(g.mesh->ncells, 0);
}

TEST(MeshGeneration, AutoReadMeshThatDoesNotFitFallsBackToGeneration) {
  Gridded g(square_script, 1);
  Transfer file;
  g.s.problem.auto_mesh = &file;
  g.s.problem.AUTOMESH = 1;
  LogCapture log(true);
  ASSERT_EQ(g.grid(), PDEGridded);
  EXPECT_GT(g.mesh->ncells, 100);
  EXPECT_EQ(g.s.problem.auto_mesh, nullptr);
  EXPECT_EQ(g.s.problem.mesh_imported, 0);
  EXPECT_NE(log.text().find(MeshGeneration::import_failed), std::string::npos);
}

}  // namespace

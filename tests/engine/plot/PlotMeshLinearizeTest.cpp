// Linearization of plot meshes against the split tables: counts, sharing along common sides,
// conservation of area and orientation, boundary data, references, curved cells on their
// geometric map, segments, the basis dispatch and the timing line.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "eval/CellElement.h"
#include "mesh/BasisDescriptor.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"
#include "support/MeshFixtures.h"
#include "support/PrintCapture.h"
#include "support/ThreadLog.h"
#include "support/Raised.h"

namespace {

double signed_area(const PlotMesh& m, int c) {
  const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &d = m.pos[m.nodix(c, 3)];
  return 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
}

// The unit square as two triangles of the given order, with neighbours, sides and references;
// the lower boundary side carries kind Edge and id 7.
void square(PlotMesh& mesh, int order) {
  fill_square(mesh, 1);  // (1,2,4) and (1,4,3)
  mesh.set_dim_order(2, order, order);
  mesh.resolve_nabors2();
  mesh.build_side_lists(false);
  for (int n = 1; n <= mesh.nnodes; ++n) mesh.refpos[n] = mesh.pos[n];
  mesh.refcell[1] = 11;
  mesh.refcell[2] = 12;
  mesh.refside[2] = 3;
  const int bottom = mesh.sidix(1, mesh.side_of_pair(1, 1, 2));
  mesh.sidekind[bottom] = EntityKind::Edge;
  mesh.sbdid[bottom] = 7;
}

void expect_sound(PlotMesh& mesh, double area, const char* name) {
  double total = 0;
  for (int c = 1; c <= mesh.ncells; ++c) {
    ASSERT_TRUE(mesh.cell_live(c)) << name;
    const double a = signed_area(mesh, c);
    EXPECT_GT(a, 0) << name << " cell " << c;
    total += a;
    EXPECT_TRUE(mesh.refcell[c] == 11 || mesh.refcell[c] == 12) << name;
  }
  EXPECT_NEAR(total, area, 1e-14) << name;
  for (int n = 1; n <= mesh.nnodes; ++n) {
    EXPECT_EQ(mesh.refpos[n].x, mesh.pos[n].x) << name;
    EXPECT_EQ(mesh.refpos[n].y, mesh.pos[n].y) << name;
  }
  EXPECT_EQ(mesh.order, 1);
  EXPECT_EQ(mesh.gorder, 1);
  EXPECT_EQ(mesh.check_mesh("LINEARIZE", 0x01 | 0x02 | 0x08 | 0x10 | 0x80, 0), "") << name;
}

TEST(PlotMeshLinearize, CountsOfTheTriangleTables) {
  struct Case {
    const char* name;
    int order, cells, nodes, sides;
  } cases[] = {
      {"tri6", 2, 8, 9, 16},
      {"tri10", 3, 18, 16, 33},
  };
  for (const Case& c : cases) {
    PlotMesh mesh(nullptr, 2, nullptr);
    square(mesh, c.order);
    mesh.growths = 0;
    mesh.linearize(*mesh.basis);
    EXPECT_EQ(mesh.growths, 3) << c.name;  // sized once ahead: nothing grew during the pass
    EXPECT_EQ(mesh.ncells, c.cells) << c.name;
    EXPECT_EQ(mesh.nnodes, c.nodes) << c.name;
    EXPECT_EQ(mesh.nsides, c.sides) << c.name;
    expect_sound(mesh, 1.0, c.name);
    // Sub-cells keep their parent's references: the first parent's come first.
    EXPECT_EQ(mesh.refcell[1], 11) << c.name;
    EXPECT_EQ(mesh.refcell[c.cells], 12) << c.name;
    EXPECT_EQ(mesh.refside[c.cells], 3) << c.name;
  }
}

// A fan of `count` triangles about the origin, the rim on the unit circle, with neighbours
// and sides: its centre lies in every cell.
void fan(PlotMesh& mesh, int count, int order) {
  mesh.set_dim_order(2, 1, 1);
  mesh.new_node(DPoint3{0, 0, 0}, 0);
  for (int i = 0; i < count; ++i) {
    const double a = 2 * M_PI * i / count;
    mesh.new_node(DPoint3{std::cos(a), std::sin(a), 0}, 0);
  }
  for (int i = 0; i < count; ++i) mesh.make_triangle(1, 2 + i, 2 + (i + 1) % count, 1);
  mesh.set_dim_order(2, order, order);
  mesh.resolve_nabors2();
  mesh.build_side_lists(false);
  for (int n = 1; n <= mesh.nnodes; ++n) mesh.refpos[n] = mesh.pos[n];
}

// Every node lists exactly the cells holding it, in cell order, and the neighbours are those
// the scan of the node lists finds afresh.
void expect_linked(PlotMesh& mesh, const std::string& name) {
  std::vector<std::vector<int>> expected(mesh.nnodes + 1);
  for (int c = 1; c <= mesh.ncells; ++c)
    for (int k = 1; k <= 3; ++k) expected[mesh.nodix(c, k)].push_back(c);
  for (int n = 1; n <= mesh.nnodes; ++n) {
    std::vector<int> listed;
    for (int x = 1; x <= mesh.nodecells[n].length; ++x) listed.push_back(mesh.nodecells[n][x]);
    EXPECT_EQ(listed, expected[n]) << name << " node " << n;
  }
  std::vector<int> linked;
  for (int c = 1; c <= mesh.ncells; ++c)
    for (int k = 1; k <= 3; ++k) linked.push_back(mesh.nabor(c, k));
  const int boundary = mesh.resolve_nabors2();
  std::vector<int> scanned;
  for (int c = 1; c <= mesh.ncells; ++c)
    for (int k = 1; k <= 3; ++k) scanned.push_back(mesh.nabor(c, k));
  EXPECT_EQ(linked, scanned) << name;
  EXPECT_GT(boundary, 0) << name;
}

TEST(PlotMeshLinearize, NodeListsAndNeighboursMatchAFreshScan) {
  struct Case {
    const char* name;
    int fan, square, order, cells;
  } cases[] = {
      {"square tri6", 0, 3, 2, 72},
      {"square tri10", 0, 3, 3, 162},
      {"fan of 12 tri6", 12, 0, 2, 48},
      {"fan of 12 tri10", 12, 0, 3, 108},
      // A centre in 45 cells: its list could pass the crowding limit while it is rebuilt,
      // so the lists are made cell by cell.
      {"fan of 45 tri6", 45, 0, 2, 180},
      {"fan of 45 tri10", 45, 0, 3, 405},
  };
  for (const Case& c : cases) {
    PlotMesh mesh(nullptr, 2, nullptr);
    if (c.fan > 0) {
      fan(mesh, c.fan, c.order);
    } else {
      fill_square(mesh, c.square);
      mesh.set_dim_order(2, c.order, c.order);
      mesh.resolve_nabors2();
      mesh.build_side_lists(false);
      for (int n = 1; n <= mesh.nnodes; ++n) mesh.refpos[n] = mesh.pos[n];
    }
    mesh.linearize(*mesh.basis);
    ASSERT_EQ(mesh.ncells, c.cells) << c.name;
    EXPECT_EQ(mesh.check_mesh("LINEARIZE", 0x01 | 0x02 | 0x08 | 0x10 | 0x80, 0), "") << c.name;
    expect_linked(mesh, c.name);
  }
}

TEST(PlotMeshLinearize, BoundaryDataFollowsTheParentSide) {
  PlotMesh mesh(nullptr, 2, nullptr);
  square(mesh, 3);
  mesh.linearize(*mesh.basis);
  int on_bottom = 0, bottom_sides = 0;
  for (int n = 1; n <= mesh.nnodes; ++n) {
    const DPoint3& p = mesh.pos[n];
    const bool vertex = (p.x == 0 || p.x == 1) && (p.y == 0 || p.y == 1);
    if (vertex) continue;
    if (std::fabs(p.y) < 1e-15) {
      ++on_bottom;
      EXPECT_EQ(mesh.nodekind[n], EntityKind::Edge);
      EXPECT_EQ(mesh.nbdid[n], 7);
    } else {
      EXPECT_EQ(mesh.nbdid[n], 0) << n;
    }
  }
  for (int s = 1; s <= mesh.nsides; ++s)
    if (mesh.sbdid[s] == 7) {
      ++bottom_sides;
      EXPECT_EQ(mesh.sidekind[s], EntityKind::Edge);
    }
  EXPECT_EQ(on_bottom, 2);
  EXPECT_EQ(bottom_sides, 3);
}

TEST(PlotMeshLinearize, CurvedCellsPutTheLatticeOnTheirMap) {
  PlotMesh mesh(nullptr, 2, nullptr);
  square(mesh, 2);
  // Bow the lower side of cell 1 downwards.
  const int bottom = mesh.sidix(1, mesh.side_of_pair(1, 1, 2));
  mesh.bulge[bottom] = DPoint3{0, -0.1, 0};
  mesh.sideflags[bottom] |= SideFlag::WARPED;
  mesh.cellflags[1] |= CellFlag::WARPED;
  CellElement e;
  mesh.CoreMesh::load_element(e, 1);
  const double mid[5] = {0, 0.5, 0.5, 0, 0};
  const double centre_of_side3[5] = {0, 0.5, 0, 0.5, 0};
  const DPoint3 expected = e.map_point(mid);
  const DPoint3 inner = e.map_point(centre_of_side3);
  ASSERT_LT(expected.y, -1e-3);  // the map is curved
  mesh.linearize(*mesh.basis);
  bool found = false, found_inner = false;
  for (int n = 1; n <= mesh.nnodes; ++n) {
    found = found || (std::fabs(mesh.pos[n].x - expected.x) < 1e-14 &&
                      std::fabs(mesh.pos[n].y - expected.y) < 1e-14);
    found_inner = found_inner || (std::fabs(mesh.pos[n].x - inner.x) < 1e-14 &&
                                  std::fabs(mesh.pos[n].y - inner.y) < 1e-14);
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(found_inner);
  EXPECT_EQ(mesh.ncells, 8);
}

TEST(PlotMeshLinearize, SegmentsBecomeAChainOfPieces) {
  for (int p : {2, 3}) {
    PlotMesh mesh(nullptr, 1, nullptr);
    for (int i = 0; i <= 2; ++i) mesh.new_node(DPoint3{double(i), 0, 0}, 0);
    mesh.make_segment(1, 2, 1);
    mesh.make_segment(2, 3, 1);
    mesh.set_dim_order(1, p, p);
    mesh.resolve_nabors1();
    mesh.linearize(*mesh.basis);
    ASSERT_EQ(mesh.ncells, 2 * p);
    ASSERT_EQ(mesh.nnodes, 2 * p + 1);
    // Walk the chain from the left end through the links at each second vertex.
    int cell = 1, steps = 1;
    double x = 0;
    EXPECT_EQ(mesh.nabor(1, 2), 0);
    while (mesh.nabor(cell, 1) > 0) {
      const int next = mesh.nabor(cell, 1);
      EXPECT_EQ(mesh.nabor(next, 2), cell) << p;
      EXPECT_EQ(mesh.nodix(next, 1), mesh.nodix(cell, 2)) << p;
      EXPECT_NEAR(mesh.pos[mesh.nodix(cell, 2)].x - x, 1.0 / p, 1e-15);
      x = mesh.pos[mesh.nodix(cell, 2)].x;
      cell = next;
      ++steps;
    }
    EXPECT_EQ(steps, 2 * p) << p;
    EXPECT_EQ(mesh.order, 1);
  }
}

TEST(PlotMeshLinearize, DispatchByBasis) {
  // Straight bases and tri3 without a quadratic geometry: nothing happens.
  PlotMesh flat(nullptr, 2, nullptr);
  square(flat, 1);
  flat.linearize(basis_descriptor(4));
  EXPECT_EQ(flat.ncells, 2);
  flat.linearize(basis_descriptor(1));
  EXPECT_EQ(flat.ncells, 2);
  // tri3 cells on a tri6 geometry are split as quadratic.
  PlotMesh curved(nullptr, 2, nullptr);
  square(curved, 2);
  curved.linearize(basis_descriptor(4));
  EXPECT_EQ(curved.ncells, 8);
  for (int id : {0, 11}) {
    BasisDescriptor bad = basis_descriptor(1);
    bad.id = id;
    PlotMesh mesh(nullptr, 2, nullptr);
    square(mesh, 2);
    EXPECT_EQ(raised([&] { mesh.linearize(bad); }), "Error: BAD ORDER\n") << id;
    EXPECT_EQ(mesh.ncells, 2);
    EXPECT_EQ(mesh.order, 2);
  }
}

TEST(PlotMeshLinearize, TimingLineOnlyWhenTimingIsOn) {
  for (bool timing : {false, true}) {
    PDEData problem;
    problem.timing = timing;
    PlotMesh mesh(&problem, 2, nullptr);
    square(mesh, 2);
    std::string log;
    const std::string text = captured([&](FILE* f) {
      ThreadLog log(f);
      mesh.linearize(*mesh.basis);
    });
    if (timing)
      EXPECT_EQ(text.rfind("LINEARIZE TIME: COMPRESS ", 0), 0u) << text;
    else
      EXPECT_EQ(text, "");
  }
}

}  // namespace

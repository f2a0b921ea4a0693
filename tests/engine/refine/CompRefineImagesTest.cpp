// Tests of refinement at special boundaries: a curved boundary (the parabola y = -c x (1 - x)
// under the unit square, reproduced exactly by quadratic cells) keeps its new nodes on the
// curve, quarters the bulges and keeps the exact area; a periodic pair of sides (x = 0 and
// x = 1) halves a cell and its image at image points and links the four halves crosswise; an
// elongated image half is bisected once more; a cell moves across the periodic boundary.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include <cmath>
#include <string>
#include <cstdint>

#include "base/RTException.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Periodic.h"
#include "eval/CellElement.h"
#include "geometry/DTransform.h"
#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"
#include "support/BoundarySides.h"
#include "support/CompMeshFixtures.h"
#include "support/LogCapture.h"

namespace {

constexpr double sag = 0.3;
double parabola(double x) { return -sag * x * (1 - x); }

// The unit square grid with its bottom row of nodes moved onto the parabola and the bottom
// sides curved along it.
struct CurvedSquare {
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  explicit CurvedSquare(int n) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    fill_square(mesh, n);
    for (int i = 1; i <= n + 1; ++i) mesh.pos[i].y = parabola(mesh.pos[i].x);
    mesh.curved = 1;
    mesh.set_basis(2, 2, 2);
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
    for (int s = 1; s <= mesh.nsides; ++s) {
      int a = 0, b = 0;
      mesh.side_endpoints(a, b, s);
      if (a > n + 1 || b > n + 1) continue;
      mesh.sidekind[s] = EntityKind::Edge;
      mesh.sbdid[s] = 1;
      mesh.sideflags[s] |= SideFlag::WARPED;
      mesh.bulge[s] = bulge_of(mesh.pos[a], mesh.pos[b]);
    }
    for (int c = 1; c <= mesh.ncells; ++c) CoreRefine::fix_bflag2(mesh, c);
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
  }
  static DPoint3 bulge_of(const DPoint3& p, const DPoint3& q) {
    const double xm = 0.5 * (p.x + q.x);
    return DPoint3{0, parabola(xm) - 0.5 * (p.y + q.y), 0};
  }
};

TEST(CompRefineImagesTest, CurvedBoundaryNodesStayOnTheCurve) {
  CurvedSquare cs(4);
  CompMesh& m = cs.mesh;
  m.measure.fill(1.0);
  LogCapture log(true);
  // Repeatedly bisect cells on the curved boundary.
  for (int round = 0; round < 12; ++round) {
    int target = 0;
    for (int c = m.ncells; c >= 1 && !target; --c)
      if (m.cell_live(c) && (m.cellflags[c] & CellFlag::WARPED)) target = c;
    ASSERT_GT(target, 0);
    ASSERT_GT(CoreRefine::bisect_cell2(m, target, 1), 0);
    ASSERT_EQ(m.check_mesh("CURVED", 0x13f, 0), "") << "round " << round;
  }
  int on_curve = 0;
  for (int node = 1; node <= m.nnodes; ++node) {
    if (m.nbdid[node] != 1 && node > 5) continue;
    if (node > 5) {
      EXPECT_EQ(m.nodekind[node], EntityKind::Edge);
      ++on_curve;
    }
    EXPECT_NEAR(m.pos[node].y, parabola(m.pos[node].x), 1e-15) << node;
  }
  EXPECT_GT(on_curve, 4);
  // Every curved side carries the bulge of its own piece of the parabola.
  for (int s = 1; s <= m.nsides; ++s) {
    if (!m.side_live(s) || !(m.sideflags[s] & SideFlag::WARPED)) continue;
    int a = 0, b = 0;
    m.side_endpoints(a, b, s);
    const DPoint3 want = CurvedSquare::bulge_of(m.pos[a], m.pos[b]);
    EXPECT_NEAR(m.bulge[s].y, want.y, 1e-15) << s;
  }
  CellElement e;
  double area = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c)) area += m.cell_area(c, e);
  EXPECT_NEAR(area, 1 + sag / 6, 1e-12);
}

// The 4x4 square with x = 0 (edge 1) and x = 1 (edge 2) periodic: the upper-left cell of each
// row's first square links to the lower-right cell of its last square. Column 3 of nodes can
// be pushed right to make the last column thin.
struct PeriodicSquare : NumberedSquare {
  static constexpr int n = 4;
  explicit PeriodicSquare(double last_column_x = 0.75) : NumberedSquare(n, 2, false) {
    for (int node = 1; node <= mesh.nnodes; ++node)
      if (mesh.pos[node].x == 0.75) mesh.pos[node].x = last_column_x;
    for (int j = 0; j < n; ++j) {
      const int left = 2 * (j * n) + 2, right = 2 * (j * n + n - 1) + 1;
      const int sl = mesh.sidix(left, 2), sr = mesh.sidix(right, 1);
      mesh.nabor(left, 2) = -right;
      mesh.nabor(right, 1) = -left;
      mesh.sideimage[sl] = sr;
      mesh.sideimage[sr] = sl;
      for (const auto& [s, id] : {std::pair{sl, 1}, {sr, 2}}) {
        mesh.sidekind[s] = EntityKind::Edge;
        mesh.sbdid[s] = id;
        mesh.sideflags[s] |= SideFlag::PBC;
      }
    }
    for (int c = 1; c <= mesh.ncells; ++c) CoreRefine::fix_bflag2(mesh, c);
    mesh.build_coefficients();
    mesh.measure.fill(1.0);
  }
};

TEST(CompRefineImagesTest, APeriodicSideHalvesItsImageAndLinksTheHalvesCrosswise) {
  PeriodicSquare ps;
  CompMesh& m = ps.mesh;
  represent(ps, [](const DPoint3& p) { return p.x * p.x + p.x * p.y; });
  LogCapture log(true);
  // Cell 2 (the upper-left half of the first square) splits its diagonal; its half that
  // keeps the periodic side then has it as its longest side.
  ASSERT_GT(CoreRefine::bisect_cell2(m, 2, 1), 0);
  const int cells = m.ncells;
  const int N = CoreRefine::bisect_cell2(m, 2, 1);
  ASSERT_GT(N, 0);
  EXPECT_EQ(m.ncells, cells + 2) << "the cell and its image, each halved alone";
  EXPECT_EQ(m.pos[N].x, 0.0);
  const int a = 2, d = cells + 1, i = 7, id = cells + 2;
  EXPECT_EQ(m.nabor_index(a, -id) > 0, true);
  EXPECT_EQ(m.nabor_index(d, -i) > 0, true);
  EXPECT_EQ(m.nabor_index(i, -d) > 0, true);
  EXPECT_EQ(m.nabor_index(id, -a) > 0, true);
  const int image_node = m.nnodes;
  EXPECT_EQ(m.nodix(id, 2), image_node);
  EXPECT_EQ(m.pos[image_node].x, 1.0);
  EXPECT_EQ(m.pos[image_node].y, m.pos[N].y);
  EXPECT_EQ(m.nodekind[N], EntityKind::Edge);
  EXPECT_EQ(m.nbdid[image_node], 2);
  EXPECT_EQ(m.check_mesh("PERIODIC", 0x13f, 0), "");
  expect_images_linked(m);
  // More random bisections keep every link.
  uint32_t seed = 99;
  for (int step = 0; step < 30; ++step) {
    seed = seed * 1103515245u + 12345u;
    int c = 1 + static_cast<int>((seed >> 8) % static_cast<uint32_t>(m.ncells));
    while (!m.cell_live(c)) c = c % m.ncells + 1;
    ASSERT_GT(CoreRefine::bisect_cell2(m, c, 1), 0);
    ASSERT_EQ(m.check_mesh("PERIODIC", 0x13f, 0), "") << step;
  }
  expect_images_linked(m);
  EXPECT_LT(field_error(ps, [](const DPoint3& p) { return p.x * p.x + p.x * p.y; }), 1e-12);
}

// A periodic side split with its image, then merged pass by pass: the cell pair and its image
// pair merge together and give back the starting vertex and side rows, the image links and
// the field.
TEST(CompRefineImagesTest, APeriodicPairSplitThenMergedGivesBackTheCells) {
  PeriodicSquare ps;
  CompMesh& m = ps.mesh;
  m.splithistory = 1;
  const auto f = [](const DPoint3& p) { return p.x * p.x + p.x * p.y; };
  represent(ps, f);
  auto rows = [&m] {
    std::map<int, std::array<int, 7>> r;
    for (int c = 1; c <= m.ncells; ++c)
      if (m.cell_live(c))
        r[c] = {m.nodix(c, 1), m.nodix(c, 2), m.nodix(c, 3), m.sidix(c, 1), m.sidix(c, 2), m.sidix(c, 3),
                m.nabor(c, 1) + 7 * m.nabor(c, 2) + 49 * m.nabor(c, 3)};
    return r;
  };
  const auto before = rows();
  const int cells = m.ncells;
  ASSERT_GT(CoreRefine::bisect_cell2(m, 2, 1), 0);
  const int N = CoreRefine::bisect_cell2(m, 2, 1);
  ASSERT_GT(N, 0);
  const int image_node = m.nnodes;
  ASSERT_GT(m.ncells, cells + 2);
  ASSERT_EQ(m.check_mesh("PERIODIC", 0x13f, 0), "");
  int merged = 0;
  for (int pass = 0; pass < 20; ++pass) {
    for (int c = 1; c <= m.ncells; ++c)
      m.cellflags[c] &= static_cast<uint16_t>(~(CellFlag::SPLITTED | CellFlag::MERGED));
    int now = 0;
    for (int c = 1; c <= m.ncells; ++c) now += m.merge_cell2(c, 1e9);
    ASSERT_EQ(m.check_mesh("MERGE", 0x13f, 0), "") << "pass " << pass;
    merged += now;
    if (now == 0) break;
  }
  EXPECT_GT(merged, 0);
  EXPECT_FALSE(m.node_live(N));
  EXPECT_FALSE(m.node_live(image_node));
  EXPECT_EQ(rows(), before);
  expect_images_linked(m);
  EXPECT_LT(field_error(ps, f), 1e-12);
}

TEST(CompRefineImagesTest, AnElongatedImageHalfIsBisectedOnceMore) {
  struct Case {
    const char* name;
    double last_column_x;
    int added;  // cells the second bisection adds
  };
  // With the last column 0.05 wide the image half (a', N', c') has Rout/Rin near 28.
  const Case cases[] = {{"well shaped", 0.75, 2}, {"thin last column", 0.95, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PeriodicSquare ps(k.last_column_x);
    CompMesh& m = ps.mesh;
    LogCapture log(true);
    ASSERT_GT(CoreRefine::bisect_cell2(m, 2, 1), 0);
    const int cells = m.ncells;
    ASSERT_GT(CoreRefine::bisect_cell2(m, 2, 1), 0);
    EXPECT_EQ(m.ncells - cells, k.added);
    EXPECT_EQ(m.check_mesh("PERIODIC", 0x13f, 0), "");
    expect_images_linked(m);
  }
}

// The periodic map x + 1 of the square.
struct ShiftMap : Periodic {
  ShiftMap() {
    warp_to.identity();
    warp_to.translate(-1, 0, 0);
    DTransform::invert(warp_from, warp_to);
  }
};

// Pulls the inner vertex of the first square's upper-left cell (0,0) (0.25,0.25) (0,0.25)
// left so that its angle facing x = 0 is 100 degrees; its new x.
double pull_apex(CompMesh& m) {
  const double x = 0.125 / std::tan(50.0 * M_PI / 180);
  m.pos[7] = DPoint3{x, 0.125, 0};
  return x;
}

TEST(CompRefineImagesTest, RelinkMovesACellAcrossThePeriodicBoundary) {
  // The first square's upper-left cell (0,0) (0.25,0.25) (0,0.25) with its inner vertex
  // pulled left so that its angle facing x = 0 is 100 degrees.
  PeriodicSquare ps;
  CompMesh& m = ps.mesh;
  const int apex = 7;  // node (0.25, 0.25)
  const double x = pull_apex(m);
  ShiftMap to_image;
  const int a = 2, right = 7;
  const int k = m.nabor_index(a, -right), back = m.nabor_index(right, -a);
  ASSERT_GT(k, 0);
  LogCapture log(true);
  ASSERT_TRUE(m.relink_2d_periodic(a, k, right, back, to_image));
  EXPECT_EQ(m.nabor(a, k), right);
  EXPECT_EQ(m.nabor(right, back), a);
  const int N = m.nnodes;
  EXPECT_DOUBLE_EQ(m.pos[N].x, 1 + x);
  EXPECT_EQ(m.nodecells[N].length, 1);
  for (int v = 1; v <= 3; ++v) EXPECT_NE(m.nodecells[m.nodix(a, v)].find(a), 0) << v;
  EXPECT_EQ(m.nodecells[apex].find(a), 0);
  // The apex is now a node of the left edge and its image N one of the right edge, each with
  // the edge id of its new boundary sides.
  EXPECT_EQ(m.nodekind[apex], EntityKind::Edge);
  EXPECT_EQ(m.nodekind[N], EntityKind::Edge);
  for (const int place : {k % 3 + 1, (k + 1) % 3 + 1}) {
    const int side = m.sidix(a, place), old = m.sideimage[side];
    ASSERT_GT(old, 0) << place;
    EXPECT_EQ(m.nbdid[N], m.sbdid[side]);
    EXPECT_EQ(m.nbdid[apex], m.sbdid[old]);
  }
  EXPECT_EQ(m.check_mesh("RELINK", 0x3f, 0), "");
  expect_images_linked(m);
}

// A time run's two variables on the periodic square, each with its four levels and two rate
// sets: u quadratic in y (periodic in x, with side bubbles) and the mover xm = MOVE(x), whose
// levels are the places of a shear dt(xm) = y before the current one. The cell that moves
// across the boundary keeps every field exactly: its new node and sides take the values of
// the apex and of the sides they image, xm's positions shifted by the period.
TEST(CompRefineImagesTest, ARelinkedCellKeepsEveryLevelOfItsFields) {
  PeriodicSquare ps;
  CompMesh& m = ps.mesh;
  const int apex = 7;
  pull_apex(m);
  PDEData& p = ps.pde;
  p.time_dependent = 1;
  p.coordinate_mover[1] = 2;
  constexpr double dt = 0.05;
  std::array<Field, 12> fields;
  for (int l = 0; l < 4; ++l) {
    fields[l] = [l](const DPoint3& q) { return (1 + l) * q.y * q.y - 0.5 * l * q.y + l; };
    fields[6 + l] = [l](const DPoint3& q) { return q.x - l * dt * q.y; };
  }
  for (int r = 4; r < 6; ++r) fields[r] = [r](const DPoint3& q) { return r * q.y * q.y + 1; };
  fields[10] = fields[11] = [](const DPoint3& q) { return q.y; };
  std::array<DVector, 12> vectors;
  m.ucoflist.resize(0, 0);
  m.ucofnum.resize(0, 0);
  m.varno.resize(0, 0);
  for (int k = 0; k < 12; ++k) {
    represent(ps, fields[k]);
    vectors[k].copy(ps.u);
    m.ucoflist.push(&vectors[k]);
    m.ucofnum.push(m.basis->Ndof);
    m.varno.push(k < 6 ? 1 : 2);
  }
  m.firstu.resize(2, 2);
  m.firstu[1] = 1, m.firstu[2] = 7;
  m.moving = 1;
  m.nodevel.resize(m.nnodes, m.nnodes);
  for (int n = 1; n <= m.nnodes; ++n) m.nodevel[n] = DPoint3{m.pos[n].y, 0, 0};
  const int a = 2, right = 7;
  const int k = m.nabor_index(a, -right), back = m.nabor_index(right, -a);
  LogCapture log(true);
  ASSERT_TRUE(m.relink_2d_periodic(a, k, right, back, ShiftMap()));
  ASSERT_EQ(m.check_mesh("RELINK", 0x13f, 0), "");
  const int N = m.nnodes;
  EXPECT_DOUBLE_EQ(m.nodevel[N].x, m.nodevel[apex].x);
  EXPECT_EQ(m.nodevel[N].y, 0.0);
  for (int v = 0; v < 12; ++v) {
    ps.u.copy(vectors[v]);
    EXPECT_LT(field_error(ps, fields[v]), 1e-12) << "vector " << v + 1;
  }
}

// The periodic square with its domain: edge 1 (x = 0) maps to edge 2 (x = 1), the edge node
// lists running upwards.
struct PeriodicDomain {
  Domain domain;
  JointList joints;
  EdgeList edges;
  explicit PeriodicDomain(CompMesh& m) {
    domain.dimension = 2;
    domain.joints = &joints;
    domain.edges = &edges;
    joints.domain = &domain;
    edges.joint_list = &joints;
    for (const DPoint3& p : {DPoint3{0, 0, 0}, DPoint3{0, 1, 0}, DPoint3{1, 0, 0}, DPoint3{1, 1, 0}})
      joints.add_joint(p, 0);
    edges.new_edge(1, 2, BString("left"));
    edges.new_edge(3, 4, BString("right"));
    periodic_list::one_more(domain.maps);
    domain.maps[1].edgepairs.insert(1, 2);
    domain.maps[1].warp_to.identity();
    domain.maps[1].warp_to.translate(-1, 0, 0);  // x + 1
    m.domain = &domain;
    m.enodelist.Resize(2, 2);
    for (int e = 1; e <= 2; ++e) {
      m.enodelist[e].length = 0;
      for (int j = 0; j <= PeriodicSquare::n; ++j) m.enodelist[e].push(j * (PeriodicSquare::n + 1) + (e == 1 ? 1 : 5));
    }
  }
};

TEST(CompRefineImagesTest, ReconnectMovesOnlyCellsWithAnObtuseAngleFacingTheBoundary) {
  struct Case {
    double angle;  // degrees, at the inner vertex of the first square's upper-left cell
    bool moved;
  };
  const Case cases[] = {{100, true}, {90, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    PeriodicSquare ps;
    CompMesh& m = ps.mesh;
    PeriodicDomain pd(m);
    m.pos[7] = DPoint3{0.125 / std::tan(0.5 * k.angle * M_PI / 180), 0.125, 0};
    const int nodes = m.nnodes;
    LogCapture log(true);
    m.reconnect_2d_periodics();
    EXPECT_EQ(m.nnodes, nodes + (k.moved ? 1 : 0));
    EXPECT_EQ(m.nabor_index(2, 7) > 0, k.moved);
    EXPECT_EQ(m.check_mesh("RECONNECT", 0x3f, 0), "");
    expect_images_linked(m);
  }
  // A broken image link is reported with both cells.
  PeriodicSquare ps;
  PeriodicDomain pd(ps.mesh);
  ps.mesh.nabor(7, 1) = 0;
  std::string message;
  try {
    ps.mesh.reconnect_2d_periodics();
  } catch (const RTException& x) {
    message = x.message();
  }
  EXPECT_EQ(message, "Error: PERIODIC MISMATCH(2,7)(-7,0) IN RECONNECT_2D_PERIODICS\n");
}

}  // namespace

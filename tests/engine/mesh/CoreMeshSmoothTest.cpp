// The smoothing passes on a jittered structured square: the three relaxation kinds improve
// the cells and never move a boundary node; other kinds do nothing; ideal-apex relaxation
// does not depend on where the mesh lies nor on the job's random numbers; the subdivision
// and swap scan's thresholds and its domain-edge rule; the swap's rewiring; centroid
// stretching of a tetrahedron mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "expr/TreeVector.h"
#include "math/RANTABLE.h"
#include "problem/PDEData.h"
#include "support/LogCapture.h"
#include "support/MeshFixtures.h"
#include "support/MeshQuality.h"

namespace {

// The unit square of 2 n^2 triangles: sides are domain edges 1-4 (Edge nodes with that
// identifier), corners Joint nodes; interior nodes jittered by up to a third of a cell.
struct Square {
  PDEData pde;
  TestMesh mesh{&pde};
  DVector scales;
  int n;
  explicit Square(int cells, double jitter = 0.3, double shift = 0) : n(cells) {
    mesh.keepscale = 1;
    fill_square(mesh, n);
    RANTABLE random;
    random.seed(7);
    scales.resize(mesh.nnodes, mesh.nnodes);
    for (int k = 1; k <= mesh.nnodes; ++k) {
      DPoint3& p = mesh.pos[k];
      const bool x0 = p.x == 0, x1 = p.x == 1, y0 = p.y == 0, y1 = p.y == 1;
      const int sides = x0 + x1 + y0 + y1;
      if (sides == 2) {
        mesh.nodekind[k] = EntityKind::Joint;
      } else if (sides == 1) {
        mesh.nodekind[k] = EntityKind::Edge;
        mesh.nbdid[k] = y0 ? 1 : x1 ? 2 : y1 ? 3 : 4;
      } else {
        mesh.nbdid[k] = 1;
        p.x += jitter / n * (2 * random.ranf() - 1);
        p.y += jitter / n * (2 * random.ranf() - 1);
      }
      p.x += shift;
      p.y += shift;
      scales[k] = 1.0 / n;
      mesh.nodescale[k] = scales[k];
    }
    mesh.resolve_nabors2();
  }
  double min_angle() const { return mesh_quality::min_angle(mesh); }
  bool all_positive() const {
    for (int k = 1; k <= mesh.nnodes; ++k)
      if (!mesh.ring_positive(k)) return false;
    return true;
  }
};

const treeVECTOR no_surfaces;
const LVector no_skip;

TEST(CoreMeshSmooth, EachKindImprovesCellsAndLeavesTheBoundary) {
  for (int kind : {1, 2, 3}) {
    Square s(8);
    DPoint3Vector before;
    before.copy(s.mesh.pos);
    const double angle = s.min_angle();
    s.mesh.run_relaxation(kind, s.scales, no_surfaces, no_surfaces, nullptr, 0.01, no_skip);
    int moved = 0;
    for (int k = 1; k <= s.mesh.nnodes; ++k) {
      const bool interior = s.mesh.nodekind[k] == EntityKind::Interior;
      const bool same = s.mesh.pos[k].x == before[k].x && s.mesh.pos[k].y == before[k].y;
      if (!interior) {
        EXPECT_TRUE(same) << "kind " << kind << " node " << k;
      }
      moved += interior && !same;
    }
    EXPECT_EQ(moved, 49) << kind;
    EXPECT_TRUE(s.all_positive()) << kind;
    EXPECT_GT(s.min_angle(), angle + 5) << kind;
  }
}

TEST(CoreMeshSmooth, OtherKindsAndEmptyMeshesChangeNothing) {
  for (int kind : {0, 4, -1}) {
    Square s(4);
    DPoint3Vector before;
    before.copy(s.mesh.pos);
    s.mesh.run_relaxation(kind, s.scales, no_surfaces, no_surfaces, nullptr, 0.01, no_skip);
    for (int k = 1; k <= s.mesh.nnodes; ++k) EXPECT_EQ(s.mesh.pos[k].x, before[k].x) << kind;
  }
  PDEData pde;
  TestMesh empty{&pde};
  empty.set_dim_order(2, 1, 1);
  empty.stretch_mesh(DVector(), no_surfaces, no_surfaces, nullptr, no_skip, 0.01);
  empty.relax_mesh(DVector(), no_surfaces, no_surfaces, nullptr, 0.01);
  empty.relax2(0, DVector(), 0.01);
  EXPECT_EQ(empty.nnodes, 0);
}

TEST(CoreMeshSmooth, FrozenAndSkippedNodesStayInCentroidStretching) {
  Square s(6);
  const int frozen = 2 * 7 + 3;  // an interior node
  s.mesh.nodeflags[frozen] |= NodeFlag::FROZEN;
  const DPoint3 at = s.mesh.pos[frozen];
  s.mesh.stretch_mesh(s.scales, no_surfaces, no_surfaces, nullptr, no_skip, 0.01);
  EXPECT_EQ(s.mesh.pos[frozen].x, at.x);
  EXPECT_EQ(s.mesh.pos[frozen].y, at.y);
  // Every cell of region 1 skipped: no node has weights, nothing moves.
  Square t(6);
  DPoint3Vector before;
    before.copy(t.mesh.pos);
  LVector skip;
  skip.push(1);
  t.mesh.stretch_mesh(t.scales, no_surfaces, no_surfaces, nullptr, skip, 0.01);
  for (int k = 1; k <= t.mesh.nnodes; ++k) EXPECT_EQ(t.mesh.pos[k].x, before[k].x);
}

TEST(CoreMeshSmooth, IdealApexRelaxationDoesNotDependOnWhereTheMeshLies) {
  Square near(6), far(6, 0.3, 1000.0);
  near.mesh.relax_mesh(near.scales, no_surfaces, no_surfaces, nullptr, 0.01);
  far.mesh.relax_mesh(far.scales, no_surfaces, no_surfaces, nullptr, 0.01);
  for (int k = 1; k <= near.mesh.nnodes; ++k) {
    EXPECT_NEAR(far.mesh.pos[k].x - 1000.0, near.mesh.pos[k].x, 1e-9) << k;
    EXPECT_NEAR(far.mesh.pos[k].y - 1000.0, near.mesh.pos[k].y, 1e-9) << k;
  }
}

// The apexes' random damping does not draw from the job's table (seeded from the clock when
// the script names no seed): whatever that table holds, the relaxed mesh has the same bits.
TEST(CoreMeshSmooth, IdealApexRelaxationDoesNotDependOnTheJobsRandomNumbers) {
  Square plain(6);
  plain.mesh.relax_mesh(plain.scales, no_surfaces, no_surfaces, nullptr, 0.01);
  for (uint32_t seed : {1u, 2u, 99u}) {
    SCOPED_TRACE(seed);
    RANTABLE job_table;
    job_table.seed(seed);
    Square s(6);
    s.pde.random = &job_table;
    s.mesh.relax_mesh(s.scales, no_surfaces, no_surfaces, nullptr, 0.01);
    for (int k = 1; k <= s.mesh.nnodes; ++k) {
      ASSERT_EQ(s.mesh.pos[k].x, plain.mesh.pos[k].x) << k;
      ASSERT_EQ(s.mesh.pos[k].y, plain.mesh.pos[k].y) << k;
    }
  }
}

TEST(CoreMeshSmooth, IdealApexSitsOnTheBisectorAtTheFixedPointHeight) {
  PDEData pde;
  TestMesh mesh{&pde};
  mesh.set_dim_order(2, 1, 1);
  struct Case {
    double u, v;
  } cases[] = {{1.0, 1.0}, {2.0, 0.5}, {0.1, 0.3}};
  for (const Case& c : cases) {
    DPoint3 acc{0, 0, 0};
    const DPoint3 A{-c.u / 2, 0, 0}, B{c.u / 2, 0, 0};
    const double w = mesh.ortho2(acc, A, B, nullptr, nullptr, c.v, nullptr);
    EXPECT_DOUBLE_EQ(w, 1 / c.v);
    const DPoint3 P = (1 / w) * acc;
    EXPECT_NEAR(P.x, 0.0, 1e-15);
    // The iteration settles where the height is the geometric mean of 0.55 v and u.
    EXPECT_NEAR(P.y / std::sqrt(0.55 * c.v * c.u), 1.0, 0.03) << c.u << " " << c.v;
  }
  DPoint3 acc{1, 2, 3};
  EXPECT_EQ(mesh.ortho2(acc, DPoint3{1, 1, 0}, DPoint3{1, 1, 0}, nullptr, nullptr, 1.0, nullptr), 0.0);
  EXPECT_EQ(acc.x, 1);
  EXPECT_EQ(acc.z, 3);
}

// Two triangles (u, p, o) and (R, o, p) over the diagonal p-o; vertical positions of u and R
// make the pair unbalanced or not.
struct Pair {
  PDEData pde;
  TestMesh mesh{&pde};
  Pair(double uy, double Ry, double half = 1.0) {
    mesh.keepscale = 1;
    mesh.set_dim_order(2, 1, 1);
    mesh.new_node(DPoint3{0, uy, 0}, 0);      // u
    mesh.new_node(DPoint3{-half, 0, 0}, 0);   // p
    mesh.new_node(DPoint3{half, 0, 0}, 0);    // o
    mesh.new_node(DPoint3{0, -Ry, 0}, 0);     // R
    mesh.make_triangle(1, 2, 3, 1);
    mesh.make_triangle(4, 3, 2, 1);
    mesh.resolve_nabors2();
    for (int k = 1; k <= 4; ++k) mesh.nodescale[k] = 10;
  }
};

TEST(CoreMeshSmooth, ScanSwapsUnbalancedPairsOnly) {
  struct Case {
    double uy, Ry;
    int swapped;
  } cases[] = {
      {0.2, 0.5, 1},   // flat pair, unequal areas: the short diagonal balances them
      {0.2, 0.2, 0},   // equal areas already
      {1.2, 0.5, 0},   // new diagonal not shorter than 0.8 of the old
  };
  for (const Case& c : cases) {
    Pair s(c.uy, c.Ry);
    EXPECT_EQ(s.mesh.scan_legs2(no_skip), c.swapped) << c.uy << " " << c.Ry;
    if (c.swapped) {
      // (u, p, R) and (R, o, u): the diagonal runs u-R, links and node lists follow.
      EXPECT_EQ(s.mesh.check_mesh("SWAP", 0x19, 0), "");
      EXPECT_EQ(s.mesh.common_cell(1, 4) != 0, true);
      EXPECT_EQ(s.mesh.common_cell(2, 3), 0);
      EXPECT_EQ(s.mesh.nodecells[2].length, 1);
      EXPECT_EQ(s.mesh.nodecells[1].length, 2);
    }
  }
}

TEST(CoreMeshSmooth, ScanNeverSwapsAlongADomainEdgeOrFrozenPair) {
  for (int variant : {0, 1}) {
    Pair s(0.2, 0.5);
    if (variant == 0) {
      for (int k : {2, 3}) s.mesh.nodekind[k] = EntityKind::Edge, s.mesh.nbdid[k] = 5;
    } else {
      for (int k : {2, 3}) s.mesh.nodeflags[k] |= NodeFlag::FROZEN;
    }
    EXPECT_EQ(s.mesh.scan_legs2(no_skip), 0) << variant;
  }
}

TEST(CoreMeshSmooth, ScanSubdividesAboveTwiceTheMeanScale) {
  // The longest side is 2; scales 1 make it exactly twice the mean: no split.
  for (double scale : {1.0, 0.999}) {
    Pair s(0.2, 0.2);
    for (int k = 1; k <= 4; ++k) s.mesh.nodescale[k] = scale;
    LogCapture log(true);
    const int changed = s.mesh.scan_legs2(no_skip);
    if (scale == 1.0) {
      EXPECT_EQ(changed, 0);
      EXPECT_EQ(s.mesh.ncells, 2);
      EXPECT_EQ(log.text(), "");
    } else {
      EXPECT_GE(changed, 1);
      EXPECT_EQ(s.mesh.ncells, 4);
      EXPECT_EQ(log.text().rfind("SUBDIVIDE 1\n", 0), 0u);
      EXPECT_EQ(s.mesh.check_mesh("SPLIT", 0x19, 0), "");
    }
  }
}

TEST(CoreMeshSmooth, TetrahedronStretchKeepsVolumesPositive) {
  PDEData pde;
  TestMesh mesh{&pde};
  fill_kuhn_cube(mesh, 4);
  RANTABLE random;
  random.seed(3);
  DVector scales(mesh.nnodes);
  for (int k = 1; k <= mesh.nnodes; ++k) {
    DPoint3& p = mesh.pos[k];
    scales[k] = 0.25;
    const bool boundary = p.x == 0 || p.x == 1 || p.y == 0 || p.y == 1 || p.z == 0 || p.z == 1;
    if (boundary) {
      mesh.nodekind[k] = EntityKind::Face;
      continue;
    }
    p.x += 0.05 * (2 * random.ranf() - 1);
    p.y += 0.05 * (2 * random.ranf() - 1);
    p.z += 0.05 * (2 * random.ranf() - 1);
  }
  for (int k = 1; k <= mesh.nnodes; ++k) ASSERT_TRUE(mesh.ring_positive(k)) << k;
  DPoint3Vector before;
    before.copy(mesh.pos);
  mesh.stretch_mesh3(0, scales, 0.001);
  for (int k = 1; k <= mesh.nnodes; ++k) {
    if (mesh.nodekind[k] != EntityKind::Interior) {
      EXPECT_EQ(mesh.pos[k].x, before[k].x);
      continue;
    }
    EXPECT_TRUE(mesh.ring_positive(k)) << k;
    // At most half the first full centroid displacement per pass, and the mesh is small.
    EXPECT_LT(DPoint::length(mesh.pos[k] - before[k]), 0.25) << k;
  }
  int positive = 0;
  for (int c = 1; c <= mesh.ncells; ++c)
    positive += CoreMesh::signed_volume(mesh.pos[mesh.nodix(c, 1)], mesh.pos[mesh.nodix(c, 2)],
                                        mesh.pos[mesh.nodix(c, 3)], mesh.pos[mesh.nodix(c, 4)]) > 0;
  EXPECT_EQ(positive, mesh.ncells);
}

}  // namespace

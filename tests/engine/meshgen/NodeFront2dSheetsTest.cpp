// Tests of a sheet that takes over the mesh of the sheet below: two hand-made sheets of the
// unit square, the lower one meshed by the front; the copy node for node and cell for cell in
// the region, the Newton step onto a plane surface (or the heights kept for a merged region),
// the mismatch of boundary node lists, and the crossing report of a surface passing below.
// The test evaluator comes first: its operator names must not meet the vector helpers'.
#include "support/SymbolicFixture.h"
#include "support/PointEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "domain/DomainSpec.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/PolygonMeshing.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

namespace {

using namespace polygon_meshing;

// The surface z = h0 + slope x as the function z - h0 - slope x, and its gradient.
void plane_surface(Domain& d, double h0, double slope) {
  using namespace tb;
  d.sheetreg.resize(1);
  d.gradsheet.resize(1);
  d.sheetreg.set(1, sub(coord(3), add(num(h0), mul(num(slope), coord(1)))));
  d.gradsheet.set(1, Tree::make(num(-slope), num(0), num(1)));
}

// The lower sheet meshed, the upper one with its boundary laid out, the edges and the region
// matched, and the surface meshes in the layered domain's list.
struct TwoSheets {
  Meshing lower, upper;
  DomainSpec layers;
  PointEvaluator ev;
  std::unique_ptr<NodeFront2d> m;
  bool meshed = false;  // the lower sheet meshed
  TwoSheets() {
    lower.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    meshed = lower.run();
    plane_surface(lower.d.domain, 0, 0);
    upper.d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    upper.layout();
    for (int e = 1; e <= upper.d.edges.count; ++e) upper.d.edges[e].unified = e;
    upper.d.regions[1].match = 1;
    layers.sheetmeshes = {nullptr, lower.mesh.get(), upper.mesh.get()};
    // Layer 1's domain, on which a crossing of the two surfaces is shown.
    layers.layerdomains.add_domain(&upper.pde);
    lower.d.domain.problem = &upper.pde;
    upper.pde.layered_domain = &layers;
    m = std::make_unique<NodeFront2d>(upper.pde, upper.mesh.get(), &upper.d.domain, 0.1, 0.1);
  }
};

int live_cells(const CompMesh& mesh) {
  int n = 0;
  for (int c = 1; c <= mesh.ncells; ++c) n += mesh.cell_live(c);
  return n;
}

TEST(AlignSheet, TheRegionMeshIsCopiedNodeForNodeOntoTheCurrentSurface) {
  for (const bool merged : {false, true}) {
    TwoSheets s;
    ASSERT_TRUE(s.meshed);
    Meshing &lower = s.lower, &upper = s.upper;
    plane_surface(upper.d.domain, 0.5, 0.1);
    if (merged) upper.d.domain.mergeregions.push(1);
    const CompMesh &M = *lower.mesh, &T = *upper.mesh;
    const int before = T.nnodes;
    ASSERT_TRUE(s.m->align_sheet(2, 1, &s.ev));
    // Every interior node of the lower region has its copy, in order, at the same x and y.
    int copied = 0;
    for (int i = 1; i <= M.nnodes; ++i) {
      if (!M.node_live(i) || M.nodekind[i] != EntityKind::Interior || M.nbdid[i] != 1) continue;
      const int t = before + ++copied;
      ASSERT_LE(t, T.nnodes);
      EXPECT_EQ(T.pos[t].x, M.pos[i].x);
      EXPECT_EQ(T.pos[t].y, M.pos[i].y);
      EXPECT_NEAR(T.pos[t].z, merged ? 0.0 : 0.5 + 0.1 * M.pos[i].x, 1e-15) << (merged ? "kept" : "Newton step");
      EXPECT_EQ(T.nbdid[t], 1);
      EXPECT_EQ(T.nodescale[t], M.nodescale[i]);
    }
    EXPECT_GT(copied, 20);
    EXPECT_EQ(T.nnodes, before + copied);
    // The same cells over the same places, in region 1, covering the square.
    ASSERT_EQ(live_cells(T), live_cells(M));
    double area = 0;
    for (int c = 1, k = 0; c <= M.ncells; ++c) {
      if (!M.cell_live(c)) continue;
      while (!T.cell_live(++k)) {
      }
      EXPECT_EQ(T.cellreg[k], 1);
      for (int v = 1; v <= 3; ++v) {
        EXPECT_EQ(T.pos[T.nodix(k, v)].x, M.pos[M.nodix(c, v)].x) << "cell " << c;
        EXPECT_EQ(T.pos[T.nodix(k, v)].y, M.pos[M.nodix(c, v)].y) << "cell " << c;
      }
      const DPoint3 &a = T.pos[T.nodix(k, 1)], &b = T.pos[T.nodix(k, 2)], &d = T.pos[T.nodix(k, 3)];
      area += 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    }
    EXPECT_NEAR(area, 1.0, 1e-12);
  }
}

TEST(AlignSheet, BoundaryNodeListsOfDifferentLengthAreAMismatch) {
  TwoSheets s;
  ASSERT_TRUE(s.meshed);
  // One more node on the upper sheet's first edge.
  CompMesh& T = *s.upper.mesh;
  LVector& list = T.enodelist[1];
  const int extra = T.new_node(0.5 * (T.pos[list[1]] + T.pos[list[2]]), 1);
  list.insert(2, extra);
  EXPECT_EQ(raised([&] { s.m->align_sheet(2, 1, &s.ev); }), "Error: Boundary Mismatch\n");
  // A sheet without an earlier surface mesh does not match either.
  EXPECT_EQ(raised([&] { s.m->align_sheet(1, 1, &s.ev); }), "Error: Boundary Mismatch\n");
}

TEST(AlignSheet, ASurfaceBelowTheEarlierOneIsReportedCrossedInCurvedMeshes) {
  struct Case {
    double h0;
    uint8_t curved;
    bool crossed;
  };
  for (const Case c : {Case{-0.5, 1, true}, Case{0.5, 1, false}, Case{-0.5, 0, false}}) {
    TwoSheets s;
    ASSERT_TRUE(s.meshed);
    plane_surface(s.upper.d.domain, c.h0, 0);
    s.upper.mesh->curveall = c.curved;
    s.upper.pde.quiet = 0;
    s.upper.pde.batch = 0;
    paused_texts().clear();
    ASSERT_TRUE(s.m->align_sheet(2, 1, &s.ev));
    if (!c.crossed) {
      EXPECT_TRUE(paused_texts().empty()) << c.h0;
      continue;
    }
    // Four samples per copied cell: the side midpoints 1-2, 2-3, 1-3 and the centroid.
    const CompMesh& M = *s.lower.mesh;
    ASSERT_EQ(static_cast<int>(paused_texts().size()), 4 * live_cells(M));
    int first = 1;
    while (!M.cell_live(first)) ++first;
    const DPoint3 mid = 0.5 * (M.pos[M.nodix(first, 1)] + M.pos[M.nodix(first, 2)]);
    char want[200];
    snprintf(want, sizeof want, "Surfaces 1 and 2 are crossed at (%g,%g)\n", mid.x, mid.y);
    EXPECT_EQ(paused_texts()[0], want);
  }
}

}  // namespace

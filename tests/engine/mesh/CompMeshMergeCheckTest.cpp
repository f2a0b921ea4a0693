// Tests of the merge check: a tetrahedron without positive volume whose shortest leg is below
// a tenth of its longest loses that leg (the strict test leaves exactly a tenth alone), a
// positive one is never examined, boundary ends stay, and the mesh is compacted after merges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"

namespace {

// The tetrahedron P1 P2 P3 P4 cut into three at q, a point near P1 close to the plane of
// P1 P2 P3, and the cell (P1, P2, P3, q) under the three: flat when q lies in the plane,
// a thin positive cell when q is above it (inside the tetrahedron), inverted below. The face's longest leg P2-P3 is 10 long.
struct CappedTet {
  PDEData pde;
  CompMesh mesh{&pde};
  CappedTet(double qx, double qz, bool boundary_ends) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    CompMesh& m = mesh;
    m.set_dim_order(3, 1, 1);
    const int P1 = m.new_node(DPoint3{0, 0, 0}, 0), P2 = m.new_node(DPoint3{4, -5, 0}, 0);
    const int P3 = m.new_node(DPoint3{4, 5, 0}, 0), P4 = m.new_node(DPoint3{2, 0, 3}, 0);
    const int q = m.new_node(DPoint3{qx, 0, qz}, 0);
    auto tet = [&](int a, int b, int c, int d) {
      if (CoreMesh::signed_volume(m.pos[a], m.pos[b], m.pos[c], m.pos[d]) < 0) std::swap(c, d);
      m.make_tet(a, b, c, d, 1);
    };
    tet(q, P2, P3, P4);
    tet(P1, q, P3, P4);
    tet(P1, P2, q, P4);
    m.make_tet(P1, P2, P3, q, 1);
    if (boundary_ends) m.nodekind[P1] = m.nodekind[q] = EntityKind::Face;
    m.set_basis(3, 1, 1);
    m.resolve_nabors3(0);
  }
};

TEST(CompMeshMergeCheckTest, DegenerateCellsLoseTheirShortLeg) {
  struct Case {
    const char* what;
    double qx, qz;
    bool boundary;
    int merges, cells, nodes;
  } cases[] = {
      {"flat, short leg a twentieth", 0.5, 0.0, false, 1, 1, 4},
      {"inverted, short leg a twentieth", 0.5, -0.01, false, 1, 1, 4},
      {"positive, never examined", 0.5, 0.01, false, 0, 4, 5},
      {"flat, short leg exactly a tenth", 1.0, 0.0, false, 0, 4, 5},
      {"flat, both ends on the boundary", 0.5, 0.0, true, 1, 4, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CappedTet t(k.qx, k.qz, k.boundary);
    CompMesh& m = t.mesh;
    EXPECT_EQ(m.merge_check(), k.merges);
    EXPECT_EQ(live_count(m, 3), k.cells);
    EXPECT_EQ(live_count(m, 0), k.nodes);
    EXPECT_EQ(m.check_mesh("merged", 0x11, 0), "");
    if (k.merges > 0) {
      // Compacted: no dead entity is left and the numbers run from 1.
      EXPECT_EQ(m.ncells, k.cells);
      EXPECT_EQ(m.nnodes, k.nodes);
    }
    if (k.cells == 1) {
      EXPECT_GT(mesh_volume_of(m, 1), 0);
    }
  }
}

}  // namespace

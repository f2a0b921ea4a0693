// The compaction of plot meshes: straight, linearized and curved meshes with nothing to remove
// take the quick way, and meshes with a dead node, cell or side, a side without its first cell
// or a corner out of range take the full walk; either way the mesh, its renumbering maps, its
// array lengths and the returned move flag equal those of the full walk.
#include <gtest/gtest.h>

#include <string>

#include "mesh/BasisDescriptor.h"
#include "plot/PlotMesh.h"
#include "support/PlotMeshSame.h"

namespace {

enum class Flaw { None, DeadNode, DeadCell, DeadSide, NoFirstCell, CornerOutOfRange };

struct Case {
  const char* name;
  int n;         // squares per side of the unit square
  int order;     // 1 straight, 2 or 3 linearized before the compaction
  bool curved;   // the lower boundary bowed
  Flaw flaw;
  bool quick;    // the quick way is expected
};

const Case cases[] = {
    {"straight", 6, 1, false, Flaw::None, true},
    {"p2 linearized", 7, 2, false, Flaw::None, true},
    {"p3 linearized curved", 5, 3, true, Flaw::None, true},
    {"dead node", 6, 1, false, Flaw::DeadNode, false},
    {"p2 dead cell", 5, 2, false, Flaw::DeadCell, false},
    {"p2 dead side", 6, 2, true, Flaw::DeadSide, false},
    {"side without its first cell", 4, 1, false, Flaw::NoFirstCell, false},
    {"corner out of range", 4, 1, false, Flaw::CornerOutOfRange, false},
};

// The unit square as 2n^2 triangles with sides, boundary ids and references, linearized to
// the case's order, with the case's flaw made last.
void build(PlotMesh& mesh, const Case& k) {
  const int n = k.n;
  mesh.set_dim_order(2, 1, 1);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) mesh.new_node(DPoint3{double(i) / n, double(j) / n, 0}, 0);
  auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      mesh.make_triangle(id(i, j), id(i + 1, j), id(i + 1, j + 1), 1);
      mesh.make_triangle(id(i, j), id(i + 1, j + 1), id(i, j + 1), 2);
    }
  mesh.set_dim_order(2, k.order, k.order);
  mesh.resolve_nabors2();
  mesh.build_side_lists(false);
  for (int c = 1; c <= mesh.ncells; ++c) {
    mesh.cellmat[c] = 1 + c % 3;
    mesh.refcell[c] = 100 + c;
    mesh.refside[c] = static_cast<uint8_t>(c % 4);
  }
  for (int node = 1; node <= mesh.nnodes; ++node) mesh.refpos[node] = mesh.pos[node];
  for (int s = 1; s <= mesh.nsides; ++s) {
    if (mesh.sidecells(s, 1) > 0 && mesh.sidecells(s, 2) > 0) continue;
    mesh.sidekind[s] = EntityKind::Edge;
    mesh.sbdid[s] = 1 + s % 4;
    if (k.curved) {
      mesh.bulge[s] = DPoint3{0, -0.02 / n, 0};
      mesh.sideflags[s] |= SideFlag::WARPED;
    }
  }
  if (k.order > 1) {
    const BasisDescriptor basis = *mesh.basis;
    mesh.linearize(basis);
  }
  mesh.deadcells = 2;  // a stale count, which every compaction clears
  switch (k.flaw) {
    case Flaw::None: break;
    case Flaw::DeadNode: mesh.nodeflags[mesh.nnodes / 2] &= static_cast<uint8_t>(~NodeFlag::LIVE); break;
    case Flaw::DeadCell: mesh.delete_cell(mesh.ncells / 3); break;
    case Flaw::DeadSide: mesh.sideflags[mesh.nsides / 2] &= static_cast<uint8_t>(~SideFlag::LIVE); break;
    case Flaw::NoFirstCell: {
      const int s = mesh.nsides / 2;
      mesh.sidecells(s, 2) = mesh.sidecells(s, 1);
      mesh.sidecells(s, 1) = 0;
      break;
    }
    case Flaw::CornerOutOfRange: mesh.nodix(mesh.ncells, 2) = mesh.nnodes + 3; break;
  }
}

void expect_same_map(const LVector& a, const LVector& b, const std::string& what) {
  ASSERT_EQ(a.length, b.length) << what;
  expect_same(a, b, a.length, what);
}

TEST(PlotMeshCompress, EqualsTheFullWalk) {
  for (const Case& k : cases) {
    PlotMesh full(nullptr, 2, nullptr), mesh(nullptr, 2, nullptr);
    build(full, k);
    build(mesh, k);
    const int before = mesh.quick_compressions;
    const int full_moved = full.CoreMesh::mesh_compress(23, 0);
    const int moved = mesh.mesh_compress(23, 0);
    const std::string what = k.name;
    EXPECT_EQ(mesh.quick_compressions - before, k.quick ? 1 : 0) << what;
    EXPECT_EQ(moved, full_moved) << what;
    expect_same_mesh(full, mesh, what);
    expect_same_map(full.noderemap, mesh.noderemap, what + " noderemap");
    expect_same_map(full.cellremap, mesh.cellremap, what + " cellremap");
    expect_same_map(full.sideremap, mesh.sideremap, what + " sideremap");
    EXPECT_EQ(full.deadcells, mesh.deadcells) << what;
    EXPECT_EQ(full.deadnodes, mesh.deadnodes) << what;
    EXPECT_EQ(full.deadsides, mesh.deadsides) << what;
    const int lengths[][2] = {
        {full.pos.length, mesh.pos.length},           {full.nodecells.length, mesh.nodecells.length},
        {full.refpos.length, mesh.refpos.length},     {full.nodix.I, mesh.nodix.I},
        {full.nabor.I, mesh.nabor.I},                 {full.sidix.I, mesh.sidix.I},
        {full.cellflags.length, mesh.cellflags.length}, {full.refcell.length, mesh.refcell.length},
        {full.refside.length, mesh.refside.length},   {full.sidecells.I, mesh.sidecells.I},
        {full.sideflags.length, mesh.sideflags.length}, {full.sbdid.length, mesh.sbdid.length},
        {full.bulge.length, mesh.bulge.length},
    };
    for (const auto& l : lengths) EXPECT_EQ(l[0], l[1]) << what << " lengths";
  }
}

}  // namespace

// Tests of 3D split images: a leg on a periodic face is split together with its image and
// the four halves are linked across the boundary; a leg on the edge where two periodic pairs
// meet splits its four images, the last one closing the cycle; the mesh, its image links and
// side images pass the checks; subdivision with images keeps the periodic mesh whole.
#include <gtest/gtest.h>

#include <random>

#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Periodic.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshTets.h"
#include "support/DomainRecords.h"

namespace {

// The unit cube in 6 n^3 Kuhn cells, periodic in x (face 2 the image of face 1) and, when
// asked, in y (face 4 the image of face 3).
struct PeriodicCube : DomainRecords {
  PDEData pde;
  CompMesh mesh{&pde};
  PeriodicCube(int n, bool in_y) {
    Basis::init_tables();
    domain.dimension = 3;
    domain.tolerances.fuzz = 1e-9;
    mesh.domain = &domain;
    fill_kuhn_cube(mesh, n);
    mesh.set_basis(3, 1, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(true);
    mesh.imaging = 1;
    const int axes = in_y ? 2 : 1;
    for (int a = 0; a < axes; ++a) {
      const int source = faces.add_face(surface_face), image = faces.add_face(surface_face);
      faces[image].pimage = source;
      faces[image].pimage_map = periodic_list::one_more(domain.maps);
      Periodic& map = domain.maps[faces[image].pimage_map];
      map.warp_to.identity();
      map.warp_to.m[a][3] = 1;
      map.warp_from.identity();
      map.warp_from.m[a][3] = -1;
      map.facepairs.insert(source, image);
      for (int s = 1; s <= mesh.nsides; ++s) {
        const double v = on_plane(s, a);
        if (v == 0 || v == 1) {
          mesh.sidekind[s] = EntityKind::Face;
          mesh.sbdid[s] = v == 0 ? source : image;
        }
      }
    }
    mesh.map_3d_periodics();
  }
  double on_plane(int s, int axis) {
    const int c = mesh.sidecells(s, 1), k = mesh.local_side(c, s);
    int a, b, d;
    mesh.face_nodes3(a, b, d, c, k);
    auto x = [&](int n) { return axis == 0 ? mesh.pos[n].x : mesh.pos[n].y; };
    return x(b) == x(a) && x(d) == x(a) ? x(a) : -1;
  }
  // Every live face on a periodic face links to an image cell.
  int unlinked() {
    int n = 0;
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c)) continue;
      for (int k = 1; k <= 4; ++k) {
        const int s = mesh.sidix(c, k);
        if (mesh.sbdid[s] >= 1 && mesh.sbdid[s] <= faces.count && mesh.nabor(c, k) >= 0) ++n;
      }
    }
    return n;
  }
};

int node_at(const CoreMesh& m, double x, double y, double z) {
  for (int i = 1; i <= m.nnodes; ++i)
    if (m.node_live(i) && m.pos[i].x == x && m.pos[i].y == y && m.pos[i].z == z) return i;
  return 0;
}

void split_with_images(CompMesh& m, int A, int B) {
  m.bsplits.reset(BoundarySplitList::slots);
  CellEnvironment& E = CoreRefine::push_splitnest(m, 0);
  ASSERT_GT(CoreRefine::split_leg3(m, A, B, E), 0);
  m.subdivide_image3(E);
  CoreRefine::pop_splitnest(m);
}

TEST(CompRefineImages3Test, ALegOnAPeriodicFaceSplitsItsImage) {
  PeriodicCube q(2, false);
  CompMesh& m = q.mesh;
  ASSERT_EQ(m.check_periodics(), "");
  ASSERT_EQ(q.unlinked(), 0);
  const int nodes = m.nnodes;
  split_with_images(m, node_at(m, 0, 0, 0), node_at(m, 0, 0.5, 0.5));
  EXPECT_EQ(m.nnodes, nodes + 2);
  EXPECT_GT(node_at(m, 0, 0.25, 0.25), 0);
  EXPECT_GT(node_at(m, 1, 0.25, 0.25), 0);
  EXPECT_EQ(m.imagedepth, 0);
  EXPECT_EQ(m.check_periodics(), "");
  EXPECT_EQ(q.unlinked(), 0);
  expect_sound_tets(m, 1.0);
}

TEST(CompRefineImages3Test, ALegWhereTwoPairsMeetSplitsFourImages) {
  PeriodicCube q(2, true);
  CompMesh& m = q.mesh;
  ASSERT_EQ(m.check_periodics(), "");
  const int nodes = m.nnodes;
  split_with_images(m, node_at(m, 0, 0, 0), node_at(m, 0, 0, 0.5));
  EXPECT_EQ(m.nnodes, nodes + 4);
  for (double x : {0.0, 1.0})
    for (double y : {0.0, 1.0}) EXPECT_GT(node_at(m, x, y, 0.25), 0) << x << " " << y;
  EXPECT_EQ(m.check_periodics(), "");
  EXPECT_EQ(q.unlinked(), 0);
  expect_sound_tets(m, 1.0);
}

TEST(CompRefineImages3Test, SubdivisionKeepsAPeriodicMeshWhole) {
  PeriodicCube q(2, true);
  CompMesh& m = q.mesh;
  std::mt19937 random(3);
  for (int k = 0; k < 30; ++k) {
    int cell = 0;
    do cell = 1 + static_cast<int>(random() % m.ncells);
    while (!m.cell_live(cell));
    ASSERT_GT(CoreRefine::split_cell(m, cell), 0) << k;
    ASSERT_EQ(m.check_periodics(), "") << k;
    ASSERT_EQ(q.unlinked(), 0) << k;
  }
  expect_sound_tets(m, 1.0);
}

}  // namespace

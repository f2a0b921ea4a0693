// Tests of 3D split images: a leg on a periodic face is split together with its image and
// the four halves are linked across the boundary; a leg on the edge where two periodic pairs
// meet splits its four images, the last one closing the cycle; a leg on a jump face between two
// regions splits its coincident copy, found by distance as no map names it; the mesh, its image
// links and side images pass the checks; subdivision with images keeps the periodic mesh whole.
#include <gtest/gtest.h>

#include <random>

#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Periodic.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshTets.h"
#include "support/DomainRecords.h"
#include "support/Raised.h"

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

// The unit cube in 48 Kuhn cells, region 1 below x = 0.5 and region 2 above, the plane x = 0.5
// a jump face: split apart, each side has its own nodes, and the cells facing each other across
// it are image neighbours with no periodic map.
struct JumpCube : DomainRecords {
  PDEData pde;
  CompMesh mesh{&pde};
  JumpCube() {
    Basis::init_tables();
    domain.dimension = 3;
    domain.tolerances.fuzz = 1e-9;
    const int face = faces.add_face(surface_face);
    faces[face].regions[0] = 1;
    faces[face].regions[1] = 2;
    faces[face].jump = 1;
    mesh.domain = &domain;
    fill_kuhn_cube(mesh, 2);
    for (int c = 1; c <= mesh.ncells; ++c) {
      double x = 0;
      for (int v = 1; v <= 4; ++v) x += mesh.pos[mesh.nodix(c, v)].x;
      mesh.cellreg[c] = x < 2 ? 1 : 2;
    }
    for (int n = 1; n <= mesh.nnodes; ++n)
      if (mesh.pos[n].x == 0.5) {
        mesh.nodekind[n] = EntityKind::Face;
        mesh.nbdid[n] = face;
      }
    mesh.set_basis(3, 1, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(true);
    mesh.imaging = 1;
    mesh.split_jumps();
  }
  // Image-linked faces of the jump face, each checked both ways; every face lying on the
  // plane must be one.
  int linked_faces() {
    int n = 0;
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c)) continue;
      for (int k = 1; k <= 4; ++k) {
        int a, b, d;
        mesh.face_nodes3(a, b, d, c, k);
        const bool on_plane = mesh.pos[a].x == 0.5 && mesh.pos[b].x == 0.5 && mesh.pos[d].x == 0.5;
        const int o = mesh.nabor(c, k);
        EXPECT_EQ(on_plane, o < 0) << "cell " << c << " face " << k;
        if (o >= 0) continue;
        const int back = mesh.nabor_index(-o, -c);
        EXPECT_GT(back, 0) << c;
        if (back == 0) continue;
        EXPECT_NE(mesh.cellreg[c], mesh.cellreg[-o]);
        EXPECT_EQ(mesh.sideimage[mesh.sidix(c, k)], mesh.sidix(-o, back));
        ++n;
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

// Clears the marks of a refine and gives every live cell the error.
void settle(CompMesh& m, double error) {
  for (int c = 1; c <= m.ncells; ++c) {
    m.cellflags[c] &= static_cast<uint16_t>(~(CellFlag::SPLITTED | CellFlag::MERGED));
    m.measure[c] = error;
  }
}

}  // namespace

TEST(CompRefineImages3Test, ALegAndItsImagesMergeBackTogetherOrNotAtAll) {
  for (bool in_y : {false, true}) {
    SCOPED_TRACE(in_y ? "two pairs" : "one pair");
    PeriodicCube q(2, in_y);
    CompMesh& m = q.mesh;
    m.splithistory = 1;
    m.measure.resize(m.ncells, m.ncells);
    const auto start = cell_set(m);
    const int A = node_at(m, 0, 0, 0), B = in_y ? node_at(m, 0, 0, 0.5) : node_at(m, 0, 0.5, 0.5);
    split_with_images(m, A, B);
    const int N = node_at(m, 0, 0, in_y ? 0.25 : 0), split_cells = live_count(m, 3);
    (void)N;
    int first = 0;
    for (int c = 1; c <= m.ncells && !first; ++c)
      if (m.cell_live(c) && m.splitnode[c].length > 0 && m.splitnode[c][1] != 0x12 && m.vertex_index(c, A)) first = c;
    ASSERT_GT(first, 0);
    // One image cell above the limit blocks every ring.
    settle(m, 0.1);
    int image_cell = 0;
    for (int c = 1; c <= m.ncells && !image_cell; ++c)
      if (m.cell_live(c) && m.splitnode[c].length > 0 && m.pos[m.nodix(c, 1)].x + m.pos[m.nodix(c, 2)].x +
                                                               m.pos[m.nodix(c, 3)].x + m.pos[m.nodix(c, 4)].x > 3)
        image_cell = c;
    ASSERT_GT(image_cell, 0);
    m.measure[image_cell] = 2;
    EXPECT_EQ(m.merge_cell3(first, 1), 0);
    EXPECT_EQ(live_count(m, 3), split_cells);
    settle(m, 0.1);
    EXPECT_GT(m.merge_cell3(first, 1), 0);
    EXPECT_EQ(cell_set(m), start);
    EXPECT_EQ(m.check_periodics(), "");
    EXPECT_EQ(q.unlinked(), 0);
    expect_sound_tets(m, 1.0);
  }
}

TEST(CompRefineImages3Test, SplitRecordsThatDoNotPairRaise) {
  PeriodicCube q(2, false);
  CompMesh& m = q.mesh;
  m.bsplits.reset(BoundarySplitList::slots);
  m.bsplits.insert(5);
  m.bsplits.records[1].sides = 1;
  m.bsplits.records[2].sides = 2;
  const std::string text = raised([&] { m.match_split_images(1); });
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error: Unmatchable Split Image");
  // A pair on the map's face whose new cell does not start at the record's far axis node.
  int cell = 0, face = 0;
  for (int c = 1; c <= m.ncells && !cell; ++c)
    for (int k = 1; k <= 4; ++k)
      if (m.nabor(c, k) < 0 && m.sbdid[m.sidix(c, k)] == 2) cell = c, face = k;
  ASSERT_GT(cell, 0);
  BoundarySplit& r = m.bsplits.records[1];
  r.clear();
  r.add_pair(cell, face, cell, face);
  r.axis[1] = m.nodix(cell, 1) + 1;
  m.bsplits.records[2].clear();
  m.bsplits.records[2].add_pair(cell, face, cell, face);
  const std::string axis = raised([&] { m.match_split_images(1); });
  EXPECT_EQ(axis.substr(0, axis.find('\n')), "Error: Btrace axis nodes disagree!");
}

TEST(CompRefineImages3Test, ALegOnAJumpFaceSplitsItsCoincidentCopyAndMergesBack) {
  JumpCube q;
  CompMesh& m = q.mesh;
  ASSERT_EQ(m.jumpsource.length, 9);
  ASSERT_EQ(q.linked_faces(), 16);
  m.splithistory = 1;
  m.measure.resize(m.ncells, m.ncells);
  const auto start = cell_set(m);
  const int nodes = m.nnodes, cells = live_count(m, 3);
  // The region-1 end nodes (the sources keep region 1); their clones carry region 2.
  const int A = node_at(m, 0.5, 0, 0), B = node_at(m, 0.5, 0.5, 0.5);
  ASSERT_GT(m.jumpsource.find(A), 0);
  ASSERT_GT(m.jumpsource.find(B), 0);
  split_with_images(m, A, B);
  // One new node on each side, at the same place; the leg's cells on both sides are halved.
  ASSERT_EQ(m.nnodes, nodes + 2);
  for (int n : {nodes + 1, nodes + 2}) {
    EXPECT_EQ(m.pos[n].x, 0.5);
    EXPECT_DOUBLE_EQ(m.pos[n].y, 0.25);
    EXPECT_DOUBLE_EQ(m.pos[n].z, 0.25);
  }
  EXPECT_NE(m.cellreg[m.nodecells[nodes + 1][1]], m.cellreg[m.nodecells[nodes + 2][1]]);
  EXPECT_GT(live_count(m, 3), cells);
  EXPECT_EQ(q.linked_faces(), 16 + 4);
  EXPECT_EQ(m.check_mesh("refine", 0x13F, 0), "");
  EXPECT_NEAR(mesh_volume(m), 1.0, 1e-12);

  // Both halves merge back together: the cells of the split mesh come back.
  int first = 0;
  for (int c = 1; c <= m.ncells && !first; ++c)
    if (m.cell_live(c) && m.splitnode[c].length > 0 && m.vertex_index(c, A) && m.vertex_index(c, nodes + 1)) first = c;
  ASSERT_GT(first, 0);
  settle(m, 0.1);
  EXPECT_GT(m.merge_cell3(first, 1), 0);
  EXPECT_EQ(cell_set(m), start);
  EXPECT_EQ(q.linked_faces(), 16);
  EXPECT_EQ(m.check_mesh("refine", 0x13F, 0), "");
  EXPECT_NEAR(mesh_volume(m), 1.0, 1e-12);
}

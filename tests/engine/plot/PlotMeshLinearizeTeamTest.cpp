// The triangle split on the worker team: for quadratic and cubic meshes, a curved boundary,
// cells made in a scrambled order with turned corners (so that shared sides run both ways
// and either cell may own them), node lists holding other cells and one crowded node, the
// linearized mesh made on teams of 1, 2, 3 and 8 workers equals the serial one in every
// array, element for element; a team of one worker or a crowded node leaves the split serial.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "mesh/BasisDescriptor.h"
#include "plot/PlotMesh.h"
#include "support/MeshFixtures.h"
#include "support/PlotMeshSame.h"

namespace {

const int team_sizes[] = {1, 2, 3, 8};

struct Case {
  const char* name;
  int n;          // squares per side of the unit square
  int order;      // 2 or 3
  bool curved;    // the lower boundary bowed
  bool scramble;  // cells made in a scrambled order, corners turned
  bool extra;     // node lists hold a cell number beyond the parents at some nodes
  bool dead;      // one cell not live (dropped before the split)
};

const Case cases[] = {
    {"p2", 12, 2, false, false, false, false},
    {"p3", 9, 3, false, false, false, false},
    {"p2 curved", 10, 2, true, false, false, false},
    {"p3 curved", 7, 3, true, false, false, false},
    {"p2 scrambled", 13, 2, false, true, false, false},
    {"p3 scrambled curved", 8, 3, true, true, false, false},
    {"p2 listed", 11, 2, false, true, true, false},
    {"p2 one dead cell", 6, 2, false, false, false, true},
    {"p2 single square", 1, 2, true, true, false, false},
    {"p2 large scrambled curved", 40, 2, true, true, false, false},
};

// The unit square as 2n^2 triangles of the case, with sides, boundary kinds and ids (the side
// number of the square's boundary, 1 below, 2 right, 3 above, 4 left) and references.
void build(PlotMesh& mesh, const Case& k) {
  const int n = k.n;
  mesh.set_dim_order(2, 1, 1);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) mesh.new_node(DPoint3{double(i) / n, double(j) / n, 0}, 0);
  auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
  std::vector<std::array<int, 3>> cells;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      cells.push_back({a, b, c});
      cells.push_back({a, c, d});
    }
  if (k.scramble) {
    uint32_t seed = 12345;
    for (size_t i = cells.size(); i > 1; --i) {
      seed = seed * 1664525u + 1013904223u;
      std::swap(cells[i - 1], cells[(seed >> 8) % i]);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      const auto t = cells[i];
      const size_t r = i % 3;
      cells[i] = {t[r], t[(r + 1) % 3], t[(r + 2) % 3]};
    }
  }
  for (size_t i = 0; i < cells.size(); ++i)
    mesh.make_triangle(cells[i][0], cells[i][1], cells[i][2], 1 + static_cast<int>(i % 2));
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
    const int c = mesh.sidecells(s, 1) > 0 ? mesh.sidecells(s, 1) : mesh.sidecells(s, 2);
    if (mesh.sidecells(s, 1) > 0 && mesh.sidecells(s, 2) > 0) continue;
    int local = 0;
    for (int v = 1; v <= 3; ++v)
      if (mesh.sidix(c, v) == s) local = v;
    const DPoint3& p = mesh.pos[mesh.nodix(c, local % 3 + 1)];
    const DPoint3& q = mesh.pos[mesh.nodix(c, (local + 1) % 3 + 1)];
    const int side = p.y == 0 && q.y == 0 ? 1 : p.x == 1 && q.x == 1 ? 2 : p.y == 1 && q.y == 1 ? 3 : 4;
    mesh.sidekind[s] = EntityKind::Edge;
    mesh.sbdid[s] = side;
    if (k.curved && side == 1) {
      mesh.bulge[s] = DPoint3{0, -0.05 / n, 0};
      mesh.sideflags[s] |= SideFlag::WARPED;
      mesh.cellflags[c] |= CellFlag::WARPED;
    }
  }
  for (int node = 1; node <= mesh.nnodes; ++node)
    if (mesh.pos[node].y == 0) mesh.nodekind[node] = EntityKind::Edge, mesh.nbdid[node] = 1;
  if (k.extra)
    for (int node = 1; node <= mesh.nnodes; node += 5) mesh.nodecells[node].push(mesh.ncells + 7);
  if (k.dead) mesh.cellflags[mesh.ncells / 2] &= static_cast<uint16_t>(~CellFlag::LIVE);
}

TEST(PlotMeshLinearizeTeam, EqualsTheSerialSplitAtEveryTeamSize) {
  for (const Case& k : cases) {
    PlotMesh serial(nullptr, 2, nullptr);
    build(serial, k);
    const BasisDescriptor basis = *serial.basis;
    serial.linearize(basis);
    ASSERT_EQ(serial.team_splits, 0) << k.name;
    ASSERT_GT(serial.ncells, 2 * k.n * k.n) << k.name;
    for (const int w : team_sizes) {
      ServiceThreadVector team(w, stdout, stdout);
      PlotMesh mesh(nullptr, 2, nullptr);
      build(mesh, k);
      mesh.split_team = mesh.grow_team = &team;
      mesh.linearize(basis);
      const std::string what = std::string(k.name) + " at " + std::to_string(w);
      EXPECT_EQ(mesh.team_splits, w >= 2 ? 1 : 0) << what;
      // The parents leave on the team unless the node lists held other cells.
      EXPECT_EQ(mesh.team_drops, w >= 2 && !k.extra ? 1 : 0) << what;
      EXPECT_EQ(mesh.team_deletes, mesh.team_drops) << what;  // the parents link only to one another
      EXPECT_EQ(mesh.team_side_drops, w >= 2 ? 1 : 0) << what;
      expect_same_mesh(serial, mesh, what);
    }
  }
}

// A crowded node sends the split down the per-cell path, which stays serial.
TEST(PlotMeshLinearizeTeam, CrowdedListsStaySerial) {
  const Case k{"crowded", 4, 2, false, false, false, false};
  PlotMesh serial(nullptr, 2, nullptr);
  build(serial, k);
  for (int i = 0; i < 20; ++i) serial.nodecells[1].push(1000 + i);
  const BasisDescriptor basis = *serial.basis;
  serial.linearize(basis);
  ServiceThreadVector team(3, stdout, stdout);
  PlotMesh mesh(nullptr, 2, nullptr);
  build(mesh, k);
  for (int i = 0; i < 20; ++i) mesh.nodecells[1].push(1000 + i);
  mesh.split_team = &team;
  mesh.linearize(basis);
  EXPECT_EQ(mesh.team_splits, 0);
  expect_same_mesh(serial, mesh, "crowded");
}

}  // namespace

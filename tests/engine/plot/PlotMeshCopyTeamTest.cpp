// The plot-mesh copy on the worker team: whole meshes and marked parts of quadratic triangle
// meshes (curved sides, a dead node, cells made in a scrambled order) and a fan whose centre
// passes the crowding limit of the node cell lists, copied on teams of 1, 2, 3 and 8 workers,
// equal the serial copy in every array, the corner cells and the crowded node included.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "support/MeshFixtures.h"
#include "support/PlotMeshSame.h"

namespace {

const int team_sizes[] = {1, 2, 3, 8};

struct Case {
  const char* name;
  int n;        // squares per side; 0 for the fan
  bool all;     // the whole mesh, else the cells marked by include_cell
  bool curved;  // the lower boundary bowed
  bool dead;    // one node not live
};

const Case cases[] = {
    {"whole", 10, true, false, false},
    {"whole curved", 9, true, true, false},
    {"marked", 11, false, true, false},
    {"marked with a dead node", 8, false, false, true},
    {"fan", 0, true, false, false},
    {"marked fan", 0, false, false, false},
};

// The unit square's triangles in a scrambled order, or a fan of 100 triangles around node 1.
void build(TestMesh& mesh, const Case& k) {
  mesh.set_dim_order(2, 1, 1);
  std::vector<std::array<int, 3>> cells;
  if (k.n == 0) {
    mesh.new_node(DPoint3{0, 0, 0}, 0);
    const int ring = 100;
    for (int i = 0; i < ring; ++i) {
      const double a = 2 * M_PI * i / ring;
      mesh.new_node(DPoint3{std::cos(a), std::sin(a), 0}, 0);
    }
    for (int i = 0; i < ring; ++i) cells.push_back({1, 2 + i, 2 + (i + 1) % ring});
  } else {
    const int n = k.n;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) mesh.new_node(DPoint3{double(i) / n, double(j) / n, 0}, 0);
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
        cells.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
      }
    uint32_t seed = 777;
    for (size_t i = cells.size(); i > 1; --i) {
      seed = seed * 1664525u + 1013904223u;
      std::swap(cells[i - 1], cells[(seed >> 8) % i]);
    }
  }
  for (size_t i = 0; i < cells.size(); ++i)
    mesh.make_triangle(cells[i][0], cells[i][1], cells[i][2], 1 + static_cast<int>(i % 3));
  mesh.set_dim_order(2, 2, 2);
  mesh.resolve_nabors2();
  mesh.build_side_lists(false);
  for (int c = 1; c <= mesh.ncells; ++c) mesh.cellmat[c] = 1 + c % 2;
  for (int s = 1; s <= mesh.nsides; ++s) {
    if (mesh.sidecells(s, 1) > 0 && mesh.sidecells(s, 2) > 0) continue;
    mesh.sidekind[s] = EntityKind::Edge;
    mesh.sbdid[s] = 1 + s % 4;
    if (k.curved) {
      mesh.bulge[s] = DPoint3{0, -0.01, 0};
      mesh.sideflags[s] |= SideFlag::WARPED;
    }
  }
  if (k.dead) mesh.nodeflags[mesh.nnodes / 2] &= static_cast<uint8_t>(~NodeFlag::LIVE);
}

std::unique_ptr<PlotMesh> copy(const TestMesh& src, const Case& k, ServiceThreadVector* team, int corners[5]) {
  PlotBase base(nullptr, 1);
  for (int c = 1; c <= src.ncells; ++c)
    if (c % 3 != 1) base.include_cell(src, c);
  for (int i = 1; i <= 4; ++i) base.ccorners[i] = 1 + 3 * i;
  base.build_team = team;
  std::unique_ptr<PlotMesh> mesh(base.copy_pmesh(src, k.all));
  for (int i = 1; i <= 4; ++i) corners[i] = base.pcorners[i];
  return mesh;
}

TEST(PlotMeshCopyTeam, EqualsTheSerialCopyAtEveryTeamSize) {
  for (const Case& k : cases) {
    TestMesh src(nullptr);
    build(src, k);
    int serial_corners[5] = {}, corners[5] = {};
    const std::unique_ptr<PlotMesh> serial = copy(src, k, nullptr, serial_corners);
    ASSERT_GT(serial->ncells, 0) << k.name;
    if (k.n == 0 && k.all) {
      EXPECT_EQ(serial->crowded_node, 1) << k.name;
    }
    for (const int w : team_sizes) {
      ServiceThreadVector team(w, stdout, stdout);
      const std::unique_ptr<PlotMesh> mesh = copy(src, k, &team, corners);
      const std::string what = std::string(k.name) + " at " + std::to_string(w);
      expect_same_mesh(*serial, *mesh, what);
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(corners[i], serial_corners[i]) << what;
    }
  }
}

}  // namespace

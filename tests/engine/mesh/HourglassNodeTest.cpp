// Pinched nodes of a triangle mesh: the unit square in 8 triangles, its centre node 5 in a
// ring of six cells (1, 4, 7, 8, 5, 2 going around), its side node 2 in a fan of three
// (1, 4, 3), with cell regions and dead cells set per case.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "mesh/CompMesh.h"
#include "mesh/HourglassNode.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "support/MeshFixtures.h"

TEST(HourglassNode, ARegionMetTwiceAroundANodeOrSeparateGroupsPinchIt) {
  const struct {
    const char* name;
    int node;
    std::map<int, int> regions;  // cell -> region (others 1)
    std::vector<int> dead;
    bool expected;
  } cases[] = {
      {"one region ring", 5, {}, {}, false},
      {"two halves", 5, {{8, 2}, {5, 2}, {2, 2}}, {}, false},
      // Region 1 holds 5, 2, 1, 4: one group once the ring closes.
      {"group across the ring's start", 5, {{7, 2}, {8, 2}}, {}, false},
      {"alternating", 5, {{4, 2}, {8, 2}, {2, 2}}, {}, true},
      {"region met twice", 5, {{4, 2}, {8, 2}, {5, 2}, {2, 2}}, {}, true},
      // Cells 4 and 5 gone: 2, 1 and 7, 8 are two separate groups.
      {"two groups", 5, {}, {4, 5}, true},
      {"boundary fan", 2, {}, {}, false},
      {"fan, region twice", 2, {{1, 2}, {3, 2}}, {}, true},
      {"fan, two regions", 2, {{3, 2}}, {}, false},
      {"corner", 1, {}, {}, false},
  };
  for (const auto& c : cases) {
    PDEData pde;
    pde.quiet = true;
    CompMesh mesh(&pde);
    fill_square(mesh, 2);
    ASSERT_EQ(mesh.ncells, 8) << c.name;
    for (const auto& [cell, r] : c.regions) mesh.cellreg[cell] = r;
    for (int cell : c.dead) mesh.cellflags[cell] &= ~CellFlag::LIVE;
    EXPECT_EQ(hourglass_node(mesh, c.node), c.expected) << c.name;
  }
}

// Benchmark helper: a tetrahedral mesh written in the .node/.ele text format (base.node,
// base.ele; live nodes and cells renumbered from 1), for the peer meshers and the one reader
// of bench/peers to measure.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "mesh/CoreMesh.h"

inline void write_node_ele(const CoreMesh& m, const std::string& base) {
  std::vector<int> number(static_cast<size_t>(m.nnodes) + 1, 0);
  int nodes = 0, cells = 0;
  for (int i = 1; i <= m.nnodes; ++i)
    if (m.node_live(i)) number[static_cast<size_t>(i)] = ++nodes;
  for (int c = 1; c <= m.ncells; ++c) cells += m.cell_live(c);
  FILE* f = std::fopen((base + ".node").c_str(), "w");
  if (!f) return;
  std::fprintf(f, "%d 3 0 0\n", nodes);
  for (int i = 1; i <= m.nnodes; ++i)
    if (number[static_cast<size_t>(i)])
      std::fprintf(f, "%d %.17g %.17g %.17g\n", number[static_cast<size_t>(i)], m.pos[i].x, m.pos[i].y, m.pos[i].z);
  std::fclose(f);
  f = std::fopen((base + ".ele").c_str(), "w");
  if (!f) return;
  std::fprintf(f, "%d 4 0\n", cells);
  int k = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c))
      std::fprintf(f, "%d %d %d %d %d\n", ++k, number[static_cast<size_t>(m.nodix(c, 1))],
                   number[static_cast<size_t>(m.nodix(c, 2))], number[static_cast<size_t>(m.nodix(c, 3))],
                   number[static_cast<size_t>(m.nodix(c, 4))]);
  std::fclose(f);
}

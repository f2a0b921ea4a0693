// Whether a node of a triangle mesh is pinched: the cells around it do not form one fan or
// ring, or one region's cells around it fall into two separate groups (a region touching
// itself at the node, like the waist of an hourglass).
#include <map>
#include <vector>

#include "mesh/HourglassNode.h"

#include "mesh/CompMesh.h"

bool hourglass_node(const CompMesh& mesh, int node) {
  if (node < 1 || node > mesh.nnodes || node > mesh.nodecells.length) return false;
  const LVector& around = mesh.nodecells[node];
  // The live cells around the node with their two other vertices.
  struct Wedge {
    int cell, a, b;
  };
  std::vector<Wedge> wedges;
  std::map<int, std::vector<int>> by_vertex;  // other vertex -> wedges holding it
  for (int k = 1; k <= around.length; ++k) {
    const int c = around[k];
    if (!mesh.cell_live(c)) continue;
    int others[2] = {0, 0}, n = 0;
    bool holds = false;
    for (int v = 1; v <= 3; ++v) {
      const int q = mesh.nodix(c, v);
      if (q == node)
        holds = true;
      else if (n < 2)
        others[n++] = q;
    }
    if (!holds || n != 2) continue;
    by_vertex[others[0]].push_back(static_cast<int>(wedges.size()));
    by_vertex[others[1]].push_back(static_cast<int>(wedges.size()));
    wedges.push_back({c, others[0], others[1]});
  }
  if (wedges.size() < 2) return false;
  // A vertex shared by more than two wedges: no single ring or fan.
  int open_ends = 0, start_vertex = 0;
  for (const auto& [v, list] : by_vertex) {
    if (list.size() > 2) return true;
    if (list.size() == 1) {
      ++open_ends;
      if (start_vertex == 0) start_vertex = v;
    }
  }
  if (open_ends != 0 && open_ends != 2) return true;
  // Walk the wedges in order: from an open end of the fan, else around the ring.
  std::vector<int> order;
  std::vector<bool> seen(wedges.size(), false);
  int w = open_ends ? by_vertex[start_vertex][0] : 0;
  int from = open_ends ? start_vertex : wedges[0].a;
  while (!seen[static_cast<size_t>(w)]) {
    seen[static_cast<size_t>(w)] = true;
    order.push_back(w);
    const Wedge& W = wedges[static_cast<size_t>(w)];
    const int next_vertex = W.a == from ? W.b : W.a;
    const auto& list = by_vertex[next_vertex];
    int next = -1;
    for (int x : list)
      if (x != w) next = x;
    if (next < 0) break;
    from = next_vertex;
    w = next;
  }
  // Wedges left over lie in another group around the node.
  if (order.size() != wedges.size()) return true;
  // The regions in walking order: a region met again after another one is an hourglass.
  std::vector<int> runs;
  for (int x : order) {
    const int r = mesh.cellreg[wedges[static_cast<size_t>(x)].cell];
    if (runs.empty() || runs.back() != r) runs.push_back(r);
  }
  if (!open_ends && runs.size() > 1 && runs.front() == runs.back()) runs.pop_back();
  std::map<int, int> count;
  for (int r : runs)
    if (++count[r] > 1) return true;
  return false;
}

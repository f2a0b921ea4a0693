// Separation of the 3D front where the region's shell touches itself: a face meshed from
// both sides gives two front cells with the same nodes in opposite order. Such a pair is
// removed (a sheet inside the region) or its nodes are cloned, one node per fan of cells,
// so that the front stays a surface whose every node has one closed fan.
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront3d.h"
#include "problem/FrontEnd.h"

namespace {

FILE* thread_log() {
  ThreadRecord* record = find_thread_record(-1);
  return record ? record->log_file : nullptr;
}

// The vertex after (step 1) or before (step 2) g in the triangle's cyclic order.
int cyclic(const CoreMesh& m, int cell, int g, int step) {
  for (int k = 1; k <= 3; ++k)
    if (m.nodix(cell, k) == g) return m.nodix(cell, (k + step - 1) % 3 + 1);
  return 0;
}

// Whether cell c holds the nodes of h = (A, B, C) in the opposite cyclic order.
bool facing(const CoreMesh& m, int h, int c) {
  const int A = m.nodix(h, 1), B = m.nodix(h, 2), C = m.nodix(h, 3);
  if (!m.vertex_index(c, A) || !m.vertex_index(c, B) || !m.vertex_index(c, C)) return false;
  return cyclic(m, c, A, 1) == C;
}

}  // namespace

void NodeFront3d::vaporize(int a, int b) {
  TRACE_ROUTINE("NodeFront3d::vaporize");
  FrontMesh& f = *front;
  CompMesh& t = *target;
  const int nodes[3] = {f.nodix(a, 1), f.nodix(a, 2), f.nodix(a, 3)};
  for (const int n : nodes) {
    f.remove_nodecell(n, a);
    f.remove_nodecell(n, b);
  }
  for (const int n : nodes) {
    // A node still on other front cells keeps its parent, which the growth will need.
    if (f.nodecells[n].length != 0 || !f.node_live(n)) continue;
    f.kill_node(n);
    const int q = n <= f.parent.length ? f.parent[n] : 0;
    if (q >= 1 && q <= t.nnodes && t.node_live(q) && (q > t.nodecells.length || t.nodecells[q].length == 0))
      t.delete_node(q);
  }
  f.delete_cell(a);
  f.delete_cell(b);
}

int NodeFront3d::group_nodecells(LVector& group, LVector& remaining, const LVector& matches, int g) {
  TRACE_ROUTINE("NodeFront3d::group_nodecells");
  FrontMesh& f = *front;
  group.length = 0;
  if (remaining.length == 0) return 0;
  int a = remaining[1];
  const int start = cyclic(f, a, g, 1);
  for (;;) {
    group.push(a);
    remaining.remove_ordered(a);
    const int p = cyclic(f, a, g, 2);
    if (p == start) return remaining.length;
    int next = 0;
    double smallest = 1e300;
    const DPoint3 axis = f.pos[p] - f.pos[g];
    for (int i = 1; i <= remaining.length; ++i) {
      const int x = remaining[i];
      if (matches.length > 0 && a <= matches.length && x == matches[a]) continue;
      if (f.side_of_nodes(x, g, p) <= 0) continue;
      f.face_data(x);
      f.face_data(a);
      const double angle = f.faceplane[a].dihedral_angle(f.faceplane[x], axis);
      if (angle < smallest) smallest = angle, next = x;
    }
    if (!next) {
      if (FILE* log = thread_log()) {
        fprintf(log, no_matching_cell, g);
        fputs(hanging_edge, log);
      }
      return 0;
    }
    a = next;
  }
}

int NodeFront3d::bifurcate(bool vaporize_pairs) {
  TRACE_ROUTINE("NodeFront3d::bifurcate");
  FrontMesh& f = *front;
  f.node_resize();
  f.cell_resize();
  LVector match;
  match.resize(f.ncells, f.ncells);
  for (int c = 1; c <= f.ncells; ++c) match[c] = 0;
  BitVector marked(f.nnodes);
  static constexpr int edges[3][3] = {{2, 3, 1}, {3, 1, 2}, {1, 2, 3}};
  LVector common;
  for (int h = 1; h <= f.ncells; ++h) {
    if (!f.cell_live(h) || (h <= f.facetag.length && f.facetag[h] == f.sheettag[0])) continue;
    bool removed = false;
    for (const auto& e : edges) {
      f.common_cells(common, f.nodix(h, e[0]), f.nodix(h, e[1]));
      for (int i = 1; i <= common.length && !removed; ++i) {
        const int c = common[i];
        if (c == h || !f.cell_live(c) || !facing(f, h, c)) continue;
        if ((match[h] > 0 && match[h] != c) || (match[c] > 0 && match[c] != h)) {
          char text[200];
          snprintf(text, sizeof text, bifurcation_error, h, match[h], c, match[c]);
          Parse_Error(text);
        }
        match[h] = c;
        match[c] = h;
        if (vaporize_pairs && f.facetag[h] == f.sheettag[1]) {
          vaporize(h, c);
          removed = true;
        } else {
          for (int k = 1; k <= 3; ++k) marked.set(f.nodix(h, k));
        }
      }
      if (removed) break;
    }
  }
  int made = 0;
  auto split_node = [&](int g, const LVector& matches) {
    if (g < 1 || g > f.nnodes || !f.node_live(g)) return;
    LVector remaining, group;
    f.copy_nodecells(remaining, g);
    while (group_nodecells(group, remaining, matches, g) > 0) {
      const int n = f.new_node(f.pos[g], f.nbdid[g]);
      f.node_resize();
      f.parent[n] = f.parent[g];
      if (f.nodescale.length < f.nnodes) f.nodescale.resize(f.nnodes, f.nodelimit);
      f.nodescale[n] = f.nodescale[g];
      for (int i = 1; i <= group.length; ++i) {
        f.replace_vertex(group[i], g, n);
        f.remove_nodecell(g, group[i]);
        f.new_nodecell(n, group[i]);
      }
      ++made;
    }
  };
  for (int g = 1; g <= marked.length; ++g)
    if (marked.test(g)) split_node(g, match);
  // Removed pairs leave dead front and target nodes; they are dropped when the front and
  // the target are compacted, which renumbers every holder of node numbers at once.
  const LVector no_matches;
  for (int i = 1; i <= featurenodes.length; ++i) split_node(featurenodes[i], no_matches);
  return made;
}

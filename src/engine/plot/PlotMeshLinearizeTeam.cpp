// The cell loop of the triangle linearization on the worker team, numbered exactly as the
// serial loop numbers it. A side belongs to the cell that meets no earlier neighbour across
// it (the serial loop makes its points there and copies them into the later cell), so a first
// pass counts each cell's new points and sub-sides (those of the sides it owns, then its
// interior ones), a prefix sum over the cells gives each cell its first numbers, and the
// cells are then filled in parallel: own points and sub-sides, then the shared ones read from
// the earlier neighbour together with the sub-cells, then the cell pairs of the shared
// sub-sides (the owner's sub-cell first, as the serial loop adds them).
#include <algorithm>
#include <atomic>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "eval/CellElement.h"
#include "plot/PlotMesh.h"
#include "plot/SplitTable2.h"
#include "plot/TeamRange.h"

namespace {

// Fewer parent cells than this per chunk are not worth a worker's wake-up.
constexpr int cells_per_chunk = 64;

}  // namespace

struct PlotMesh::TeamSplit {
  PlotMesh& m;
  const SplitTable2& t;
  const std::array<double, 5>* weights;
  LMatrix &kcells, &ksides, &knodes;
  int n = 0;                 // parent cells
  int nodes0 = 0;            // nodes before the split
  std::vector<char> inner_point, inner_side;  // by table entry: on no side of the parent
  std::vector<uint8_t> owned;                 // by cell: bit j when it makes side j's points
  std::vector<int> first_node, first_side;    // by cell: the number before its first new one
  std::vector<int> new_sides;                 // by cell: sub-sides it makes
  std::atomic<bool> unfit{false};             // a vertex outside the node range

  TeamSplit(PlotMesh& mesh, const SplitTable2& table, const std::array<double, 5>* w, LMatrix& kc,
            LMatrix& ks, LMatrix& kn)
      : m(mesh), t(table), weights(w), kcells(kc), ksides(ks), knodes(kn) {}

  // Which sides each cell owns, and its counts.
  static void count(void* data, int first, int last, int, ThreadIndex) {
    TeamSplit& k = *static_cast<TeamSplit*>(data);
    PlotMesh& m = k.m;
    const int nn = k.t.n;
    const int inner_points = k.t.points - 3 - 3 * (nn - 1), inner_sides = k.t.sides - 3 * nn;
    for (int i = first; i <= last; ++i) {
      uint8_t mask = 0;
      int sides = 0;
      for (int j = 0; j < 3; ++j) {
        const int v = m.nodix(i, j + 1);
        if (v < 1 || v > k.nodes0) k.unfit.store(true, std::memory_order_relaxed);
        const int c = m.nabor(i, j + 1);
        const int s = c > 0 && c < i ? m.nabor_index(c, i) : 0;
        if (s > 0) continue;
        mask = static_cast<uint8_t>(mask | (1u << j));
        ++sides;
      }
      k.owned[i] = mask;
      k.first_node[i] = sides * (nn - 1) + inner_points;
      k.new_sides[i] = sides * nn + inner_sides;
    }
  }

  // The vertices, the points and sub-sides of the owned sides (with the kind and boundary id
  // of the parent side), then the interior ones, in the serial loop's order.
  static void own(void* data, int first, int last, int, ThreadIndex) {
    TeamSplit& k = *static_cast<TeamSplit*>(data);
    PlotMesh& m = k.m;
    const SplitTable2& t = k.t;
    const int nn = t.n;
    CellElement e;
    for (int i = first; i <= last; ++i) {
      m.load_element(e, i);
      for (int v = 0; v < 3; ++v) k.knodes(i, t.vertex_point[v]) = m.nodix(i, v + 1);
      int node = k.first_node[i], side = k.first_side[i];
      for (int j = 0; j < 3; ++j) {
        if (!(k.owned[i] & (1u << j))) continue;
        const int* points = t.side_points[j];
        const int* sides = t.side_sides[j];
        const int parent = m.sidix(i, j + 1);
        const int kind = parent > 0 ? m.sidekind[parent] : 0, id = parent > 0 ? m.sbdid[parent] : 0;
        for (int q = 1; q < nn; ++q) {
          m.set_new_node(++node, e.map_point(k.weights[points[q]].data()), 0);
          m.nodekind[node] = static_cast<uint8_t>(kind);
          m.nbdid[node] = id;
          k.knodes(i, points[q]) = node;
        }
        for (int q = 0; q < nn; ++q) {
          m.set_new_side(++side, 0, 0);
          m.sidekind[side] = static_cast<uint8_t>(kind);
          m.sbdid[side] = id;
          k.ksides(i, sides[q]) = side;
        }
      }
      for (int p = 1; p <= t.points; ++p)
        if (k.inner_point[p]) {
          m.set_new_node(++node, e.map_point(k.weights[p].data()), 0);
          k.knodes(i, p) = node;
        }
      for (int s = 1; s <= t.sides; ++s)
        if (k.inner_side[s]) {
          m.set_new_side(++side, 0, 0);
          k.ksides(i, s) = side;
        }
    }
  }

  // The shared sides' points and sub-sides from the earlier neighbour (complete after `own`),
  // then the sub-cells with the cell pairs of the cell's own sub-sides.
  static void link(void* data, int first, int last, int, ThreadIndex) {
    TeamSplit& k = *static_cast<TeamSplit*>(data);
    PlotMesh& m = k.m;
    const SplitTable2& t = k.t;
    const int nn = t.n;
    for (int i = first; i <= last; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (k.owned[i] & (1u << j)) continue;
        // Its side runs the other way unless its first point is this side's first vertex.
        const int c = m.nabor(i, j + 1), s = m.nabor_index(c, i);
        const int* points = t.side_points[j];
        const int* sides = t.side_sides[j];
        const int* their_points = t.side_points[s - 1];
        const int* their_sides = t.side_sides[s - 1];
        const bool same_way = k.knodes(c, their_points[0]) == k.knodes(i, points[0]);
        for (int q = 1; q < nn; ++q) k.knodes(i, points[q]) = k.knodes(c, their_points[same_way ? q : nn - q]);
        for (int q = 0; q < nn; ++q) k.ksides(i, sides[q]) = k.ksides(c, their_sides[same_way ? q : nn - 1 - q]);
      }
      const int region = m.cellreg[i], material = m.cellmat[i];
      const int lo = k.first_side[i], hi = lo + k.new_sides[i];
      const int base = k.n + (i - 1) * t.cells;
      for (int q = 0; q < t.cells; ++q) {
        const int c = base + q + 1;
        m.claim_cell(c, region);
        m.cellmat[c] = material;
        for (int v = 0; v < 3; ++v) {
          m.nodix(c, v + 1) = k.knodes(i, t.cell_points[q][v]);
          const int side = k.ksides(i, t.cell_sides[q][v]);
          m.sidix(c, v + 1) = side;
          if (side > lo && side <= hi) m.add_sidecell(side, c);
        }
        k.kcells(i, q + 1) = c;
      }
    }
  }

  // The later cell's sub-cells on the sub-sides it shares, after the owner's.
  static void pair(void* data, int first, int last, int, ThreadIndex) {
    TeamSplit& k = *static_cast<TeamSplit*>(data);
    PlotMesh& m = k.m;
    const SplitTable2& t = k.t;
    for (int i = first; i <= last; ++i) {
      if (k.owned[i] == 7) continue;
      const int lo = k.first_side[i], hi = lo + k.new_sides[i];
      for (int q = 1; q <= t.cells; ++q) {
        const int c = k.kcells(i, q);
        for (int v = 1; v <= 3; ++v) {
          const int side = m.sidix(c, v);
          if (side <= lo || side > hi) m.add_sidecell(side, c);
        }
      }
    }
  }

  // Every parent leaves its vertices' node cell lists: each list loses, in ascending order,
  // the first entry of each parent once per corner of that parent at the node.
  static void unlist(void* data, int first, int last, int, ThreadIndex) {
    TeamSplit& k = *static_cast<TeamSplit*>(data);
    PlotMesh& m = k.m;
    std::vector<int> leaving;
    for (int node = first; node <= last; ++node) {
      LVector& list = m.nodecells[node];
      leaving.clear();
      for (int at = 1; at <= list.length; ++at) {
        const int c = list[at];
        if (c >= 1 && c <= k.n) leaving.push_back(c);
      }
      if (leaving.empty()) continue;
      std::sort(leaving.begin(), leaving.end());
      leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());
      for (const int c : leaving)
        for (int v = 1; v <= 3; ++v)
          if (m.nodix(c, v) == node) list.remove_ordered(c);
    }
  }
};

bool PlotMesh::split_on_team(const SplitTable2& t, int n, const std::array<double, 5>* weights,
                             LMatrix& kcells, LMatrix& ksides, LMatrix& knodes) {
  ServiceThreadVector* team = split_team;
  if (!team || team->count() < 2 || nvert != 3 || t.n < 1 || ncells != n + n * t.cells) return false;
  for (int i = 1; i <= n; ++i)
    if (!cell_live(i)) return false;
  TeamSplit k(*this, t, weights, kcells, ksides, knodes);
  k.n = n;
  k.nodes0 = nnodes;
  k.inner_point.assign(static_cast<size_t>(t.points) + 1, 1);
  k.inner_side.assign(static_cast<size_t>(t.sides) + 1, 1);
  for (int v = 0; v < 3; ++v) k.inner_point[static_cast<size_t>(t.vertex_point[v])] = 0;
  for (int j = 0; j < 3; ++j) {
    for (int q = 1; q < t.n; ++q) k.inner_point[static_cast<size_t>(t.side_points[j][q])] = 0;
    for (int q = 0; q < t.n; ++q) k.inner_side[static_cast<size_t>(t.side_sides[j][q])] = 0;
  }
  k.owned.assign(static_cast<size_t>(n) + 1, 0);
  k.first_node.assign(static_cast<size_t>(n) + 1, 0);
  k.first_side.assign(static_cast<size_t>(n) + 1, 0);
  k.new_sides.assign(static_cast<size_t>(n) + 1, 0);
  ServiceThreadVector::run_shared(team, TeamSplit::count, &k, n, "linearize_count", cells_per_chunk);
  if (k.unfit.load()) return false;
  // The counts become each cell's number before its first new node and side.
  int nodes = nnodes, sides = nsides;
  for (int i = 1; i <= n; ++i) {
    const int points = k.first_node[i];
    k.first_node[i] = nodes;
    k.first_side[i] = sides;
    nodes += points;
    sides += k.new_sides[i];
  }
  append_nodes(nodes - nnodes);
  fit_node_refs();
  append_sides(sides - nsides);
  ServiceThreadVector::run_shared(team, TeamSplit::own, &k, n, "linearize_own", cells_per_chunk);
  ServiceThreadVector::run_shared(team, TeamSplit::link, &k, n, "linearize_link", cells_per_chunk);
  ServiceThreadVector::run_shared(team, TeamSplit::pair, &k, n, "linearize_pair", cells_per_chunk);
  ServiceThreadVector::run_shared(team, TeamSplit::unlist, &k, k.nodes0, "linearize_unlist", 4 * cells_per_chunk);
  ++team_splits;
  return true;
}

void PlotMesh::after_linearize_on_team(const LMatrix& kcells) {
  // The serial form's writes, split: each sub-cell's references, then every node that is a
  // corner of a sub-cell (marked first, since many sub-cells share one) from its position.
  std::vector<std::atomic<uint8_t>> corner(static_cast<size_t>(nnodes) + 1);
  team_range(split_team, kcells.I, "linearize_refs", cells_per_chunk, [&](int first, int last) {
    for (int i = first; i <= last; ++i)
      for (int j = 1; j <= kcells.J; ++j) {
        const int c = kcells(i, j);
        if (c <= 0) continue;
        refcell[c] = refcell[i];
        refside[c] = refside[i];
        for (int k = 1; k <= nvert; ++k) {
          const int node = nodix(c, k);
          if (node > 0) corner[static_cast<size_t>(node)].store(1, std::memory_order_relaxed);
        }
      }
  });
  team_range(split_team, nnodes, "linearize_refpos", 4 * cells_per_chunk, [&](int first, int last) {
    for (int node = first; node <= last; ++node)
      if (corner[static_cast<size_t>(node)].load(std::memory_order_relaxed)) refpos[node] = pos[node];
  });
}

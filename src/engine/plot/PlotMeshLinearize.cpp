// Linearization of plot meshes: every segment or triangle of a higher-order or curved plot
// mesh becomes straight order-1 sub-cells on the uniform lattice of its reference
// coordinates, placed by the cell's own geometric map. Points and sub-sides on a side shared
// with an earlier cell are taken from that cell, so each is made once.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "plot/PassClock.h"
#include "plot/PlotMesh.h"
#include "plot/SplitTable2.h"
#include "plot/SplitTable3.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// Barycentric weights (index 1..3, entry 0 and 4 zero) of every lattice point of a triangle
// with n segments per side, by lattice number.
std::vector<std::array<double, 5>> triangle_lattice(int n) {
  std::vector<std::array<double, 5>> w((n + 1) * (n + 2) / 2 + 1);
  for (int r = 0; r <= n; ++r)
    for (int c = r; c >= 0; --c)
      w[r * (r + 1) / 2 + (r - c) + 1] = {0, double(n - r) / n, double(c) / n, double(r - c) / n, 0};
  return w;
}

// The most sub-cells of the table that meet at one lattice point.
int most_cells_at_a_point(const SplitTable2& t) {
  int count[16] = {}, most = 0;
  for (int q = 0; q < t.cells; ++q)
    for (int k = 0; k < 3; ++k) most = std::max(most, ++count[t.cell_points[q][k]]);
  return most;
}

}  // namespace

void PlotMesh::linearize(const BasisDescriptor& b) {
  TRACE_ROUTINE("PlotMesh::linearize");
  const int geometric = gbasis ? gbasis->id : 0;
  switch (b.id) {
    case 1: return;
    case 2: linearize1(2); return;
    case 3: linearize1(3); return;
    case 4:
      // Straight basis, curved cells: split as quadratic triangles.
      if (geometric == 5) linearize2(SplitTable2::quadratic);
      return;
    case 5: linearize2(SplitTable2::quadratic); return;
    case 6:
    case 7: linearize2(SplitTable2::cubic); return;
    case 8:
      if (geometric == 9) linearize3(SplitTable3::quadratic());
      return;
    case 9: linearize3(SplitTable3::quadratic()); return;
    case 10: linearize3(SplitTable3::cubic()); return;
    default: Exec_Error("BAD ORDER");
  }
}

void PlotMesh::linearize1(int p) {
  TRACE_ROUTINE("PlotMesh::linearize1");
  mesh_compress(0, 0);
  const int n = ncells;
  LMatrix ks(n, p);
  std::vector<int> nix(p + 2);
  for (int node = 1; node <= nnodes; ++node) nodecells[node].length = 0;
  CellElement& e = *element;
  for (int j = 1; j <= n; ++j) {
    if (!cell_live(j)) continue;
    load_element(e, j);
    const int a = nodix(j, 1), b = nodix(j, 2), region = cellreg[j], material = cellmat[j];
    // In one dimension nabor(c, k) is the neighbour opposite vertex k: slot 2 lies at the
    // first vertex, slot 1 at the second.
    const int beyond_b = nabor(j, 1);
    nix[1] = a;
    nix[p + 1] = b;
    ks(j, 1) = j;
    for (int k = 2; k <= p; ++k) {
      const double t = double(k - 1) / p;
      const double w[5] = {0, 1 - t, t, 0, 0};
      nix[k] = new_node(e.map_point(w), 0);
      ks(j, k) = new_cell(region);
    }
    nodix(j, 2) = nix[2];
    nabor(j, 1) = ks(j, 2);
    new_nodecell(nix[1], j);
    new_nodecell(nix[2], j);
    for (int k = 2; k <= p; ++k) {
      const int v = ks(j, k);
      nodix(v, 1) = nix[k];
      nodix(v, 2) = nix[k + 1];
      new_nodecell(nix[k], v);
      new_nodecell(nix[k + 1], v);
      nabor(v, 2) = ks(j, k - 1);
      nabor(v, 1) = k < p ? ks(j, k + 1) : beyond_b;
      cellmat[v] = material;
    }
    // The neighbour beyond the second vertex now meets the last piece.
    const int last = ks(j, p), m = beyond_b < 0 ? -beyond_b : beyond_b;
    const int sign = beyond_b < 0 ? -1 : 1;
    if (m > 0 && m <= ncells && nabor(m, 2) == sign * j) nabor(m, 2) = sign * last;
  }
  after_linearize(ks);
  set_dim_order(1, 1, 1);
}

void PlotMesh::linearize2(const SplitTable2& t) {
  TRACE_ROUTINE("PlotMesh::linearize2");
  const bool timing = problem && problem->timing;
  PassClock clock;
  mesh_compress(0, 0);
  const int t1 = clock.elapsed();
  // Sub-sides take the kind and boundary id of their parent side.
  if (!validsides) build_side_lists(false);
  const int n = ncells, s0 = nsides, nn = t.n;
  LMatrix kcells(n, t.cells), ksides(n, t.sides), knodes(n, t.points);
  const auto weights = triangle_lattice(nn);
  int live = 0, longest = 0;
  for (int i = 1; i <= n; ++i) live += cell_live(i) ? 1 : 0;
  for (int node = 1; node <= nnodes; ++node) longest = std::max(longest, nodecells[node].length);
  // The node cell lists are built once after the split, in cell order, unless a list could
  // pass the crowding limit on the way (the list built cell by cell marks such a node). The
  // sub-cells then take their slots in order from a count made ahead.
  const int most = most_cells_at_a_point(t);
  const bool bulk = longest * (1 + most) <= nodecell_limit && 2 * most <= nodecell_limit;
  // Room for every new cell at once; the team split sizes the node and side arrays to its
  // exact counts, the serial loop takes room for every cell making its own points and sides.
  more_cells(bulk ? n + live * t.cells : n, n + n * t.cells);
  int claimed = n;
  CellElement& e = *element;
  const bool teamed = bulk && split_on_team(t, n, weights.data(), kcells, ksides, knodes);
  if (!teamed) {
    more_nodes(nnodes, nnodes + n * (t.points - 3));
    more_sides(nsides, nsides + n * t.sides);
  }
  // The element is left on the last cell, as the serial loop leaves it.
  if (teamed && n > 0) load_element(e, n);
  for (int i = 1; i <= n && !teamed; ++i) {
    if (!cell_live(i)) continue;
    load_element(e, i);
    const int region = cellreg[i], material = cellmat[i];
    for (int k = 0; k < 3; ++k) {
      const int v = nodix(i, k + 1);
      knodes(i, t.vertex_point[k]) = v;
      remove_nodecell(v, i);
    }
    for (int j = 0; j < 3; ++j) {
      const int* points = t.side_points[j];
      const int* sides = t.side_sides[j];
      const int c = nabor(i, j + 1);
      const int s = c > 0 && c < i ? nabor_index(c, i) : 0;
      if (s > 0) {
        // A neighbour already split: its side runs the other way unless its first point is
        // this side's first vertex.
        const int* their_points = t.side_points[s - 1];
        const int* their_sides = t.side_sides[s - 1];
        const bool same_way = knodes(c, their_points[0]) == knodes(i, points[0]);
        for (int q = 1; q < nn; ++q)
          knodes(i, points[q]) = knodes(c, their_points[same_way ? q : nn - q]);
        for (int q = 0; q < nn; ++q)
          ksides(i, sides[q]) = ksides(c, their_sides[same_way ? q : nn - 1 - q]);
        continue;
      }
      const int parent = sidix(i, j + 1);
      const int kind = parent > 0 ? sidekind[parent] : 0, id = parent > 0 ? sbdid[parent] : 0;
      for (int q = 1; q < nn; ++q) {
        const int node = new_node(e.map_point(weights[points[q]].data()), 0);
        nodekind[node] = static_cast<uint8_t>(kind);
        nbdid[node] = id;
        knodes(i, points[q]) = node;
      }
      for (int q = 0; q < nn; ++q) {
        const int side = new_side(0, 0);
        sidekind[side] = static_cast<uint8_t>(kind);
        sbdid[side] = id;
        ksides(i, sides[q]) = side;
      }
    }
    for (int m = 1; m <= t.points; ++m)
      if (knodes(i, m) == 0) knodes(i, m) = new_node(e.map_point(weights[m].data()), 0);
    for (int m = 1; m <= t.sides; ++m)
      if (ksides(i, m) == 0) ksides(i, m) = new_side(0, 0);
    for (int q = 0; q < t.cells; ++q) {
      const int c = bulk ? ++claimed : new_cell(region);
      if (bulk) claim_cell(c, region);
      cellmat[c] = material;
      for (int k = 0; k < 3; ++k) {
        const int node = knodes(i, t.cell_points[q][k]);
        nodix(c, k + 1) = node;
        if (!bulk) new_nodecell(node, c);
        const int side = ksides(i, t.cell_sides[q][k]);
        sidix(c, k + 1) = side;
        add_sidecell(side, c);
      }
      kcells(i, q + 1) = c;
    }
  }
  // With every old cell gone from the node lists, the lists take the sub-cells' final numbers
  // (after the old cells are dropped) and the compaction only moves the cells down.
  bool emptied = true;
  for (int node = 1; node <= nnodes && emptied && bulk; ++node) emptied = nodecells[node].length == 0;
  const bool history = problem && problem->history && cell_history.length > 0;
  const bool direct = bulk && emptied && !history && !validlegs;
  if (bulk) list_cells_at_nodes(n + 1, direct ? n : 0);
  const int t2 = clock.elapsed();
  if (teamed)
    after_linearize_on_team(kcells);
  else
    after_linearize(kcells);
  for (int c = 1; c <= n; ++c) cellflags[c] &= static_cast<uint16_t>(~CellFlag::LIVE);
  for (int s = 1; s <= s0; ++s) sideflags[s] &= static_cast<uint8_t>(~SideFlag::LIVE);
  if (direct) {
    if (!drop_parents_on_team(n)) drop_leading_cells(n);
    refcell.length = refside.length = ncells;
  } else {
    cell_compress(1);
  }
  if (!teamed || !drop_parent_sides_on_team(s0)) side_compress(1, 0);
  if (!direct || nn < 2 || !link_through_sides())
    for (int node = 1; node <= nnodes; ++node) naborize2(node);
  set_dim_order(2, 1, 1);
  if (timing) {
    const int t3 = clock.elapsed();
    if (FILE* log = find_thread_record(-1)->log_file)
      fprintf(log, "LINEARIZE TIME: COMPRESS %d, SPLIT %d, FIXUP %d\n", t1, t2 - t1, t3 - t2);
  }
}

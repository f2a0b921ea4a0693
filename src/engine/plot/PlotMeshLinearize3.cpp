// Linearization of tetrahedral plot meshes: each tetrahedron of order n becomes n^3 straight
// sub-tetrahedra. Lattice points, sub-faces and sub-legs on a face shared with an earlier cell
// are taken from it under the orientation-reversing correspondence of the face's corners, and
// those on an edge shared only through the edge are taken along the edge.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "plot/PassClock.h"
#include "plot/PlotMesh.h"
#include "plot/SplitTable3.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// The three orientation-reversing correspondences of a face's corners: corner i of this
// cell's face is corner reversing[k][i] of the neighbour's face.
constexpr int reversing[3][3] = {{0, 2, 1}, {2, 1, 0}, {1, 0, 2}};

// Integer weights of a triangle lattice position (1-based) on the face's three corners, and
// back: rows r from corner 1, in row r the points c = r..0.
std::array<int, 3> triangle_weights(int n, int position) {
  for (int r = 0; r <= n; ++r)
    for (int c = r; c >= 0; --c)
      if (r * (r + 1) / 2 + (r - c) + 1 == position) return {n - r, c, r - c};
  return {0, 0, 0};
}
int triangle_position(int n, const std::array<int, 3>& w) {
  const int r = n - w[0], c = w[1];
  return r * (r + 1) / 2 + (r - c) + 1;
}

// An ahead-of-time size, computed in 64 bits: too large for the mesh's counts is an
// allocation failure, never an overflow.
int checked_size(int64_t count) {
  if (count > INT_MAX / 2) throw std::bad_alloc();
  return static_cast<int>(count);
}

}  // namespace

void PlotMesh::linearize3(const SplitTable3& t) {
  TRACE_ROUTINE("PlotMesh::linearize3");
  const bool timing = problem && problem->timing;
  FILE* log = find_thread_record(-1)->log_file;
  PassClock clock;
  mesh_compress(0, 0);
  if (timing && log) fprintf(log, "Timing: Pre-Linearize Compress ms=%d\n", clock.elapsed());
  // Face and edge data come from the side and leg records.
  if (!validsides) build_side_lists(false);
  if (!validlegs) build_leg_lists(false);
  const int n = t.n, ncell = ncells, s0 = nsides, l0 = nlegs;
  const int fsize = t.face_size();
  const int corner_pos[3] = {1, n * (n + 1) / 2 + 1, fsize};
  LMatrix kcells(ncell, t.cells), knodes(ncell, t.points), ksides(ncell, t.faces),
      klegs(ncell, t.legs);
  // Every array once, to its final size: each edge, face and cell interior brings its own
  // points, sub-faces and sub-legs, made once however many cells share it.
  const int64_t face_inner_points = (n - 1) * (n - 2) / 2;
  const int64_t cell_inner_points = t.points - 4 - 6 * (n - 1) - 4 * face_inner_points;
  const int64_t face_sub_legs = (t.legs_on_face - 3 * n);
  const int64_t cell_sub_legs = t.legs - 6 * n - 4 * face_sub_legs;
  const int64_t cell_sub_faces = t.faces - 4 * n * n;
  more_cells(ncell, checked_size(int64_t(ncell) * (t.cells + 1)));
  more_nodes(nnodes, checked_size(nnodes + int64_t(nlegs) * (n - 1) + nsides * face_inner_points +
                                  ncell * cell_inner_points));
  more_sides(nsides, checked_size(nsides + int64_t(nsides) * n * n + ncell * cell_sub_faces));
  more_legs(nlegs, checked_size(nlegs + int64_t(nlegs) * n + nsides * face_sub_legs +
                                ncell * cell_sub_legs));
  // Face positions of a face's points by weights, for the lookups under a correspondence.
  std::vector<std::array<int, 3>> position_weights(fsize + 1);
  for (int m = 1; m <= fsize; ++m) position_weights[m] = triangle_weights(n, m);

  CellElement& e = *element;
  for (int a = 1; a <= ncell; ++a) {
    if (!cell_live(a)) continue;
    load_element(e, a);
    const int region = cellreg[a], material = cellmat[a];
    for (int k = 0; k < 4; ++k) {
      const int v = nodix(a, k + 1);
      knodes(a, t.vertex_point[k]) = v;
      remove_nodecell(v, a);
    }
    // Faces shared with a cell already split.
    for (int j = 0; j < 4; ++j) {
      const int c = nabor(a, j + 1);
      if (c <= 0 || c >= a) continue;
      const int s = nabor_index(c, a);
      if (s <= 0) continue;
      const auto& mine = t.face_points[j];
      const auto& theirs = t.face_points[s - 1];
      int corners_a[3], corners_c[3];
      for (int i = 0; i < 3; ++i) {
        corners_a[i] = knodes(a, mine[corner_pos[i] - 1]);
        corners_c[i] = knodes(c, theirs[corner_pos[i] - 1]);
      }
      int match = -1;
      for (int k = 0; k < 3 && match < 0; ++k)
        if (corners_a[0] == corners_c[reversing[k][0]] && corners_a[1] == corners_c[reversing[k][1]] &&
            corners_a[2] == corners_c[reversing[k][2]])
          match = k;
      if (match < 0) Exec_Error("NABOR MATCH FAILED!");
      // The neighbour's lattice point of each of this face's points.
      auto their_point = [&](int point) {
        const std::array<int, 3>& w = position_weights[t.face_position[j][point]];
        std::array<int, 3> v{};
        for (int i = 0; i < 3; ++i) v[reversing[match][i]] = w[i];
        return theirs[triangle_position(n, v) - 1];
      };
      for (int m = 0; m < fsize; ++m) knodes(a, mine[m]) = knodes(c, their_point(mine[m]));
      for (int f = 1; f <= t.faces; ++f) {
        const auto& p = t.face_of[f];
        if (!t.face_position[j][p[0]] || !t.face_position[j][p[1]] || !t.face_position[j][p[2]])
          continue;
        std::array<int, 3> q{their_point(p[0]), their_point(p[1]), their_point(p[2])};
        std::sort(q.begin(), q.end());
        ksides(a, f) = ksides(c, t.face_index.at(q));
      }
      for (int g = 1; g <= t.legs; ++g) {
        const auto& p = t.leg_of[g];
        if (!t.face_position[j][p[0]] || !t.face_position[j][p[1]]) continue;
        std::array<int, 2> q{their_point(p[0]), their_point(p[1])};
        std::sort(q.begin(), q.end());
        klegs(a, g) = klegs(c, t.leg_index.at(q));
      }
    }
    // Edges shared only through the edge with a cell already split.
    for (int k = 0; k < 6; ++k) {
      const auto& lp = t.leg_points[k];
      if (knodes(a, lp[1]) != 0) continue;
      const int leg = legix(a, k + 1);
      if (leg <= 0) continue;
      const int x = knodes(a, lp[0]), y = knodes(a, lp[n]);
      bool done = false;
      for (int other : legcells[leg]) {
        if (other <= 0 || other >= a || done) continue;
        for (int m = 0; m < 6 && !done; ++m) {
          if (legix(other, m + 1) != leg) continue;
          const auto& op = t.leg_points[m];
          const int ox = knodes(other, op[0]), oy = knodes(other, op[n]);
          if (!((ox == x && oy == y) || (ox == y && oy == x))) continue;
          const bool same_way = ox == x;
          for (int q = 0; q <= n; ++q) knodes(a, lp[q]) = knodes(other, op[same_way ? q : n - q]);
          for (int q = 0; q < n; ++q) {
            std::array<int, 2> mine{lp[q], lp[q + 1]};
            const int r = same_way ? q : n - 1 - q;
            std::array<int, 2> theirs{op[r], op[r + 1]};
            std::sort(mine.begin(), mine.end());
            std::sort(theirs.begin(), theirs.end());
            klegs(a, t.leg_index.at(mine)) = klegs(other, t.leg_index.at(theirs));
          }
          done = true;
        }
      }
    }
    // What is still missing is new.
    for (int m = 1; m <= t.points; ++m)
      if (knodes(a, m) == 0) knodes(a, m) = new_node(e.map_point(t.weights[m].data()), 0);
    for (int f = 1; f <= t.faces; ++f)
      if (ksides(a, f) == 0) ksides(a, f) = new_side(0, 0);
    for (int g = 1; g <= t.legs; ++g)
      if (klegs(a, g) == 0) klegs(a, g) = new_leg(0, 0);
    for (int q = 0; q < t.cells; ++q) {
      const int c = new_cell(region);
      cellmat[c] = material;
      for (int k = 0; k < 4; ++k) {
        const int node = knodes(a, t.cell_points[q][k]);
        nodix(c, k + 1) = node;
        new_nodecell(node, c);
        const int side = ksides(a, t.cell_faces[q][k]);
        sidix(c, k + 1) = side;
        add_sidecell(side, c);
      }
      for (int l = 0; l < 6; ++l) {
        const int g = t.cell_legs[q][l];
        const int leg = klegs(a, g);
        legix(c, l + 1) = leg;
        add_legcell(leg, c);
        if (keepdrawleg && t.parent_leg[g] > 0) drawleg.set(leg);
      }
      kcells(a, q + 1) = c;
    }
    // Boundary data: the parent's legs first, so that points and sub-legs on a boundary edge
    // keep the edge's values, then its faces.
    for (int k = 0; k < 6; ++k) {
      const int leg = legix(a, k + 1);
      if (leg <= 0 || lbdid[leg] <= 0) continue;
      const int kind = legkind[leg], id = lbdid[leg];
      const auto& lp = t.leg_points[k];
      for (int q = 1; q < n; ++q) {
        const int node = knodes(a, lp[q]);
        if (nbdid[node] == 0) nodekind[node] = static_cast<uint8_t>(kind), nbdid[node] = id;
      }
      for (int q = 0; q < n; ++q) {
        std::array<int, 2> pair{lp[q], lp[q + 1]};
        std::sort(pair.begin(), pair.end());
        const int sub = klegs(a, t.leg_index.at(pair));
        if (lbdid[sub] == 0) legkind[sub] = static_cast<uint8_t>(kind), lbdid[sub] = id;
      }
    }
    for (int j = 0; j < 4; ++j) {
      const int face = sidix(a, j + 1);
      if (face <= 0 || sbdid[face] <= 0) continue;
      const int kind = sidekind[face], id = sbdid[face];
      for (int f = 1; f <= t.faces; ++f) {
        const auto& p = t.face_of[f];
        if (!t.face_position[j][p[0]] || !t.face_position[j][p[1]] || !t.face_position[j][p[2]])
          continue;
        const int sub = ksides(a, f);
        sidekind[sub] = static_cast<uint8_t>(kind);
        sbdid[sub] = id;
      }
      for (int m = 0; m < fsize; ++m) {
        const int node = knodes(a, t.face_points[j][m]);
        if (nbdid[node] == 0) nodekind[node] = static_cast<uint8_t>(kind), nbdid[node] = id;
      }
      for (int g = 1; g <= t.legs; ++g) {
        const auto& p = t.leg_of[g];
        if (!t.face_position[j][p[0]] || !t.face_position[j][p[1]]) continue;
        const int sub = klegs(a, g);
        if (lbdid[sub] == 0) legkind[sub] = static_cast<uint8_t>(kind), lbdid[sub] = id;
      }
    }
  }
  if (timing && log) fprintf(log, "Timing: Primary Linearize ms=%d\n", clock.elapsed());
  after_linearize(kcells);
  for (int c = 1; c <= ncell; ++c) cellflags[c] &= static_cast<uint16_t>(~CellFlag::LIVE);
  for (int s = 1; s <= s0; ++s) sideflags[s] &= static_cast<uint8_t>(~SideFlag::LIVE);
  for (int l = 1; l <= l0; ++l) legflags[l] &= static_cast<uint8_t>(~LegFlag::LIVE);
  validsides = validlegs = 1;
  cell_compress(1);
  side_compress(1, 0);
  leg_compress(1, 0);
  bulge.release();  // every cell is straight now
  set_dim_order(3, 1, 1);
  LVector& work = take_work();
  for (int c = 1; c <= ncells; ++c) naborize3_cell(c, work);
  give_work(work);
  if (timing && log) fprintf(log, "Timing: Total Linearize ms=%d\n", clock.elapsed());
}

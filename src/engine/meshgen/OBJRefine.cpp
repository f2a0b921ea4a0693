// Refinement of the fronts of an OBJ import to their spacings: the spacings are limited in
// their growth (and passed on between regions where their surfaces coincide), then every
// front side longer than 1.5 times its cell's mean spacing is halved. A side on a surface
// two regions share is halved in both fronts at once, so the two stay conforming.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/OBJVolume.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {

// The side (or vertex) after i in a triangle's rotation.
constexpr int next3(int i) { return i % 3 + 1; }

FrontMesh& front_of(OBJData& record, int region) { return *record.fronts[static_cast<size_t>(region) - 1]->front; }

// The slot list of region i's cells in their matches with region j (index 0 unused).
std::vector<int32_t>& slots(ReadOBJ::CellMatches& matches, int i, int j) {
  return matches[static_cast<size_t>(i) - 1][static_cast<size_t>(j) - 1];
}

void size_slots(OBJData& record, ReadOBJ::CellMatches& matches, int i, int j) {
  std::vector<int32_t>& list = slots(matches, i, j);
  const size_t count = static_cast<size_t>(front_of(record, i).ncells) + 1;
  if (list.size() < count) list.resize(count, 0);
}

// The new node of a split front side: a face node spaced like the side's ends, carrying the
// group numbers of the two cells it lies between.
void settle_split_node(OBJData& record, int region, int node, int a1, int a2, int tag1, int tag2) {
  FrontMesh& F = front_of(record, region);
  F.node_resize();
  F.nodekind[node] = EntityKind::Face;
  if (F.nodescale.length < node) F.nodescale.resize(node, std::max(F.nodelimit, node));
  F.nodescale[node] = 0.5 * (F.nodescale[a1] + F.nodescale[a2]);
  auto& faces = record.nodefaces[static_cast<size_t>(region) - 1];
  if (static_cast<int>(faces.size()) <= node) faces.resize(static_cast<size_t>(node) + 1);
  auto& list = faces[static_cast<size_t>(node)];
  for (const int g : {tag1, tag2})
    if (g > 0 && std::find(list.begin(), list.end(), g) == list.end()) list.push_back(g);
}

// Halves cell a across its side s and its neighbour b across side t in region's front; the
// new cells take the group numbers of the cells they came from. The new cells of a and b go
// to new_a and new_b (0 when b is 0).
void split_pair(OBJData& record, int region, int a, int s, int b, int t, int& new_a, int& new_b) {
  FrontMesh& F = front_of(record, region);
  const int a1 = F.nodix(a, next3(s)), a2 = F.nodix(a, next3(next3(s)));
  new_a = new_b = 0;
  const int node = CoreRefine::split_cell2(F, a, s, b, t, &new_b, &new_a);
  F.cell_resize();
  F.facetag[new_a] = F.facetag[a];
  if (new_b > 0) F.facetag[new_b] = F.facetag[b];
  settle_split_node(record, region, node, a1, a2, F.facetag[a], b > 0 ? F.facetag[b] : 0);
}

// Whether cell k of Fi and cell l of Fj have their three corners at the same points.
bool same_corners(const FrontMesh& Fi, int k, const FrontMesh& Fj, int l, double tau) {
  for (int u = 1; u <= 3; ++u) {
    bool found = false;
    for (int w = 1; w <= 3 && !found; ++w) found = DPoint::distance(Fi.pos[Fi.nodix(k, u)], Fj.pos[Fj.nodix(l, w)]) < tau;
    if (!found) return false;
  }
  return true;
}

}  // namespace

void ReadOBJ::build_cellmatches(OBJData& record, CellMatches& matches) {
  TRACE_ROUTINE("ReadOBJ::build_cellmatches");
  const double tau = same_point_distance(record);
  const int n = record.nregions;
  matches.assign(static_cast<size_t>(n), std::vector<std::vector<int32_t>>(static_cast<size_t>(n)));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (i == j) continue;
      size_slots(record, matches, i, j);
      FrontMesh &Fi = front_of(record, i), &Fj = front_of(record, j);
      std::vector<int32_t>& list = slots(matches, i, j);
      for (int k = 1; k <= Fi.ncells; ++k) {
        if (!Fi.cell_live(k)) continue;
        for (int l = 1; l <= Fj.ncells; ++l) {
          if (!Fj.cell_live(l)) continue;
          const bool all = same_corners(Fi, k, Fj, l, tau);
          if (all) list[static_cast<size_t>(k)] = l;
        }
      }
    }
}

void ReadOBJ::copy_match_scales(OBJData& record, const CellMatches& matches, int r) {
  TRACE_ROUTINE("ReadOBJ::copy_match_scales");
  const double tau = same_point_distance(record);
  FrontMesh& Fr = front_of(record, r);
  for (int i = 1; i <= record.nregions; ++i) {
    if (i == r) continue;
    FrontMesh& Fi = front_of(record, i);
    const std::vector<int32_t>& list = matches[static_cast<size_t>(r) - 1][static_cast<size_t>(i) - 1];
    for (int j = 1; j < static_cast<int>(list.size()); ++j) {
      const int c = list[static_cast<size_t>(j)];
      if (c <= 0) continue;
      for (int u = 1; u <= 3; ++u) {
        const int p = Fr.nodix(j, u);
        for (int w = 1; w <= 3; ++w) {
          const int q = Fi.nodix(c, w);
          if (DPoint::distance(Fr.pos[p], Fi.pos[q]) >= tau) continue;
          if (Fr.nodescale[p] < Fi.nodescale[q]) Fi.nodescale[q] = Fr.nodescale[p];
          break;
        }
      }
    }
  }
}

void ReadOBJ::split_front_cell(OBJData& record, CellMatches& matches, int k, int c, int s) {
  TRACE_ROUTINE("ReadOBJ::split_front_cell");
  const double tau = same_point_distance(record);
  FrontMesh& F = front_of(record, k);
  const int n = std::max(F.nabor(c, s), 0);
  const int b = n > 0 ? F.nabor_index(n, c) : 0;
  // The ends of the split sides, before the split moves them.
  const int s1 = next3(s), s2 = next3(s1);
  const DPoint3 cp = F.pos[F.nodix(c, s1)], cq = F.pos[F.nodix(c, s2)];
  int new_c = 0, new_n = 0;
  split_pair(record, k, c, s, n, b, new_c, new_n);

  for (int i = 1; i <= record.nregions; ++i) {
    if (i == k) continue;
    size_slots(record, matches, k, i);
    std::vector<int32_t>& list = slots(matches, k, i);
    list[static_cast<size_t>(new_c)] = 0;
    if (new_n > 0) list[static_cast<size_t>(new_n)] = 0;
  }
  int P = 0, m1 = 0, Q = 0, m2 = 0;
  for (int i = 1; i <= record.nregions && (P == 0 || Q == 0); ++i) {
    if (i == k) continue;
    const std::vector<int32_t>& list = slots(matches, k, i);
    if (P == 0 && list[static_cast<size_t>(c)] > 0) P = i, m1 = list[static_cast<size_t>(c)];
    if (Q == 0 && n > 0 && list[static_cast<size_t>(n)] > 0) Q = i, m2 = list[static_cast<size_t>(n)];
  }
  if (P == 0 && Q == 0) return;

  // The partner pair (first, its side; second, its side) in the other region's front.
  const int other = P ? P : Q;
  FrontMesh& G = front_of(record, other);
  int first = 0, first_side = 0, second = 0, second_side = 0;
  if (P && Q) {
    if (Q != P) Exec_Error("Three-way split error in OBJ refine frontmeshes");
    first = m1, second = m2;
    first_side = G.nabor_index(m1, m2), second_side = G.nabor_index(m2, m1);
  } else if (P) {
    first = m1;
    first_side = G.side_at_points(m1, cp, cq, tau);
    second = first_side > 0 ? std::max(G.nabor(m1, first_side), 0) : 0;
    second_side = second > 0 ? G.nabor_index(second, m1) : 0;
  } else {
    second = m2;
    second_side = G.side_at_points(m2, cp, cq, tau);
    first = second_side > 0 ? std::max(G.nabor(m2, second_side), 0) : 0;
    first_side = first > 0 ? G.nabor_index(first, m2) : 0;
  }
  if (first_side <= 0 && second_side <= 0) Exec_Error("Three-way split error in OBJ refine frontmeshes");
  int new_first = 0, new_second = 0;
  if (first > 0 && first_side > 0)
    split_pair(record, other, first, first_side, second, second_side, new_first, new_second);
  else
    split_pair(record, other, second, second_side, 0, 0, new_second, new_first);

  // The halves are matched by their corners: the two fronts run the common triangles in
  // opposite directions, so the half a split keeps in one front may be the half the other
  // front's split moves to its new cell.
  size_slots(record, matches, k, other);
  size_slots(record, matches, other, k);
  std::vector<int32_t>&to = slots(matches, k, other), &from = slots(matches, other, k);
  for (const int x : {c, new_c, n, new_n}) {
    if (x <= 0) continue;
    to[static_cast<size_t>(x)] = 0;
    for (const int y : {first, new_first, second, new_second})
      if (y > 0 && same_corners(F, x, G, y, tau)) {
        to[static_cast<size_t>(x)] = y;
        from[static_cast<size_t>(y)] = x;
      }
  }
}

int ReadOBJ::refine_frontmeshes(OBJData& record) {
  TRACE_ROUTINE("ReadOBJ::refine_frontmeshes");
  const double grow = record.job->GROW3D;
  CellMatches matches;
  build_cellmatches(record, matches);
  for (int r = 1; r <= record.nregions; ++r) copy_match_scales(record, matches, r);
  for (int pass = 1; pass <= 99; ++pass) {
    bool changed = false;
    for (int r = 1; r <= record.nregions; ++r)
      if (induce_scales(*record.fronts[static_cast<size_t>(r) - 1], grow)) {
        copy_match_scales(record, matches, r);
        changed = true;
      }
    if (!changed) break;
  }
  int splits = 0;
  for (int pass = 1; pass <= 99; ++pass) {
    int made = 0;
    for (int k = 1; k <= record.nregions; ++k) {
      FrontMesh& F = front_of(record, k);
      for (int l = 1; l <= F.ncells; ++l) {
        if (!F.cell_live(l)) continue;
        const int A = F.nodix(l, 1), B = F.nodix(l, 2), C = F.nodix(l, 3);
        const double ab = DPoint::distance(F.pos[A], F.pos[B]), ac = DPoint::distance(F.pos[A], F.pos[C]),
                     bc = DPoint::distance(F.pos[B], F.pos[C]);
        const double target = (F.nodescale[A] + F.nodescale[B] + F.nodescale[C]) / 3 * 1.5;
        int side = 0;
        double length = 0;
        if (ac < bc) {
          if (ab > bc) side = 3, length = ab;
          else side = 1, length = bc;
        } else {
          if (ab > ac) side = 3, length = ab;
          else side = 2, length = ac;
        }
        if (length > target) {
          split_front_cell(record, matches, k, l, side);
          ++made;
        }
      }
    }
    splits += made;
    if (made == 0) break;
  }
  return splits;
}

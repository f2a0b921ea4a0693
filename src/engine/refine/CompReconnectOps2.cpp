// The five 2D reconnection operations: swap a side, split a side on a domain edge, purge a
// node, insert a node, recentre a node. Each checks again what may have changed since its
// evaluation, computes the cells it would make and refuses (the mesh unchanged) when one of
// them would not be positive or would have an angle below the smallest one of the mesh when
// the call began; otherwise it rebuilds the cells, carries the solution into them from the
// old elements and hands every rebuilt cell to the relink step.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "refine/CoreRefine.h"
#include "refine/NodeRing.h"
#include "refine/ReconnectTags.h"

using namespace reconnect;

namespace {

constexpr int next3(int i) { return i % 3 + 1; }

DPoint2 plane(const DPoint3& p) { return {p.x, p.y}; }

double area2(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

double least_angle(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  auto corner = [](const DPoint3& p, const DPoint3& q, const DPoint3& r) {
    const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
  };
  return std::min({corner(a, b, c), corner(b, c, a), corner(c, a, b)});
}

}  // namespace

namespace {

// Whether a cell that an operation would make is good enough: positive, and no angle below
// the smallest of the mesh when the call began (a hair of rounding allowed).
bool acceptable(const CompMesh& m, const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  if (!(area2(a, b, c) > 0)) return false;
  return least_angle(a, b, c) >= m.reconnect_angle * (1 - 1e-9);
}

bool busy(const CompMesh& m, int cell) { return m.relinkedcells.test(cell); }

// The solution of the listed cells from the old elements (masks per cell).
void carry_values(CompMesh& m, const LVector& cells, const LVector& masks) {
  if (!m.built || m.ucoflist.length == 0 || !m.elements) return;
  m.interpolate_split(cells, masks, m.Alist, *m.elements, 0);
}

// Replaces the link to old by one to now in the cell across a neighbour entry (an image
// link keeps its sign), and in the side's cell links.
void relink_across(CompMesh& m, int beyond, int old, int now) {
  if (beyond > 0) {
    m.replace_nabor(beyond, old, now);
  } else if (beyond < 0) {
    const int c = -beyond;
    for (int k = 1; k <= 3; ++k)
      if (m.nabor(c, k) == -old) m.nabor(c, k) = -now;
  }
}

void log_debug(const CompMesh& m, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log_debug(const CompMesh& m, const char* format, ...) {
  if (!m.debug_refine) return;
  ThreadRecord* r = find_thread_record(-1);
  FILE* f = r ? r->log_file : nullptr;
  if (!f) return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
}

}  // namespace

// ---- Swap.

int CompMesh::swap_side(int side, Evaluator* evaluator) {
  if (!side_live(side)) return DEADSIDE;
  const int K1 = sidecells(side, 1), K2 = sidecells(side, 2);
  if (K1 <= 0 || K2 <= 0) return NOTINTERIOR;
  if (!cell_live(K1)) trapdeadcell("side", side, K1);
  if (!cell_live(K2)) trapdeadcell("side", side, K2);
  if (busy(*this, K1) || busy(*this, K2)) return BUSYCELL;
  const int a = nabor_index(K1, K2), b = nabor_index(K2, K1);
  if (a == 0 || b == 0) return NOTINTERIOR;
  const int a1 = next3(a), a2 = next3(a1), b1 = next3(b), b2 = next3(b1);
  const int P = nodix(K1, a), Q = nodix(K2, b), A = nodix(K1, a1), B = nodix(K1, a2);
  const double dt = problem ? problem->dt_next : 0;
  auto ahead = [&](int n) {
    return moving && n <= nodevel.length ? DPoint2{pos[n].x + dt * nodevel[n].x, pos[n].y + dt * nodevel[n].y}
                                         : plane(pos[n]);
  };
  TriangleMeasure T1, T2;
  T1.compute(ahead(P), ahead(Q), ahead(B));
  T2.compute(ahead(P), ahead(A), ahead(Q));
  if (T1.area < 0 || T2.area < 0) return INVERTED;
  const double before = K1 <= xcircles.length() && K2 <= xcircles.length()
                            ? std::max(xcircles[K1].ratio, xcircles[K2].ratio)
                            : 1e300;
  if (std::max(T1.ratio, T2.ratio) > before) return WORSERATIO;
  if (!acceptable(*this, pos[P], pos[Q], pos[B]) || !acceptable(*this, pos[P], pos[A], pos[Q])) return WORSERATIO;
  if (sbdid[side] > 0) {
    const Edge* e = domain && domain->edges && sbdid[side] <= domain->edges->count ? &(*domain->edges)[sbdid[side]]
                                                                                    : nullptr;
    if (e && e->bcset != 0) return BADBOUNDARY;
    log_line("Side %d Removed from Edge %d by Relink\n", side, sbdid[side]);
    sbdid[side] = 0;
    sidekind[side] = EntityKind::Interior;
  }
  if (elements) load_element_pair(K1, K2, *elements);
  nodix(K1, a1) = Q;
  nodix(K2, b1) = P;
  const int N1 = nabor(K1, a2), S1 = sidix(K1, a2), N2 = nabor(K2, b2), S2 = sidix(K2, b2);
  nabor(K1, a) = N2;
  sidix(K1, a) = S2;
  nabor(K1, a2) = K2;
  sidix(K1, a2) = side;
  nabor(K2, b) = N1;
  sidix(K2, b) = S1;
  nabor(K2, b2) = K1;
  sidix(K2, b2) = side;
  relink_across(*this, N2, K2, K1);
  relink_across(*this, N1, K1, K2);
  fix_sidecell(S2, K2, K1);
  fix_sidecell(S1, K1, K2);
  if (imaging) {
    if (S2 <= sideimage.length && sideimage[S2] > 0) fix_sidecell(sideimage[S2], -K2, -K1);
    if (S1 <= sideimage.length && sideimage[S1] > 0) fix_sidecell(sideimage[S1], -K1, -K2);
  }
  if (srefnode.length >= side) srefnode[side] = P;
  remove_nodecell(B, K2);
  remove_nodecell(A, K1);
  new_nodecell(P, K2);
  new_nodecell(Q, K1);
  splitnode[K1].length = splitnode[K2].length = 0;
  log_debug(*this, "SWAP LINKS cells (%d,%d)\n", K1, K2);
  klist.length = flist.length = 0;
  klist.push(K1);
  flist.push(side_bit(a2) | mask_interior);
  klist.push(K2);
  flist.push(side_bit(b2) | mask_interior);
  carry_values(*this, klist, flist);
  CoreRefine::fix_bflag2(*this, K1);
  CoreRefine::fix_bflag2(*this, K2);
  relink_cell(K1, evaluator);
  relink_cell(K2, evaluator);
  return RECONNECTOK;
}

// ---- Split of a side on a domain edge.

int CompMesh::split_edge_side(int side, Evaluator* evaluator) {
  if (!side_live(side)) return DEADLEG;
  for (int k = 1; k <= 2; ++k) {
    const int c = sidecells(side, k);
    if (c > 0 && !cell_live(c)) trapdeadcell("side", side, c);
  }
  int A = 0, B = 0;
  side_endpoints(A, B, side);
  const int c1 = common_cell(A, B), c2 = last_common_cell(A, B);
  if (c1 == 0 || c2 == 0 || c1 == c2) return BADRECONNECT;
  const int s1 = nabor_index(c1, c2), s2 = nabor_index(c2, c1);
  if (s1 == 0 || s2 == 0) return BADRECONNECT;
  if (busy(*this, c1) || busy(*this, c2)) return BUSYCELL;
  // The halves the split would make, the new node at the side's midpoint (on its curve).
  DPoint3 N = 0.5 * (pos[A] + pos[B]);
  if ((sideflags[side] & SideFlag::WARPED) && side <= bulge.length) N = N + bulge[side];
  for (int c : {c1, c2}) {
    const int k = c == c1 ? s1 : s2;
    const int X = nodix(c, k), U = nodix(c, next3(k)), V = nodix(c, next3(next3(k)));
    if (!acceptable(*this, pos[X], pos[U], N) || !acceptable(*this, pos[X], N, pos[V])) return WORSERATIO;
  }
  const int node = CoreRefine::split_cell2(*this, c1, s1, c2, s2);
  if (node == 0) return BADRECONNECT;
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) relink_cell(cells[i], evaluator);
  return RECONNECTOK;
}

// ---- Rebuilding a ring of cells.

namespace {

// The cells inside a closed counter-clockwise ring of nodes are replaced by the given
// triangles (rows of node numbers, each counter-clockwise): the ring's outer sides and the
// cells beyond them are kept, the old inner sides are deleted and new ones made, shared by
// the two new cells on either side. The new cells take the first old cell's region and
// material; returns them in `made`.
void rebuild_ring(CompMesh& m, const LVector& old, const LVector& ring, const std::vector<std::array<int, 3>>& tris,
                  LVector& made) {
  const int n = ring.length;
  // Outer side k joins ring nodes k and k + 1; the old cell holding it and the cell beyond.
  // The place of the link back in a cell beyond (deleting the old cells clears it).
  LVector outer, holder, beyond, back;
  outer.resize(n, n);
  holder.resize(n, n);
  beyond.resize(n, n);
  back.resize(n, n);
  for (int k = 1; k <= n; ++k) {
    const int R = ring[k], S = ring[k % n + 1];
    outer[k] = holder[k] = beyond[k] = back[k] = 0;
    for (int i = 1; i <= old.length; ++i) {
      const int p = m.side_of_nodes(old[i], R, S);
      if (!p) continue;
      holder[k] = old[i];
      outer[k] = m.validsides ? m.sidix(old[i], p) : 0;
      beyond[k] = m.nabor(old[i], p);
      if (beyond[k] > 0) back[k] = m.nabor_index(beyond[k], old[i]);
      break;
    }
  }
  // Inner sides of the old cells go.
  LVector inner;
  if (m.validsides)
    for (int i = 1; i <= old.length; ++i)
      for (int p = 1; p <= 3; ++p) {
        const int s = m.sidix(old[i], p);
        if (s > 0 && !outer.find(s)) inner.push_unique(s);
      }
  const int region = m.cellreg[old[1]];
  const int material = old[1] <= m.cellmat.length ? m.cellmat[old[1]] : 0;
  for (int i = 1; i <= old.length; ++i) {
    const int c = old[i];
    for (int v = 1; v <= 3; ++v) m.remove_nodecell(m.nodix(c, v), c);
  }
  for (int i = 1; i <= old.length; ++i) m.delete_cell(old[i]);
  for (int i = 1; i <= inner.length; ++i) m.delete_side(inner[i]);
  made.length = 0;
  for (const auto& t : tris) {
    const int c = m.make_triangle(t[0], t[1], t[2], region);
    if (c <= m.cellmat.length) m.cellmat[c] = material;
    made.push(c);
  }
  for (int i = 1; i <= made.length; ++i) {
    const int c = made[i];
    for (int p = 1; p <= 3; ++p) {
      const int R = m.nodix(c, next3(p)), S = m.nodix(c, next3(next3(p)));
      int k = 0;
      for (int q = 1; q <= n && !k; ++q)
        if (ring[q] == R && ring[q % n + 1] == S) k = q;
      if (k) {
        m.nabor(c, p) = beyond[k];
        if (beyond[k] > 0 && back[k] > 0) m.nabor(beyond[k], back[k]) = c;
        if (beyond[k] < 0) relink_across(m, beyond[k], holder[k], c);
        if (m.validsides && outer[k] > 0) {
          m.sidix(c, p) = outer[k];
          // Deleting the old cell took it off the side's links (or left it there).
          if (!m.fix_sidecell(outer[k], holder[k], c) || (m.sidecells(outer[k], 1) != c && m.sidecells(outer[k], 2) != c))
            m.add_sidecell(outer[k], c);
          // On a periodic side the deletion moved the image cell's link to the front: the
          // side's own cell goes first again, as the image relink looks for it there.
          if (m.sidecells(outer[k], 1) < 0) {
            const int image_cell = m.sidecells(outer[k], 1);
            m.sidecells(outer[k], 1) = m.sidecells(outer[k], 2);
            m.sidecells(outer[k], 2) = image_cell;
          }
          if (m.imaging && outer[k] <= m.sideimage.length && m.sideimage[outer[k]] > 0)
            m.fix_sidecell(m.sideimage[outer[k]], -holder[k], -c);
        }
        continue;
      }
      // A new inner side, shared with the earlier new cell that runs from S to R.
      int shared = 0, place = 0;
      for (int j = 1; j < i && !shared; ++j) {
        place = m.side_of_nodes(made[j], S, R);
        if (place) shared = made[j];
      }
      if (shared) {
        m.nabor(c, p) = shared;
        m.nabor(shared, place) = c;
        if (m.validsides) {
          const int s = m.sidix(shared, place);
          m.sidix(c, p) = s;
          m.add_sidecell(s, c);
          m.flist[m.klist.find(shared)] |= side_bit(place);
        }
      } else if (m.validsides) {
        const int s = m.new_side(c, 0);
        m.sidix(c, p) = s;
        if (m.srefnode.length >= s) m.srefnode[s] = R;
      }
    }
  }
  for (int i = 1; i <= made.length; ++i) CoreRefine::fix_bflag2(m, made[i]);
}

}  // namespace

// ---- Purge.

int CompMesh::purge_2dnode(int node, Evaluator* evaluator) {
  if (!node_live(node)) return DEADNODE;
  LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    if (!cell_live(cells[i])) trapdeadcell("node", node, cells[i]);
    if (busy(*this, cells[i])) return BUSYCELL;
  }
  order_nodecells(node);
  // The ring of neighbours in the order of the cells; it must close.
  LVector ring;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i], j = vertex_index(c, node);
    ring.push(nodix(c, next3(j)));
    const int next = cells[i % cells.length + 1];
    if (nodix(c, next3(next3(j))) != nodix(next, next3(vertex_index(next, node)))) return BADCUTUP;
  }
  if (ring.length <= 1) return BADCUTUP;
  NodeRing nr;
  static const LVector no_links;
  const int k = nr.retriangulate(*this, node, ring, 2, no_links, false);
  if (k == 0) return BADCUTUP;
  std::vector<std::array<int, 3>> tris;
  for (int t = 1; t <= k; ++t) {
    const std::array<int, 3> row = {nr.cutnodes(t, 1), nr.cutnodes(t, 2), nr.cutnodes(t, 3)};
    if (!acceptable(*this, pos[row[0]], pos[row[1]], pos[row[2]])) return WORSERATIO;
    tris.push_back(row);
  }
  log_debug(*this, "PURGE NODE %d (%g,%g)\n", node, pos[node].x, pos[node].y);
  LVector old;
  old.copy(cells);
  if (elements) load_elements(old, *elements);
  klist.length = flist.length = 0;
  // The new cells are numbered from the end, in the order of the triangles.
  for (int t = 0; t < k; ++t) {
    klist.push(ncells + 1 + t);
    flist.push(mask_interior);
  }
  // Spokes: the sides between the node and its ring.
  LVector spokes;
  if (validsides)
    for (int i = 1; i <= old.length; ++i) {
      const int c = old[i], j = vertex_index(c, node);
      spokes.push_unique(sidix(c, next3(j)));
      spokes.push_unique(sidix(c, next3(next3(j))));
    }
  LVector made;
  rebuild_ring(*this, old, ring, tris, made);
  delete_node(node);
  nodecells[node].length = 0;
  carry_values(*this, klist, flist);
  for (int i = 1; i <= made.length; ++i) relink_cell(made[i], evaluator);
  return RECONNECTOK;
}

// ---- Insert.

int CompMesh::insert_2dnode(int cell, Evaluator* evaluator) {
  if (!cell_live(cell)) return DEADCELL;
  if (busy(*this, cell)) return BUSYCELL;
  if (cell > circles.length()) return DEADCELL;
  const int s = circles[cell].shortest;
  const int A = nodix(cell, s), B = nodix(cell, next3(s)), C = nodix(cell, next3(next3(s)));
  const int K1 = nabor(cell, next3(s)), K2 = nabor(cell, next3(next3(s)));
  if (K1 <= 0 || cellreg[K1] != cellreg[cell]) return BADBOUNDARY;
  if (K2 <= 0 || cellreg[K2] != cellreg[cell]) return BADBOUNDARY;
  if (busy(*this, K1) || busy(*this, K2)) return BUSYCELL;
  const int i1 = nabor_index(K1, cell), i2 = nabor_index(K2, cell);
  if (!i1 || !i2) return BADBOUNDARY;
  const int P1 = nodix(K1, i1), P2 = nodix(K2, i2);
  const DPoint3 N = (pos[A] + pos[B] + pos[C]) / 3.0;
  LVector ring;
  for (int n : {A, P2, B, C, P1}) ring.push(n);
  for (int k = 1; k <= 5; ++k)
    if (!acceptable(*this, N, pos[ring[k]], pos[ring[k % 5 + 1]])) return WORSERATIO;
  if (debug_refine) log_debug(*this, "INSERT NODE cells %7d%7d%7d\n", cell, K1, K2);
  LVector old;
  for (int c : {cell, K1, K2}) old.push(c);
  if (elements) load_elements(old, *elements);
  const int node = new_node(N, 0);
  nodekind[node] = EntityKind::Interior;
  if (moving && node <= nodevel.length) {
    nodevel[node] = (nodevel[A] + nodevel[B] + nodevel[C]) / 3.0;
  }
  if (nodescale.length >= node) nodescale[node] = (nodescale[A] + nodescale[B] + nodescale[C]) / 3;
  std::vector<std::array<int, 3>> tris;
  klist.length = flist.length = 0;
  for (int k = 1; k <= 5; ++k) {
    tris.push_back({node, ring[k], ring[k % 5 + 1]});
    klist.push(ncells + k);
    flist.push(mask_interior | (k == 1 ? vertex_bit(1) : 0));
  }
  LVector made;
  rebuild_ring(*this, old, ring, tris, made);
  carry_values(*this, klist, flist);
  for (int i = 1; i <= made.length; ++i) relink_cell(made[i], evaluator);
  return RECONNECTOK;
}

// ---- Recentre.

int CompMesh::recenter_2dnode(int node, Evaluator* evaluator) {
  if (!node_live(node)) return DEADNODE;
  LVector& cells = nodecells[node];
  if (cells.length == 0) return NOTINTERIOR;
  for (int i = 1; i <= cells.length; ++i) {
    if (!cell_live(cells[i])) trapdeadcell("node", node, cells[i]);
    if (busy(*this, cells[i])) return BUSYCELL;
  }
  if (cells.length < 3) return NOTINTERIOR;
  order_nodecells(node);
  DPoint3 sum;
  double mean = 0;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i], j = vertex_index(c, node);
    const DPoint3 &U = pos[nodix(c, next3(j))], &V = pos[nodix(c, next3(next3(j)))];
    sum = sum + 0.5 * (U + V);
    mean += area2(pos[node], U, V) / cells.length;
  }
  const DPoint3 target = sum / double(cells.length);
  // The cells at the new place: positive, at least 5 % of the mean area, no angle below the
  // call's smallest.
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i], j = vertex_index(c, node);
    const DPoint3 &U = pos[nodix(c, next3(j))], &V = pos[nodix(c, next3(next3(j)))];
    if (area2(target, U, V) < 0.05 * mean || !acceptable(*this, target, U, V)) return WORSERATIO;
  }
  LVector old;
  old.copy(cells);
  if (elements) load_elements(old, *elements);
  // Every cell fits the node, both its sides that meet the node and its interior at once: a
  // fit takes the coefficients it leaves out from the solution as it stands, where the node's
  // value and a side not yet fitted still belong to the old place, which would bend a side
  // fitted against them.
  klist.length = flist.length = 0;
  for (int i = 1; i <= old.length; ++i) {
    const int p = vertex_index(old[i], node);
    klist.push(old[i]);
    flist.push(mask_interior | side_bit(next3(p)) | side_bit(next3(next3(p))) | vertex_bit(p));
  }
  pos[node] = target;
  carry_values(*this, klist, flist);
  log_debug(*this, "RECENTER NODE %d(%g,%g)\n", node, pos[node].x, pos[node].y);
  for (int i = 1; i <= old.length; ++i) relink_cell(old[i], evaluator);
  return RECONNECTOK;
}

// Removal of a short 3D leg: the closed ring of cells around it is replaced by two cells per
// triangle of the best triangulation of its node ring (one towards each end of the leg), so
// three cells become two; faces, legs, links and boundary tags of the ring are carried over.
#include <map>
#include <utility>
#include <vector>

#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "refine/CellRingKeys.h"
#include "refine/CoreRefine.h"
#include "refine/NodeRing.h"

namespace {

// Volume of the regular tetrahedron of unit edge.
constexpr double unit_tet_volume = 0.11785;

using cellring::face_key;
using cellring::leg_key;
using cellring::OuterFace;

}  // namespace

// Collects the nodes around leg A-B in ring order from its cells and the leg's local number in
// each. The first cell gives two nodes and each following cell one, while the last cell is skipped
// because both its nodes are already listed: four cells give 2 + 2 = 4 nodes.
int CoreRefine::leg_node_ring(CoreMesh& m, LVector& ring, int A, int B, const LVector& cells, const LVector& legs) {
  static constexpr int reference[7] = {0, 3, 1, 2, 4, 4, 4};
  static constexpr int off_leg[7][2] = {{0, 0}, {4, 1}, {4, 2}, {4, 3}, {3, 2}, {1, 3}, {2, 1}};
  ring.length = 0;
  if (cells.length == 0) return 0;
  const int c = cells[1], l = legs[1];
  const int r = m.nodix(c, reference[l]);
  if (r != A && r != B) Exec_Error(bad_node_ring);
  ring.push(m.nodix(c, off_leg[l][0]));
  ring.push(m.nodix(c, off_leg[l][1]));
  for (int i = 2; i < cells.length; ++i) {
    const int d = cells[i], k = legs[i];
    const int p = m.nodix(d, off_leg[k][0]), q = m.nodix(d, off_leg[k][1]);
    // Consecutive cells share the node listed last, so the cell's other node off the leg is the
    // next one. A cell holding neither breaks the ring.
    const int last = ring[ring.length];
    if (p == last)
      ring.push(q);
    else if (q == last)
      ring.push(p);
    else
      Exec_Error(broken_node_ring);
  }
  return ring.length;
}

// Lists the pairs of non-adjacent ring places whose nodes already share a face, coded p * 256 + q
// with p < q. They go to the triangulation as forbidden diagonals.
void CoreRefine::face_pairs(CoreMesh& m, LVector& pairs, const LVector& ring) {
  pairs.length = 0;
  const int n = ring.length;
  for (int p = 1; p <= n; ++p)
    for (int q = p + 2; q <= n; ++q) {
      // Places 1 and n are neighbours on the closed ring, so a ring of three yields no pairs.
      if (p == 1 && q == n) continue;
      if (m.common_face(ring[p], ring[q]) > 0) pairs.push(p * 256 + q);
    }
}

// Joins the given cells across faces that have no neighbour cell yet. Two cells see a shared face
// in opposite senses, hence the comparison with the reversed triple.
void CoreRefine::link_cells3(CoreMesh& m, const LVector& cells) {
  for (int i = 1; i <= cells.length; ++i)
    for (int j = i + 1; j <= cells.length; ++j) {
      const int c = cells[i], d = cells[j];
      for (int f = 1; f <= 4; ++f) {
        if (m.nabor(c, f) > 0) continue;
        int a = 0, b = 0, e = 0;
        m.face_nodes3(a, b, e, c, f);
        for (int g = 1; g <= 4; ++g) {
          if (m.nabor(d, g) > 0) continue;
          int p = 0, q = 0, r = 0;
          m.face_nodes3(p, q, r, d, g);
          // (a, b, e) against (r, q, p) in any rotation.
          if ((a == r && b == q && e == p) || (a == q && b == p && e == r) || (a == p && b == r && e == q)) {
            m.nabor(c, f) = d;
            m.nabor(d, g) = c;
            break;
          }
        }
      }
    }
}

// Works in two stages: every test that can refuse the removal comes first, and only then is the
// mesh changed. A return of false therefore leaves the cells as they were.
bool CoreRefine::remove_leg3(CoreMesh& m, int A, int B, double ratio, double volume_factor) {
  TRACE_ROUTINE("CoreRefine::remove_leg3");
  if (m.dim != 3) return false;
  SplitNestGuard guard(m.splitnest, 0);
  CellEnvironment& E = guard.record();
  // Without node scales s is 0, and then the length test below passes only a ring score of 0,
  // which a ring of three has.
  const double s = m.nodescale.length >= std::max(A, B) ? 0.5 * (m.nodescale[A] + m.nodescale[B]) : 0;
  if (leg_environment(m, A, B, E) < 1) return false;
  const LVector& K = E.kcells;
  const int n = K.length;
  // The new cells take region and material from K[1], so a ring that spans regions is refused.
  for (int i = 1; i <= n; ++i)
    if (m.cellreg[K[i]] != m.cellreg[K[1]]) return false;

  // The node ring, oriented so that (first, second, A, B) is positive.
  LVector ring;
  {
    const int c = K[1], last = K[n];
    int off[2], k = 0;
    for (int v = 1; v <= 4; ++v) {
      const int node = m.nodix(c, v);
      if (node != A && node != B && k < 2) off[k++] = node;
    }
    // The ring has to start with the node shared with the last cell, so that its second node leads
    // into K[2].
    if (!m.vertex_index(last, off[0])) std::swap(off[0], off[1]);
    if (!m.vertex_index(last, off[0])) Exec_Error(cant_orient_node_ring);
    ring.push(off[0]);
    ring.push(off[1]);
    for (int i = 2; i < n; ++i) {
      const int d = K[i], prev = ring[ring.length];
      int next = 0;
      for (int v = 1; v <= 4; ++v) {
        const int node = m.nodix(d, v);
        if (node != A && node != B && node != prev && node != ring[ring.length - 1]) next = node;
      }
      if (!m.vertex_index(d, prev) || next == 0) Exec_Error(broken_node_ring);
      ring.push(next);
    }
  }
  // Exchanging the ends fixes the sense of the leg against the ring; the node orders used for the
  // A and B cells below rely on it.
  if (m.tet_volume(ring[1], ring[2], A, B) <= 0) std::swap(A, B);
  if (n > 9) return false;
  LVector pairs;
  face_pairs(m, pairs, ring);
  NodeRing nr;
  const int t = nr.retriangulate(m, A, ring, 3, pairs, false);
  if (t == 0 || nr.ring_score > ratio * s) return false;
  // The least volume allowed for a new cell, as a share of a regular tetrahedron of edge s: with s
  // = 2 and a factor of 0.1 it is 0.1 * 0.11785 * 8 = 0.094. The triangulation measured volumes
  // towards A only, so both ends are tested here.
  const double v = volume_factor * unit_tet_volume * s * s * s;
  for (int k = 1; k <= t; ++k) {
    const int J = nr.cutnodes(k, 1), Kn = nr.cutnodes(k, 2), L = nr.cutnodes(k, 3);
    if (m.tet_volume(J, L, Kn, A) < v || m.tet_volume(J, Kn, L, B) < v) return false;
    for (int r = 1; r <= m.removedleg1.length; ++r) {
      const int p = m.removedleg1[r], q = m.removedleg2[r];
      if ((p == Kn && q == L) || (p == L && q == Kn)) return false;
    }
  }

  // Apply. The outer faces and every leg of the ring are remembered by their nodes.
  const bool tables = m.validsides && m.validlegs;
  std::map<std::array<int, 3>, OuterFace> outer;
  std::map<std::pair<int, int>, int> legs;
  LVector old;
  old.copy(K);
  for (int i = 1; i <= n; ++i) {
    const int c = K[i];
    for (int f = 1; f <= 4; ++f) {
      const int e = m.nabor(c, f);
      int a = 0, b = 0, q = 0;
      m.face_nodes3(a, b, q, c, f);
      // A neighbour within the ring means an inner face, which vanishes with the leg. Both its
      // cells come past here, and the live test keeps the side from being deleted twice.
      if (e != 0 && old.find(e)) {
        if (tables) {
          const int side = m.sidix(c, f);
          if (m.side_live(side)) {
            m.sidecells(side, 1) = m.sidecells(side, 2) = 0;
            m.delete_side(side);
          }
        }
        continue;
      }
      // Cell numbers and local face positions change, so an outer face is filed under its three
      // nodes, together with the old cell that its neighbour and side still refer to.
      OuterFace o;
      o.side = tables ? m.sidix(c, f) : 0;
      o.nabor = e;
      o.tag = m.keeptags ? m.sbdid_tags(c, f) : 0;
      o.cell = c;
      outer[face_key(a, b, q)] = o;
    }
    if (m.validlegs)
      for (int l = 1; l <= 6; ++l) {
        int a = 0, b = 0;
        m.leg_nodes(a, b, c, l);
        const int leg = m.legix(c, l);
        legs[leg_key(a, b)] = leg;
        m.remove_legcell(leg, c);
      }
    // The cell must leave its nodes' lists while nodix still holds the old nodes.
    for (int v = 1; v <= 4; ++v) m.remove_nodecell(m.nodix(c, v), c);
    m.set_all_nabors(c, 0, 0, 0, 0);
    if (tables)
      for (int f = 1; f <= 4; ++f) m.sidix(c, f) = 0;
    if (m.validlegs)
      for (int l = 1; l <= 6; ++l) m.legix(c, l) = 0;
  }
  LVector made;
  // Old cell numbers are reused first. A ring of three needs 2 cells and frees one, a ring of four
  // needs 4, and a ring of five needs 6, one of them new.
  for (int k = 1; k <= 2 * t; ++k) made.push(k <= n ? K[k] : m.new_cell(m.cellreg[K[1]]));
  for (int k = 2 * t + 1; k <= n; ++k) m.delete_cell(K[k]);
  for (int k = 1; k <= t; ++k) {
    const int J = nr.cutnodes(k, 1), Kn = nr.cutnodes(k, 2), L = nr.cutnodes(k, 3);
    const int c1 = made[2 * k - 1], c2 = made[2 * k];
    // The two cells on a triangle list its nodes in opposite senses because A and B lie on
    // opposite sides of it. These are the orders whose volumes were tested above.
    m.set_nodix4(c1, J, L, Kn, A);
    m.set_nodix4(c2, J, Kn, L, B);
    if (m.keeptags)
      for (int f = 1; f <= 4; ++f) m.sbdid_tags(c1, f) = m.sbdid_tags(c2, f) = 0;
    for (int c : {c1, c2}) {
      // K[1] is also made[1], so it is still live and keeps its material.
      m.cellmat[c] = m.cellmat[K[1]];
      for (int v = 1; v <= 4; ++v) m.new_nodecell(m.nodix(c, v), c);
    }
  }
  // Outer faces get back their numbers, tags and neighbours, which link back.
  for (int i = 1; i <= made.length; ++i) {
    const int c = made[i];
    for (int f = 1; f <= 4; ++f) {
      int a = 0, b = 0, q = 0;
      m.face_nodes3(a, b, q, c, f);
      const auto it = outer.find(face_key(a, b, q));
      // A face not found here is new and lies between two of the new cells; link_cells3 joins it
      // afterwards.
      if (it == outer.end()) continue;
      const OuterFace& o = it->second;
      m.nabor(c, f) = o.nabor;
      if (o.nabor > 0) {
        const int back = m.face_of_nodes_either(o.nabor, a, b, q);
        if (back) m.nabor(o.nabor, back) = c;
      } else if (o.nabor < 0) {
        m.replace_nabor(-o.nabor, -o.cell, -c);
      }
      if (m.keeptags) m.sbdid_tags(c, f) = static_cast<uint16_t>(o.tag);
      if (tables) {
        m.sidix(c, f) = o.side;
        m.fix_sidecell(o.side, o.cell, c);
      }
    }
  }
  // This has to follow the outer faces, whose restored neighbours take them out of the search, and
  // precede the new sides, which are made from the neighbour on each face.
  link_cells3(m, made);
  if (tables) {
    for (int i = 1; i <= made.length; ++i) {
      const int c = made[i];
      for (int f = 1; f <= 4; ++f) {
        // A non-zero number is either an outer side carried over or a new one already entered from
        // the cell across, so each new face gets one side.
        if (m.sidix(c, f) != 0) continue;
        const int d = m.nabor(c, f);
        const int side = m.new_side(c, d > 0 ? d : 0);
        m.sidix(c, f) = side;
        if (d > 0) {
          const int back = m.nabor_index(d, c);
          if (back) m.sidix(d, back) = side;
        }
      }
    }
  }
  if (m.validlegs) {
    for (int i = 1; i <= made.length; ++i) {
      const int c = made[i];
      for (int l = 1; l <= 6; ++l) {
        int a = 0, b = 0;
        m.leg_nodes(a, b, c, l);
        // A pair of nodes not met before enters the map as 0 and gets a new leg. The reference
        // stores its number, so the next cell with that pair shares it.
        int& leg = legs[leg_key(a, b)];
        if (leg == 0) leg = m.new_leg(0, 0);
        m.legix(c, l) = leg;
        m.add_legcell(leg, c);
      }
    }
    // The removed leg lost its cells in the loop over the old ring and no new cell holds both A
    // and B, so its list is normally empty by now.
    const int axis = legs[leg_key(A, B)];
    if (m.leg_live(axis) && m.legcells[axis].length == 0) m.delete_leg(axis);
  }
  for (int i = 1; i <= made.length; ++i) fix_bflag3(m, made[i]);
  // The two lists are read in step by the check on the chosen triangles, so they must grow
  // together.
  m.removedleg1.push(A);
  m.removedleg2.push(B);
  return true;
}

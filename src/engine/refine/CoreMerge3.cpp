// Merging of 3D cell pairs: every pair (u, a) made by one leg split is joined back into u, and
// the node, faces and legs that split made are deleted, so the mesh is the one it was.
#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "refine/CoreRefine.h"

namespace {

int last_code(const CoreMesh& m, int c) {
  if (c < 1 || c > m.splitnode.length) return 0;
  const NVector& h = m.splitnode[c];
  return h.length > 0 ? h[h.length] : 0;
}

// A face or leg shared by two pairs of a ring is met twice; it dies once.
void delete_side_once(CoreMesh& m, int s) {
  if (!m.side_live(s)) return;
  m.sidecells(s, 1) = m.sidecells(s, 2) = 0;
  m.delete_side(s);
}
void delete_leg_once(CoreMesh& m, int l) {
  if (!m.leg_live(l)) return;
  m.legcells[l].length = 0;
  m.delete_leg(l);
}

}  // namespace

int CoreRefine::merge_pairs3(CoreMesh& m, const LVector& K, const LVector& Lc) {
  TRACE_ROUTINE("CoreRefine::merge_pairs3");
  const int n = K.length;
  if (n == 0 || Lc.length != n) return 0;
  // Every pair must describe one leg split before anything changes.
  for (int i = 1; i <= n; ++i) {
    const int u = K[i], a = Lc[i];
    const int code = last_code(m, u), h = (code >> 4) & 15, l = code & 15;
    if (!tet_rotation_of(h, l) || m.nabor(u, h) != a) Exec_Error(pairs_dont_match);
    if (last_code(m, a) != 0x12) Exec_Error(bad_cell_pair);
  }
  m.before_merge_pairs(K, Lc);
  const int N = m.nodix(Lc[1], 2);
  const bool tables = m.validsides && m.validlegs;
  const int L2 = m.validlegs ? m.legix(Lc[1], 3) : 0;
  for (int i = 1; i <= n; ++i) {
    const int u = K[i], a = Lc[i];
    const int code = last_code(m, u), pA = (code >> 4) & 15, pN = code & 15;
    const int* rot = tet_rotation_of(pA, pN);
    int legrot[6];
    for (int k = 0; k < 6; ++k) legrot[k] = rot[4 + k] - 4;
    const int A = m.nodix(u, pA), X = m.nodix(u, rot[2]), Y = m.nodix(u, rot[3]);
    const int B = m.nodix(a, 1);

    // u takes back B and a's outer neighbour; the new cell leaves the node lists.
    m.nodix(u, pN) = B;
    const int outer = m.nabor(a, 2);
    m.nabor(a, 2) = 0;
    m.nabor(u, pA) = outer;
    if (outer != 0) m.patch_nabor(outer, a, u);
    m.nabor(a, 1) = 0;
    m.patch_nodecell(B, a, u);
    m.remove_nodecell(X, a);
    m.remove_nodecell(Y, a);

    if (tables) {
      const int sep = m.sidix(u, pA), outer_face = m.sidix(a, 2);
      m.sidix(u, pA) = outer_face;
      m.fix_sidecell(outer_face, a, u);
      m.sidix(a, 2) = 0;
      delete_side_once(m, sep);
      m.sidix(a, 1) = 0;
      const int legNX = m.legix(u, legrot[0]), legNY = m.legix(u, legrot[4]);
      const int legXB = m.legix(a, 4), legYB = m.legix(a, 2);
      delete_leg_once(m, legNX);
      delete_leg_once(m, legNY);
      m.legix(u, legrot[0]) = legXB;
      m.fix_legcell(legXB, a, u);
      m.legix(u, legrot[4]) = legYB;
      m.fix_legcell(legYB, a, u);
      m.legix(a, 4) = m.legix(a, 2) = 0;
      m.legix(a, 5) = m.legix(a, 1) = 0;
      delete_side_once(m, m.sidix(a, 4));
      delete_side_once(m, m.sidix(a, 3));  // in a closed ring the first pair took it already
      if (i == 1) {
        const int axis = m.legix(u, legrot[2]);
        if (axis >= 1 && axis <= m.nlegs) {
          if ((m.gorder > 1 || (m.legflags[axis] & LegFlag::WARPED)) && axis <= m.bulge.length) {
            const DPoint3 &pn = m.pos[N], &pa = m.pos[A], &pb = m.pos[B];
            m.bulge[axis] = DPoint3{pn.x - 0.5 * (pa.x + pb.x), pn.y - 0.5 * (pa.y + pb.y), pn.z - 0.5 * (pa.z + pb.z)};
          }
          if (m.validlegrefs && m.lrefnode[axis] == N) m.lrefnode[axis] = B;
        }
      }
    }
    fix_bflag3(m, u);
    m.after_merge_pairs(u, 0xFFFF, a, i);
    if (u <= m.splitnode.length && m.splitnode[u].length > 0) --m.splitnode[u].length;
    m.cellflags[u] |= CellFlag::MERGED;
    m.delete_cell(a);
  }
  m.nodecells[N].length = 0;
  m.delete_node(N);
  if (L2 > 0) {
    m.legcells[L2].length = 0;
    delete_leg_once(m, L2);
  }
  return n;
}

// Merging of 2D cells: the four triangles around an inner split node, or the two around a
// boundary split node, become the two (one) triangles that the split halved, with their old
// side numbers, bulges and reference nodes.
#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"
#include "problem/FrontEnd.h"
#include "refine/CoreRefine.h"

namespace {

constexpr int next3(int i) { return i % 3 + 1; }

int last_code(const CoreMesh& m, int c) {
  if (c < 1 || c > m.splitnode.length) return 0;
  const NVector& h = m.splitnode[c];
  return h.length > 0 ? h[h.length] : 0;
}

// The vertex after P in the cell's cyclic order, and the one after that.
int after(const CoreMesh& m, int c, int P, int steps) {
  int k = m.vertex_index(c, P);
  for (int i = 0; i < steps; ++i) k = next3(k);
  return m.nodix(c, k);
}

void delete_side_once(CoreMesh& m, int s) {
  if (!m.side_live(s)) return;
  m.sidecells(s, 1) = m.sidecells(s, 2) = 0;
  m.delete_side(s);
}

// The side of a merged curved cell through P sags by P's offset from its new chord.
void restore_bulge(CoreMesh& m, int cell, int side, int P, int T, int V) {
  if (side < 1 || side > m.nsides) return;
  if ((m.cellflags[cell] & CellFlag::WARPED) && side <= m.bulge.length) {
    const DPoint3 &p = m.pos[P], &t = m.pos[T], &v = m.pos[V];
    m.bulge[side] = DPoint3{p.x - 0.5 * (t.x + v.x), p.y - 0.5 * (t.y + v.y), p.z - 0.5 * (t.z + v.z)};
  }
  if (m.validsiderefs && m.srefnode[side] == P) m.srefnode[side] = T;
}

// The cell's neighbour across the side opposite node P becomes `kept`'s across its side
// opposite `at`, and links back.
void take_outer(CoreMesh& m, int kept, int at, int gone, int P) {
  const int o = m.nabor(gone, m.vertex_index(gone, P));
  m.nabor(kept, m.vertex_index(kept, at)) = o;
  if (o != 0) m.patch_nabor(o, gone, kept);
}

}  // namespace

int CoreRefine::merge_quad2(CoreMesh& m, int P) {
  TRACE_ROUTINE("CoreRefine::merge_quad2");
  const LVector& list = m.nodecells[P];
  if (list.length != 4) return 0;
  int c[5] = {};
  for (int i = 1; i <= 4; ++i) {
    const int k = last_code(m, list[i]) >> 4;
    if (k < 1 || k > 4 || c[k]) Exec_Error(garbled_images);
    c[k] = list[i];
  }
  const int V1 = after(m, c[1], P, 1), V2 = after(m, c[1], P, 2), V3 = after(m, c[2], P, 2);
  const int T = after(m, c[3], P, 2);
  if (after(m, c[2], P, 1) != V2 || after(m, c[3], P, 1) != V3 || after(m, c[4], P, 1) != T ||
      after(m, c[4], P, 2) != V1)
    Exec_Error(garbled_images);
  const int row1 = m.vertex_index(c[1], P), row2 = m.vertex_index(c[2], P);
  m.before_merge2(c[1], c[2], c[3], c[4]);
  // Sides first, while every cell still holds P.
  if (m.validsides) {
    const int pv1 = m.sidix(c[1], m.vertex_index(c[1], V2));  // P-V1, shared with c4
    const int pv3 = m.sidix(c[2], m.vertex_index(c[2], V2));  // P-V3, shared with c3
    const int pv4 = m.sidix(c[3], m.vertex_index(c[3], V3));  // P-V4, between c3 and c4
    const int out4 = m.sidix(c[4], m.vertex_index(c[4], P)), out3 = m.sidix(c[3], m.vertex_index(c[3], P));
    m.sidix(c[1], m.vertex_index(c[1], V2)) = out4;
    m.fix_sidecell(out4, c[4], c[1]);
    m.sidix(c[2], m.vertex_index(c[2], V2)) = out3;
    m.fix_sidecell(out3, c[3], c[2]);
    for (int s : {pv1, pv3, pv4}) delete_side_once(m, s);
    for (int k : {3, 4})
      for (int j = 1; j <= 3; ++j) m.sidix(c[k], j) = 0;
  }
  // c1 = (T, V1, V2) and c2 = (T, V2, V3) take the outer neighbours of c4 and c3.
  take_outer(m, c[1], V2, c[4], P);
  take_outer(m, c[2], V2, c[3], P);
  m.replace_vertex(c[1], P, T);
  m.replace_vertex(c[2], P, T);
  m.patch_nodecell(T, c[4], c[1]);
  m.patch_nodecell(T, c[3], c[2]);
  m.remove_nodecell(V1, c[4]);
  m.remove_nodecell(V3, c[3]);
  m.nodecells[P].length = 0;
  if (m.validsides) {
    fix_bflag2(m, c[1]);
    fix_bflag2(m, c[2]);
    restore_bulge(m, c[1], m.sidix(c[1], m.vertex_index(c[1], V1)), P, T, V2);
  }
  m.after_merge2(P, c[1], row1, c[2], row2, c[3], c[4]);
  for (int k : {3, 4}) {
    for (int j = 1; j <= 3; ++j) m.nabor(c[k], j) = 0;
    m.delete_cell(c[k]);
  }
  m.delete_node(P);
  return 2;
}

int CoreRefine::merge_pair2(CoreMesh& m, int P) {
  TRACE_ROUTINE("CoreRefine::merge_pair2");
  const LVector& list = m.nodecells[P];
  if (list.length != 2) return 0;
  int a = list[2], b = list[1];
  if ((last_code(m, a) >> 4) == 1) std::swap(a, b);  // b is the cell the split made
  if ((last_code(m, b) >> 4) != 1 || (last_code(m, a) >> 4) != 2) Exec_Error(garbled_images);
  const int U = after(m, a, P, 1), W = after(m, a, P, 2), V = after(m, b, P, 1);
  if (after(m, b, P, 2) != U) Exec_Error(garbled_images);
  const int row = m.vertex_index(a, P);
  m.before_merge2(a, 0, 0, b);
  if (m.validsides) {
    const int inner = m.sidix(a, m.vertex_index(a, W));  // P-U
    const int bside = m.sidix(b, m.vertex_index(b, U));  // P-V on the boundary
    const int out = m.sidix(b, m.vertex_index(b, P));    // U-V
    m.sidix(a, m.vertex_index(a, W)) = out;
    m.fix_sidecell(out, b, a);
    delete_side_once(m, inner);
    delete_side_once(m, bside);
    for (int j = 1; j <= 3; ++j) m.sidix(b, j) = 0;
  }
  take_outer(m, a, W, b, P);
  m.replace_vertex(a, P, V);
  m.patch_nodecell(V, b, a);
  m.remove_nodecell(U, b);
  m.nodecells[P].length = 0;
  if (m.validsides) {
    fix_bflag2(m, a);
    restore_bulge(m, a, m.sidix(a, m.vertex_index(a, U)), P, V, W);
  }
  m.after_merge2(P, a, row, 0, 0, 0, b);
  for (int j = 1; j <= 3; ++j) m.nabor(b, j) = 0;
  m.delete_cell(b);
  m.delete_node(P);
  return 1;
}

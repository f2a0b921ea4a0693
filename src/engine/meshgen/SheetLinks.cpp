// Sheet links: where two sheets of a triangle front face each other across a gap much
// thinner than the spacing, joined at their rim by low walls, each face of one sheet is
// paired with the face opposite it and their prism is filled with tetrahedra, following the
// way the front already splits the prism's three lateral quadrilaterals.
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "meshgen/FrontMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// Codes of the lateral quads: one hex digit each (hundreds a1 a2 b1 b2, tens a0 a2 b0 b1,
// units a0 a1 b0 b2), 1 or 2 by the diagonal the front runs along, 0 for none.
// Turning the prism one place moves the hundreds digit to the units, the units to the tens
// and the tens to the hundreds.
int turned_code(int code) { return (code >> 8) | ((code << 4) & 0xff0); }

}  // namespace

void FrontMesh::sheet_link_failed(int code) {
  TRACE_ROUTINE("FrontMesh::sheet_link_failed");
  char text[64];
  snprintf(text, sizeof text, sheet_link_failure, code);
  pause_quit(text, 0);
}

int FrontMesh::sheet_link(int A, int i, int B, int j) {
  TRACE_ROUTINE("FrontMesh::sheet_link");
  if (!taco_closer || !leg_splitter) Exec_Error(no_sheet_closer);
  int a0 = nodix(A, i), a1 = nodix(A, i % 3 + 1), a2 = nodix(A, (i + 1) % 3 + 1);
  int b0 = nodix(B, j), b1 = nodix(B, j % 3 + 1), b2 = nodix(B, (j + 1) % 3 + 1);
  auto edge = [this](int x, int y) { return y >= 1 && y <= nearset.length && nearset[y].find(x) != 0; };
  if (!edge(a1, b2)) pause_quit(missing_22_link, 0);
  if (!edge(a2, b1)) pause_quit(missing_33_link, 0);
  int code = (edge(a2, b2) ? 0x100 : edge(a1, b1) ? 0x200 : 0) | (edge(a0, b1) ? 0x10 : edge(a2, b0) ? 0x20 : 0) |
             (edge(a1, b0) ? 0x1 : edge(a0, b2) ? 0x2 : 0);
  auto taco = [this](int n1, int n2, int n3, int n4) { return taco_closer(*this, n1, n2, n3, n4); };
  for (int configuration = 1; configuration <= 3; ++configuration) {
    int made = -1, expected = 3;
    switch (code) {
      case 0x111:
      case 0x222: {
        // The new leg of the first taco crosses a front edge: that edge is split first.
        const int w = code == 0x111 ? leg_splitter(*this, a1, a2, a0, b1) : leg_splitter(*this, a2, a0, a1, b2);
        if (w >= 1) {
          expected = 2;
          made = taco(a0, a1, a2, w);
          made += code == 0x111 ? taco(w, a2, a0, b1) : taco(w, a0, a1, b2);
        }
        break;
      }
      case 0x210:
      case 0x212:
      case 0x200: made = taco(a0, a1, a2, b1) + taco(a0, a1, b1, b2) + taco(a0, b2, b1, b0); break;
      case 0x220:
      case 0x221: made = taco(a1, a2, a0, b0) + taco(a1, a2, b0, b1) + taco(a1, b1, b0, b2); break;
      case 0x120:
      case 0x121: made = taco(a1, a2, a0, b0) + taco(b0, a1, a2, b2) + taco(b0, b2, a2, b1); break;
      case 0x110:
      case 0x112:
      case 0x100: made = taco(a0, a1, a2, b2) + taco(a0, b2, a2, b1) + taco(a0, b2, b1, b0); break;
      default: break;
    }
    if (made >= 0) {
      if (made != expected) sheet_link_failed(code);
      return made;
    }
    // Turn the prism one place: the lateral pairs still match.
    const int s0 = a0;
    a0 = a1, a1 = a2, a2 = s0;
    const int t0 = b0;
    b0 = b2, b2 = b1, b1 = t0;
    code = turned_code(code);
  }
  return 0;
}

int FrontMesh::sheet_links() {
  TRACE_ROUTINE("FrontMesh::sheet_links");
  node_resize();
  cell_resize();
  for (int c = 1; c <= ncells; ++c)
    if (cell_live(c)) face_data(c);
  for (int n = 1; n <= nnodes; ++n)
    if (node_live(n)) rebuild_vertex(n);
  build_tacos();
  int total = 0;
  // A pass that makes nothing ends the work; each closed prism takes its two sheet faces out
  // of the front, so the passes are bounded by the number of sheet faces.
  int sheet_faces = 0;
  for (int c = 1; c <= ncells && c <= facetag.length; ++c)
    sheet_faces += cell_live(c) && (facetag[c] == sheettag[0] || facetag[c] == sheettag[1]);
  for (int pass = 0, made = 1; made > 0 && pass <= sheet_faces; ++pass) {
    made = 0;
    for (int J = 1; J <= ncells; ++J) {
      if (!cell_live(J) || J > facetag.length) continue;
      const int tag = facetag[J];
      if (tag != sheettag[0] && tag != sheettag[1]) continue;
      const int other = tag == sheettag[0] ? sheettag[1] : sheettag[0];
      int m = nodix(J, 1), g = nodix(J, 2), h = nodix(J, 3);
      for (int k = 1; k <= 3; ++k, std::swap(m, g), std::swap(g, h)) {
        int nb = common_cell(g, h);
        if (nb == J) nb = last_common_cell(g, h);
        if (nb < 1 || nb == J || !cell_live(nb)) continue;
        // The wall on edge (g, h): at a right angle to J and lower than a tenth of the spacing.
        if (std::fabs(edge_taco_angle(J, k) - M_PI / 2) >= 0.1) continue;
        int x = 0;
        for (int v = 1; v <= 3; ++v)
          if (nodix(nb, v) != g && nodix(nb, v) != h) x = nodix(nb, v);
        if (!x || static_cast<size_t>(J) >= faceplane.size()) continue;
        const double u = faceplane[static_cast<size_t>(J)].distance(pos[x]);
        if (!(u < 0.1 * std::fmin(nodescale[m], nodescale[x]))) continue;
        const double K = DPoint::distance(pos[x], pos[g]), L = DPoint::distance(pos[x], pos[h]);
        const LVector& cells = nodecells[x];
        bool linked = false;
        for (int t = 1; t <= cells.length && !linked; ++t) {
          const int c = cells[t];
          if (!cell_live(c) || c > facetag.length || facetag[c] != other) continue;
          const int px = vertex_index(c, x);
          if (!px) continue;
          const int y1 = nodix(c, px % 3 + 1), y2 = nodix(c, (px + 1) % 3 + 1);
          const int mm = L > K ? y1 : y2, gg = L > K ? x : y1, hh = L > K ? y2 : x;
          const double reach = 1.1 * u;
          if (DPoint::distance(pos[m], pos[mm]) < reach && DPoint::distance(pos[g], pos[gg]) < reach &&
              DPoint::distance(pos[h], pos[hh]) < reach) {
            made += sheet_link(J, k, c, vertex_index(c, mm));
            linked = true;
          }
        }
        if (linked) break;
      }
    }
    total += made;
  }
  return total;
}

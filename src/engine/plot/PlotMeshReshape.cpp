// Two reshaping steps of 2D plot meshes: own node copies per material along material
// interfaces (with image links across them), and the trimming to a window.
#include <cstdlib>
#include <set>

#include "base/TraceGuard.h"
#include "plot/PlotMesh.h"

namespace {
// Triangle corners of cell c as plane points.
void corners(const CoreMesh& m, int c, DPoint2 p[3]) {
  for (int k = 0; k < 3; ++k) {
    const DPoint3& q = m.pos[m.nodix(c, k + 1)];
    p[k] = {q.x, q.y};
  }
}

// Whether the point lies in the closed triangle (either orientation).
bool inside_triangle(const DPoint2 t[3], const DPoint2& p) {
  auto side = [](const DPoint2& a, const DPoint2& b, const DPoint2& q) {
    return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
  };
  const double d1 = side(t[0], t[1], p), d2 = side(t[1], t[2], p), d3 = side(t[2], t[0], p);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}
}  // namespace

void PlotMesh::replicate2(const CoreMesh*) {
  TRACE_ROUTINE("PlotMesh::replicate2");
  // All cells of one material: nothing to split.
  std::set<int> materials;
  for (int c = 1; c <= ncells && materials.size() < 2; ++c)
    if (cell_live(c)) materials.insert(cellmat[c]);
  if (materials.size() < 2) return;

  const int n0 = nnodes;
  LVector ring;
  for (int i = 1; i <= n0; ++i) {
    if (i % 4096 == 0) test_interrupt();
    if (!node_live(i)) continue;
    LVector& cells = nodecells[i];
    const int n = cells.length;
    if (n < 2) continue;
    // Start the ring at a material run: rotate while the first and last cells agree.
    if (order_nodecells(i) >= 0) {
      for (int turns = 0; turns < n && cellmat[cells[1]] == cellmat[cells[n]]; ++turns) {
        const int first = cells[1];
        for (int t = 1; t < n; ++t) cells[t] = cells[t + 1];
        cells[n] = first;
      }
    }
    ring.copy(cells);
    const int home = cellmat[ring[1]];
    int copy = 0, last_moved = 0;
    for (int t = 2; t <= ring.length; ++t) {
      const int c = ring[t];
      const int m = cellmat[c];
      if (m == home) continue;
      if (copy == 0 || m != last_moved) {
        const DPoint3 p = pos[i];
        copy = new_node(p, nbdid[i]);
        nodekind[copy] = nodekind[i];
        refpos[copy] = refpos[i];
        if (dokmap) {
          kmap[copy] = kmap[i];
          rmap[copy] = rmap[i];
        }
      }
      last_moved = m;
      new_nodecell(copy, c);
      remove_nodecell(i, c);
      replace_vertex(c, i, copy);
    }
  }

  // Links across an interface become image links both ways.
  LVector nabors;
  for (int c = n0 + 1; c <= nnodes; ++c) {
    node_nabors(nabors, c);
    for (int k : nabors) {
      const int e = common_cell(c, k);
      const int s = e > 0 ? side_of_pair(e, c, k) : 0;
      if (s <= 0) continue;
      const int n = nabor(e, s);
      if (n <= 0 || side_of_pair(n, c, k) != 0) continue;
      nabor(e, s) = -n;
      const int back = nabor_index(n, e);
      if (back > 0) nabor(n, back) = -e;
    }
  }
}

void PlotMesh::trimbox(const DRect2& box) {
  TRACE_ROUTINE("PlotMesh::trimbox");
  // Curved, higher-order or 3D cells are trimmed only once they are straight triangles.
  if (dim != 2 || !gbasis || gbasis->Ndof > 3) return;
  const DPoint2 box_corners[4] = {
      {box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
  const int count = ncells;
  for (int c = 1; c <= count; ++c) {
    if (c % 4096 == 0) test_interrupt();
    if (!cell_live(c)) continue;
    DPoint2 p[3];
    corners(*this, c, p);
    if (box.contains(p[0]) && box.contains(p[1]) && box.contains(p[2])) continue;
    bool touches = false;
    for (int k = 0; k < 3 && !touches; ++k) {
      DPoint2 a, b;
      touches = box.clip(a, b, p[k], p[(k + 1) % 3]) != 4;
    }
    // A window lying wholly inside the triangle touches no side: keep the triangle.
    for (int k = 0; k < 4 && !touches; ++k) touches = inside_triangle(p, box_corners[k]);
    if (touches) continue;
    // Neighbours forget the removed cell, so that no link dangles.
    for (int k = 1; k <= nvert; ++k) {
      const int n = std::abs(nabor(c, k));
      if (n < 1 || n > ncells) continue;
      for (int j = 1; j <= nvert; ++j)
        if (std::abs(nabor(n, j)) == c) nabor(n, j) = 0;
    }
    expunge(c);
  }
}

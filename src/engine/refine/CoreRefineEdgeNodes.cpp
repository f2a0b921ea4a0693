// Keeping the per-edge node lists of a computational mesh in step with a 2D split: a node
// made on a boundary side lies between two consecutive nodes of a domain edge's list, and
// joins that list between them (taking the edge's kind and number), so that the lists stay
// ordered from start joint to end joint.
#include <cmath>
#include <cstdlib>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "refine/CoreRefine.h"

namespace {

// Whether node n lies on a side without a neighbour.
bool on_boundary(const CoreMesh& m, int n) {
  const LVector& cells = m.nodecells[n];
  for (int k = 1; k <= cells.length; ++k) {
    const int c = cells[k];
    if (!m.cell_live(c)) continue;
    for (int s = 1; s <= 3; ++s)
      if (m.nodix(c, s) != n && m.nabor(c, s) == 0) return true;
  }
  return false;
}

// Whether n is the midpoint of the segment between a and b and shares a cell with each.
bool splits(const CoreMesh& m, int n, int a, int b) {
  const DPoint3 &p = m.pos[n], &A = m.pos[a], &B = m.pos[b];
  const double dx = B.x - A.x, dy = B.y - A.y, dz = B.z - A.z;
  const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double ex = p.x - (A.x + B.x) / 2, ey = p.y - (A.y + B.y) / 2, ez = p.z - (A.z + B.z) / 2;
  if (std::sqrt(ex * ex + ey * ey + ez * ez) > 1e-9 * L) return false;
  return m.common_cell(n, a) != 0 && m.common_cell(n, b) != 0;
}

// Puts n between consecutive entries a, b of one of the lists; the edge's number, or 0.
int insert_between(CompMesh& m, int n, int first_edge, int last_edge) {
  for (int e = first_edge; e <= last_edge; ++e) {
    LVector& list = m.enodelist[e];
    for (int k = 1; k < list.length; ++k) {
      if (!splits(m, n, list[k], list[k + 1])) continue;
      list.push(list[list.length]);
      for (int j = list.length - 1; j > k + 1; --j) list[j] = list[j - 1];
      list[k + 1] = n;
      return e;
    }
  }
  return 0;
}

}  // namespace

void CoreRefine::enlist_edge_nodes(CoreMesh& mesh, int first) {
  auto* m = dynamic_cast<CompMesh*>(&mesh);
  if (!m || m->dim != 2 || m->enodelist.length == 0) return;
  for (int n = first; n <= m->nnodes; ++n) {
    if (!m->node_live(n) || !on_boundary(*m, n)) continue;
    // A split that knew the side's edge names it; otherwise every list is searched.
    const int known = m->nodekind[n] == EntityKind::Edge ? m->nbdid[n] : 0;
    int e = known >= 1 && known <= m->enodelist.length ? insert_between(*m, n, known, known) : 0;
    if (e == 0) e = insert_between(*m, n, 1, m->enodelist.length);
    if (e == 0) continue;
    m->nodekind[n] = EntityKind::Edge;
    m->nbdid[n] = e;
  }
}

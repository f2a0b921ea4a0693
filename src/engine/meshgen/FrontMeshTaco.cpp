// Taco geometry of the triangle front: face planes, the dihedral angle and linkable flag of
// every face edge, and the choice of the taco of smallest angle.
#include <algorithm>
#include <cmath>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "meshgen/FrontMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
// Heap order: the smallest angle on top, ties to the lowest face, then the lowest edge.
bool later(const FrontMesh::QueuedTaco& a, const FrontMesh::QueuedTaco& b) {
  // Standard heaps keep the greatest entry on top, so the comparison is reversed: an entry of
  // angle 0.4 counts as later than one of 0.3 and sinks below it.
  if (a.angle != b.angle) return a.angle > b.angle;
  if (a.face != b.face) return a.face > b.face;
  return a.side > b.side;
}
}  // namespace

// Planes are indexed by face number, so the arrays need a + 1 entries. The angles of the face's
// edges are left alone; callers run rebuild_tacos after this, as pinchout does.
void FrontMesh::face_data(int a) {
  if (!cell_live(a)) return;
  if (static_cast<int>(std::min(faceplane.size(), facenormal.size())) <= a) cell_resize();
  DFacePlane& plane = faceplane[static_cast<size_t>(a)];
  plane.set(pos[nodix(a, 1)], pos[nodix(a, 2)], pos[nodix(a, 3)]);
  facenormal[static_cast<size_t>(a)] = {plane.N, plane.D0};
}

void FrontMesh::nodal_face_data(int n) {
  if (!node_live(n)) return;
  const LVector& cells = nodecells[n];
  for (int i = 1; i <= cells.length; ++i) face_data(cells[i]);
}

// Refreshes the ring order and the neighbour list that valid_taco walks to find front edges. The
// advance direction and solid angle stay as they were; vertex_data computes those.
void FrontMesh::rebuild_vertex(int n) {
  TRACE_ROUTINE("FrontMesh::rebuild_vertex");
  if (!node_live(n)) return;
  order_nodecells(n);
  if (nearset.length < nnodes) node_resize();
  node_nabors(nearset[n], n);
}

// Side i lies opposite vertex i, so its edge joins the other two: for i = 2 these are vertices 3
// and 1. The neighbour must exist and both planes must be current, since nothing is checked or
// recomputed here.
double FrontMesh::edge_taco_angle(int a, int i) const {
  const int nb = nabor(a, i);
  const int v1 = nodix(a, i % 3 + 1), v2 = nodix(a, (i + 1) % 3 + 1);
  const DPoint3 edge = pos[v1] - pos[v2];
  return faceplane[static_cast<size_t>(a)].dihedral_angle(faceplane[static_cast<size_t>(nb)], edge);
}

void FrontMesh::rebuild_tacos(int a) {
  TRACE_ROUTINE("FrontMesh::rebuild_tacos");
  if (!cell_live(a)) return;
  if (tacoangle.I < ncells || tacolink.I < ncells || static_cast<int>(faceplane.size()) <= ncells) cell_resize();
  for (int i = 1; i <= 3; ++i) {
    const int nb = nabor(a, i);
    if (nb < 1 || nb > ncells) {
      if (FILE* log = find_thread_record(-1)->log_file) print_mesh(log, "Illegal Face Mesh (k2=0)", 0);
      Exec_Error("Illegal Face Mesh (k2=0)");
    }
    // j is the side of nb that faces back to a. Without this back link the angle could not be
    // stored for both faces, and the two halves of one edge would disagree.
    const int j = nabor_index(nb, a);
    if (j < 1) Exec_Error("Illegal Face Mesh (k2=0)");
    const double x = edge_taco_angle(a, i);
    tacoangle(a, i) = tacoangle(nb, j) = x;
    uint8_t link = minangle < x && x < maxangle ? 1 : 0;
    // p and q are the outer nodes, opposite the shared edge. Linking the taco would join them, so
    // the pair held in keepapart, in either order, is barred.
    if (keepapart[0] > 0) {
      const int p = nodix(a, i), q = nodix(nb, j);
      if ((p == keepapart[0] && q == keepapart[1]) || (p == keepapart[1] && q == keepapart[0])) link = 0;
    }
    tacolink(a, i) = tacolink(nb, j) = link;
    // Older entries for the same edge stay in the heap, because pick_taco drops them once their
    // angle or link no longer matches the tables. Both faces are queued so that ties fall as they
    // do in the full scan.
    if (link && tacoqueue_ready) {
      tacoqueue.push_back({x, a, i});
      std::push_heap(tacoqueue.begin(), tacoqueue.end(), later);
      tacoqueue.push_back({x, nb, j});
      std::push_heap(tacoqueue.begin(), tacoqueue.end(), later);
    }
    if (x < 0) Exec_Error("Negative Taco Angle");
  }
}

// Reads the face planes without computing them, so face_data must have run for the live faces
// first. The queue is emptied and its flag set before the loop because rebuild_tacos fills it.
void FrontMesh::build_tacos() {
  TRACE_ROUTINE("FrontMesh::build_tacos");
  cell_resize();
  tacoqueue.clear();
  tacoqueue_ready = use_tacoqueue;
  for (int a = 1; a <= ncells; ++a) {
    if (!cell_live(a)) continue;
    rebuild_tacos(a);
    if (a % 4096 == 0) {
      test_interrupt();
      if (problem) problem->tick();
    }
  }
}

// n2 and n3 are the shared edge, n1 and n4 the outer nodes. The angle is read from the table, so
// it is as fresh as the last rebuild_tacos on either face.
double FrontMesh::create_taco(Taco& t, int n1, int n2, int n3, int n4) {
  TRACE_ROUTINE("FrontMesh::create_taco");
  t.n1 = n1;
  t.n2 = n2;
  t.n3 = n3;
  t.n4 = n4;
  t.face1 = common_cell3(n1, n2, n3);
  t.face2 = common_cell3(n3, n2, n4);
  if (t.face1 == 0 || t.face2 == 0) Exec_Error("No Common Cell in create_taco");
  t.side1 = static_cast<uint8_t>(nabor_index(t.face1, t.face2));
  t.side2 = static_cast<uint8_t>(nabor_index(t.face2, t.face1));
  if (t.side1 == 0 || t.side2 == 0) Exec_Error("No Common Cell in create_taco");
  t.angle = tacoangle(t.face1, t.side1);
  return t.angle;
}

bool FrontMesh::pick_taco(Taco& t) {
  TRACE_ROUTINE("FrontMesh::pick_taco");
  double best = 1e300;
  int face = 0, side = 0;
  const int rows = std::min(ncells, std::min(tacolink.I, tacoangle.I));
  if (tacoqueue_ready) {
    // The top entry is the taco the scan would pick once every stale entry above it is gone.
    while (!tacoqueue.empty()) {
      const QueuedTaco& q = tacoqueue.front();
      // Exact comparison works because the queued angle and the table entry were written from the
      // same value. The chosen entry stays on the heap, so a repeated call returns the same taco
      // until its link or angle changes.
      if (q.face <= rows && cell_live(q.face) && tacolink(q.face, q.side) && tacoangle(q.face, q.side) == q.angle) {
        best = q.angle;
        face = q.face;
        side = q.side;
        break;
      }
      std::pop_heap(tacoqueue.begin(), tacoqueue.end(), later);
      tacoqueue.pop_back();
    }
  } else {
    // Strict comparison in ascending order keeps the lowest face and side among equal angles,
    // matching the heap order.
    for (int c = 1; c <= rows; ++c) {
      if (!cell_live(c)) continue;
      for (int i = 1; i <= 3; ++i)
        if (tacolink(c, i) && tacoangle(c, i) < best) {
          best = tacoangle(c, i);
          face = c;
          side = i;
        }
    }
  }
  if (face == 0) {
    t.face1 = 0;
    t.side1 = 0;
    return false;
  }
  t.face1 = face;
  t.side1 = static_cast<uint8_t>(side);
  // The outer node comes first and the shared edge follows in the face's own order: side 2 gives
  // vertices 2, 3 and 1.
  t.n1 = nodix(face, side);
  t.n2 = nodix(face, side % 3 + 1);
  t.n3 = nodix(face, (side + 1) % 3 + 1);
  t.face2 = nabor(face, side);
  t.side2 = static_cast<uint8_t>(nabor_index(t.face2, face));
  t.n4 = t.side2 ? nodix(t.face2, t.side2) : 0;
  t.angle = best;
  return true;
}

bool FrontMesh::valid_taco(const Taco& t) {
  TRACE_ROUTINE("FrontMesh::valid_taco");
  if (t.face1 < 1 || t.face2 < 1) return false;
  if (boxed && boxgrid.nx > 0) {
    boxgrid.gather(pos[t.n1], true);
    boxgrid.gather(pos[t.n4], false);
  }
  if (cut_cell(t.n1, t.n3, t.n4) || cut_cell(t.n1, t.n4, t.n2)) return false;
  const DPoint3& P1 = pos[t.n1];
  const DPoint3& P4 = pos[t.n4];
  const double len = DPoint::distance(P1, P4);
  // Written as a negation so that a NaN length is refused along with zero, before the division by
  // len.
  if (!(len > 0)) return false;
  if (static_cast<int>(faceplane.size()) <= std::max(t.face1, t.face2)) return false;
  const double d1 = faceplane[static_cast<size_t>(t.face2)].distance(P1);
  const double d2 = faceplane[static_cast<size_t>(t.face1)].distance(P4);
  // r is the half-width of the excluded spindle around the segment from n1 to n4, as a fraction of
  // len. A flat taco has a small d1 or d2 and so gets a thin spindle.
  const double r = excluderange * 0.5 * std::min({len, d1, d2}) / len;
  const double root = 0.25001 - r * r;
  // Nodes are compared by parent, so the copies pinchout makes count as the same node. One outside
  // the parent table gets its negated number, which cannot match a positive parent.
  auto par = [this](int n) { return n >= 1 && n <= parent.length ? parent[n] : -n; };
  const int pars[4] = {par(t.n1), par(t.n2), par(t.n3), par(t.n4)};
  if (parentcheck && parentmesh) {
    LVector nodes;
    for (const int p : pars) nodes.push(p);
    if (parentmesh->common_face_of_nodes(nodes) > 0) return false;
  }
  // An empty spindle holds no point.
  if (root < 0) return true;
  // A and B are the foci of the spindle. With r = 0.3, root is 0.16001 and F about 0.1, so they
  // lie a tenth of the length in from each end.
  const double F = 0.5 - std::sqrt(root);
  const DPoint3 A = (1 - F) * P1 + F * P4;
  const DPoint3 B = F * P1 + (1 - F) * P4;
  const double L = 0.999 * len;
  auto foreign = [&](int n) {
    const int p = par(n);
    return p != pars[0] && p != pars[1] && p != pars[2] && p != pars[3];
  };
  for (int b = 1; b <= boxgrid.gathered.length; ++b) {
    const LVector& list = *boxgrid.gathered.data[b];
    for (int i = 1; i <= list.length; ++i) {
      const int p = list[i];
      if (!node_live(p) || !foreign(p) || p > nearset.length) continue;
      const LVector& near = nearset[p];
      for (int j = 1; j <= near.length; ++j) {
        const int q = near[j];
        if (q <= p || q > nnodes || !foreign(q)) continue;
        DPoint3 X1, X;
        const double dist = DGeom::segment_segment_distance(X1, P1, P4, X, pos[p], pos[q]);
        // For len 1 and r = 0.3, a point beside the middle at distance 0.29 has a focal sum near
        // 0.988 and blocks the taco; at 0.31 the sum is about 1.012 and it passes.
        if (dist < len && DPoint::distance(X, A) + DPoint::distance(X, B) < L) return false;
      }
    }
  }
  return true;
}

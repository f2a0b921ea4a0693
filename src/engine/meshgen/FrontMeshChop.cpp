// Splitting front edges that a taco's new leg would cross near their middle, before the taco
// is closed, and the debugging check of the parent cells after a link.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CellEnvironment.h"
#include "mesh/DebugMesh.h"
#include "meshgen/FrontMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {
// Finds the front edge whose midpoint lies nearest to that of a planned leg and splits it on the
// front and the parent mesh together, so that the new front node has a parent node. chopup works
// through the tacos that build_tacos prepares, chop_taco filters them by angle, and
// split_crossed_leg does the search, the split and the rebuilding around the new node. link_check
// stands apart and only reports on parent cells of the front's region.
FILE* thread_log() { return find_thread_record(-1)->log_file; }
}  // namespace

// Returns the new front node, or 0 when nothing was split. Only the single nearest edge is
// considered; if it fails a later test, no second one is tried.
int FrontMesh::split_crossed_leg(Taco& t) {
  TRACE_ROUTINE("FrontMesh::split_crossed_leg");
  if (!parentmesh) Exec_Error("Front mesh without a parent mesh");
  const DPoint3 M = 0.5 * (pos[t.n1] + pos[t.n4]);
  const double len = DPoint::distance(pos[t.n1], pos[t.n4]);
  double best = 1e300;
  int ea = 0, eb = 0;
  for (int i = 1; i <= ncells; ++i) {
    if (!cell_live(i) || i == t.face1 || i == t.face2) continue;
    for (int k = 1; k <= 3; ++k) {
      // An edge shared by faces 4 and 7 is taken from 7 and skipped from 4. Side k lies opposite
      // corner k: k = 1 gives corners 2 and 3, k = 2 gives 3 and 1.
      if (nabor(i, k) >= i) continue;
      const int a = nodix(i, k % 3 + 1), b = nodix(i, (k + 1) % 3 + 1);
      if (a == t.n1 || a == t.n4 || b == t.n1 || b == t.n4) continue;
      const DPoint3 mid = 0.5 * (pos[a] + pos[b]);
      const double d2 = DPoint::dot(mid - M, mid - M);
      if (d2 < best) {
        best = d2;
        ea = a;
        eb = b;
      }
    }
  }
  if (ea == 0) return 0;
  const int pa = parent[ea], pb = parent[eb];
  if (parentmesh->common_face(pa, pb) != 0) return 0;
  // best is a squared distance, hence the root. For a leg of 2 and an edge of 1 the midpoints must
  // be closer than 0.1; the negated test also rejects a NaN.
  if (!(std::sqrt(best) < 0.1 * std::min(len, DPoint::distance(pos[ea], pos[eb])))) return 0;
  SplitNestGuard guard(splitnest, 0);
  const int m = CoreRefine::split_side2(*this, ea, eb);
  if (m == 0) return 0;
  node_resize();
  if (nodescale.length < nnodes) nodescale.resize(nnodes, std::max(nnodes, nodelimit));
  nodescale[m] = region_spacing(pos[m]);
  if (boxed && boxgrid.nx > 0) set_node_key(m, boxgrid.add(m, pos[m]));
  parentmesh->naborize3_node(pa);
  parentmesh->naborize3_node(pb);
  int pm = CoreRefine::split_leg3(*parentmesh, pa, pb, guard.record());
  if (pm == 0) {
    // No parent cell holds the leg yet (a front edge no tetrahedron has reached): the new
    // front node stands for a new parent node at the same place.
    pm = parentmesh->new_node(pos[m], 0);
    if (parentmesh->nodescale.length >= pm) parentmesh->nodescale[pm] = nodescale[m];
  }
  parent[m] = pm;
  cell_resize();
  const LVector& cells = nodecells[m];
  // All planes are renewed before the first taco, since a taco pairs two faces and both may be
  // new.
  for (int i = 1; i <= cells.length; ++i) face_data(cells[i]);
  for (int i = 1; i <= cells.length; ++i) rebuild_tacos(cells[i]);
  node_nabors(nearset[m], m);
  LVector near;
  for (int i = 1; i <= nearset[m].length; ++i) near.push(nearset[m][i]);
  for (int i = 1; i <= near.length; ++i) rebuild_vertex(near[i]);
  return m;
}

int FrontMesh::split_crossed_leg(int n1, int n2, int n3, int n4) {
  Taco t;
  create_taco(t, n1, n2, n3, n4);
  return split_crossed_leg(t);
}

bool FrontMesh::chop_taco(Taco& t) {
  if (t.angle > maxangle) return false;
  return split_crossed_leg(t) != 0;
}

int FrontMesh::chopup() {
  TRACE_ROUTINE("FrontMesh::chopup");
  const uint32_t mark = GlobalData::elapsed_ms(0);
  node_resize();
  cell_resize();
  build_tacos();
  int splits = 0, picks = 0;
  Taco t;
  while (pick_taco(t)) {
    if (chop_taco(t)) ++splits;
    // Split or not, the taco has had its try and its link is cleared, provided its face still
    // lives and lies inside the table.
    if (cell_live(t.face1) && t.face1 <= tacolink.I) tacolink(t.face1, t.side1) = 0;
    if (picks % 4096 == 0 && problem) problem->tick();
    ++picks;
  }
  if (global_data().timing)
    if (FILE* log = thread_log()) fprintf(log, "CHOPUP TIME = %d MS\n", static_cast<int>(GlobalData::elapsed_ms(mark)));
  return splits;
}

void FrontMesh::link_check(const char* label, int node) {
  TRACE_ROUTINE("FrontMesh::link_check");
  if (!parentmesh) return;
  CompMesh& m = *parentmesh;
  FILE* log = thread_log();
  char text[400];
  for (int b = 1; b <= m.ncells; ++b) {
    if (!m.cell_live(b) || m.cellreg[b] != region) continue;
    const int a[4] = {m.nodix(b, 1), m.nodix(b, 2), m.nodix(b, 3), m.nodix(b, 4)};
    const DPoint3 A[4] = {m.pos[a[0]], m.pos[a[1]], m.pos[a[2]], m.pos[a[3]]};
    double w = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) w += DPoint::distance(A[i], A[j]);
    w /= 6;
    auto vertex_line = [&](FILE* f) {
      for (int i = 0; i < 4; ++i)
        fprintf(f, i < 3 ? " %5d(%g,%g,%g)" : " %5d(%g,%g,%g)\n", a[i], A[i].x, A[i].y, A[i].z);
    };
    const double V = ::tet_volume(A[0], A[1], A[2], A[3]);
    // The limit scales with the cell: a mean edge of 2 gives 8e-6, so flat and very thin cells are
    // caught along with inverted ones.
    if (V < 1e-6 * w * w * w) {
      snprintf(text, sizeof text, "%s ILLEGAL LINK!\nCELL %d(%d,%d,%d,%d)\nHAS NEGATIVE VOLUME %g", label, b, a[0], a[1],
               a[2], a[3], V);
      if (log) {
        fprintf(log, "%s\n", text);
        vertex_line(log);
      }
      if (debugmesh) debugmesh->pause_cell(&m, b, text);
    }
    DPlane planes[4];
    // Face f leaves out corner f, and all four are wound the same way, so that the plane distances
    // share one sign inside the cell.
    const int faces[4][3] = {{1, 3, 2}, {2, 3, 0}, {0, 3, 1}, {0, 1, 2}};
    for (int f = 0; f < 4; ++f) planes[f].set(A[faces[f][0]], A[faces[f][1]], A[faces[f][2]]);
    for (int i = 1; i <= nnodes; ++i) {
      if (!node_live(i)) continue;
      const int pi = parent[i];
      if (pi == a[0] || pi == a[1] || pi == a[2] || pi == a[3]) continue;
      const double e = tet_face_min(planes, pos[i]);
      // A node slightly outside a face still counts, by up to 0.002 for a mean edge of 2.
      if (!(e > -0.001 * w)) continue;
      bool seen = false;
      // reported outlives the call, so repeated checks do not show the same node and cell again; a
      // bad volume is shown each time.
      for (int r = 1; r <= reported.length && !seen; ++r) seen = reported.keys[r] == i && reported.values[r] == b;
      if (seen) continue;
      snprintf(text, sizeof text, "%s ILLEGAL LINK!\nNODE %d(P%d) IS INSIDE CELL %d\n(%d,%d,%d,%d)", label, i, pi, b,
               a[0], a[1], a[2], a[3]);
      if (log) {
        fprintf(log, "\n%s\nPLANE DISTANCES=(%g,%g,%g,%g)\n", text, planes[0].distance(pos[i]), planes[1].distance(pos[i]),
                planes[2].distance(pos[i]), planes[3].distance(pos[i]));
        vertex_line(log);
      }
      if (debugmesh) debugmesh->show_node_scale(this, node, text, &protopos, false);
      reported.push(i, b);
    }
  }
}

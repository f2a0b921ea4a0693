// Closing tacos of the triangle front: the pass over all linkable tacos in order of angle, the
// checks of one taco, and the rewiring that turns its two faces into the other two faces of
// the tetrahedron it adds to the parent mesh.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CellEnvironment.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {
FILE* thread_log() { return find_thread_record(-1)->log_file; }

[[noreturn]] void bad_spacing(double s, const DPoint3& at) {
  char text[200];
  snprintf(text, sizeof text, CoreMesh::bad_control_spacing, s, at.x, at.y, at.z);
  Exec_Error(text);
}
}  // namespace

double FrontMesh::wanted_spacing(const DPoint3& p, const LDVector& border, BoxGrid* boxes, const NVector& controls) {
  if (!parentmesh) Exec_Error("Front mesh without a parent mesh");
  Evaluator* evaluator = problem ? problem->evaluator : nullptr;
  const double s = boxed && boxes ? parentmesh->boxed_bspace_feature(p, border, *boxes, controls, evaluator)
                                  : parentmesh->bspace_feature(p, border, controls, evaluator);
  // A spacing that is not a positive number would turn every length test into nonsense.
  if (!(std::isfinite(s) && s > 0)) bad_spacing(s, p);
  return s;
}

double FrontMesh::region_spacing(const DPoint3& p) {
  if (!parentmesh) Exec_Error("Front mesh without a parent mesh");
  CompMesh& m = *parentmesh;
  static const LDVector no_border;
  const LDVector& border = region >= 1 && region <= m.borders.length ? m.borders[region] : no_border;
  BoxGrid* boxes = region >= 1 && region <= static_cast<int>(m.boxgrids.count) ? &m.boxgrids[region] : nullptr;
  return wanted_spacing(p, border, boxes, featureparams);
}

int FrontMesh::do_tacos(const LDVector& border, BoxGrid* boxes, const NVector& controls, int split) {
  TRACE_ROUTINE("FrontMesh::do_tacos");
  const uint32_t mark = GlobalData::elapsed_ms(0);
  node_resize();
  cell_resize();
  build_tacos();
  for (int n = 1; n <= nnodes; ++n) rebuild_vertex(n);
  const bool timing = global_data().timing != 0;
  if (timing)
    if (FILE* log = thread_log()) fprintf(log, "BUILD_TACOS TIME %d MS\n", static_cast<int>(GlobalData::elapsed_ms(mark)));
  int attempts = 0, closed = 0;
  Taco t;
  while (pick_taco(t)) {
    if (t.angle < maxangle) {
      ++attempts;
      if (link_taco(t, border, boxes, controls, split) >= 1) {
        ++closed;
      } else if (cell_live(t.face1) && t.side1 >= 1 && t.face1 <= tacolink.I) {
        tacolink(t.face1, t.side1) = 0;
      }
    } else {
      tacolink(t.face1, t.side1) = 0;
    }
    if (attempts % 256 == 0) test_interrupt();
  }
  // Two layers of one flat piece with crossing diagonals are no taco; they are removed here,
  // and counted, so that callers repeating the pass see the front changed.
  if (closed == 0) closed += flatten_pockets();
  if (timing)
    if (FILE* log = thread_log()) fprintf(log, "LINK_TACO TIME = %d MS\n", static_cast<int>(GlobalData::elapsed_ms(mark)));
  return closed;
}

int FrontMesh::flatten_pockets() {
  TRACE_ROUTINE("FrontMesh::flatten_pockets");
  int removed = 0;
  // A face holding the three nodes with the edge a -> b.
  auto oriented = [this](int a, int b, int c) {
    LVector list;
    common_cells3(list, a, b, c);
    for (int i = 1; i <= list.length; ++i)
      if (cell_live(list[i]) && side_of_nodes(list[i], a, b)) return list[i];
    return 0;
  };
  for (int A = 1; A <= ncells; ++A) {
    for (int i = 1; i <= 3 && cell_live(A); ++i) {
      const int B = nabor(A, i);
      if (!cell_live(B) || B == A) continue;
      const int p = nodix(A, i % 3 + 1), q = nodix(A, (i + 1) % 3 + 1), r = nodix(A, i);
      const int j = nabor_index(B, A);
      if (j == 0 || nodix(B, j % 3 + 1) != q || nodix(B, (j + 1) % 3 + 1) != p) continue;
      const int s = nodix(B, j);
      // Coplanar: the far corner of B lies in A's plane (relative to the edge lengths).
      DFacePlane plane;
      plane.set(pos[p], pos[q], pos[r]);
      const double size = DPoint::distance(pos[p], pos[q]) + DPoint::distance(pos[r], pos[s]);
      if (!plane.valid || !(std::fabs(plane.distance(pos[s])) <= 1e-12 * size)) continue;
      if (DPoint::dot(plane.N, DPoint::cross(pos[p] - pos[s], pos[q] - pos[s])) <= 0) continue;
      // The other diagonal's faces (p, s, r) and (s, q, r), present the other way round.
      const int f1 = oriented(s, p, r), f2 = oriented(q, s, r);
      if (f1 == 0 || f2 == 0 || f1 == A || f1 == B || f2 == A || f2 == B) continue;
      set_nodix3(A, p, s, r);
      set_nodix3(B, s, q, r);
      remove_nodecell(q, A);
      new_nodecell(s, A);
      remove_nodecell(p, B);
      new_nodecell(r, B);
      for (const int n : {p, q, r, s}) naborize2(n);
      check_facing_cells(r, facetag);
      check_facing_cells(s, facetag);
      for (const int n : {p, q, r, s}) rebuild_vertex(n);
      ++removed;
    }
  }
  return removed;
}

int FrontMesh::close_taco(Taco& t) {
  const int n1 = t.n1, n2 = t.n2, n3 = t.n3, n4 = t.n4;
  const int face1 = t.face1, face2 = t.face2;
  const int T = parentmesh->make_tet(parent[n1], parent[n2], parent[n3], parent[n4], region);
  // The front faces that coincide with the tetrahedron's two other sides (opposite in
  // orientation to the faces about to be made there).
  auto existing = [this](int a, int b, int c) {
    const int f = common_cell3(a, b, c);
    return f && side_of_nodes(f, a, b) ? f : 0;
  };
  const int f3 = existing(n1, n4, n2), f2 = existing(n1, n3, n4);
  set_nodix3(face1, n1, n2, n4);
  set_nodix3(face2, n1, n4, n3);
  new_nodecell(n1, face2);
  new_nodecell(n4, face1);
  remove_nodecell(n3, face1);
  remove_nodecell(n2, face2);
  naborize2(n1);
  naborize2(n4);
  // The tetrahedron takes the tags of the front faces that become its sides; they are taken
  // before the coinciding faces go, so no tag of an absorbed face reaches removedpairs.
  if (facetag.length < ncells) cell_resize();
  auto take = [&](int face, int side) {
    if (face < 1 || face > facetag.length) return;
    if (parentmesh->sbdid_tags.I >= T) parentmesh->sbdid_tags(T, side) = static_cast<uint16_t>(facetag[face]);
    facetag[face] = 0;
  };
  take(face1, 4);
  take(face2, 1);
  take(f3, 3);
  take(f2, 2);
  check_facing_cells(n1, facetag);
  return T;
}

int FrontMesh::link_taco(Taco& t, const LDVector& border, BoxGrid* boxes, const NVector& controls, int split) {
  TRACE_ROUTINE("FrontMesh::link_taco");
  if (!parentmesh) Exec_Error("Front mesh without a parent mesh");
  auto known = [this](int n) { return n >= 1 && n <= nnodes && n <= parent.length; };
  if (!known(t.n1) || !known(t.n2) || !known(t.n3) || !known(t.n4)) Exec_Error("Bad Link Cells");
  if (t.face1 == 0) {
    t.face1 = common_cell3(t.n1, t.n2, t.n3);
    t.face2 = common_cell3(t.n2, t.n4, t.n3);
    if (t.face1 == 0 || t.face2 == 0) Exec_Error("Bad Link Cells");
    t.side1 = static_cast<uint8_t>(nabor_index(t.face1, t.face2));
    t.side2 = static_cast<uint8_t>(nabor_index(t.face2, t.face1));
  }
  const int n1 = t.n1, n2 = t.n2, n3 = t.n3, n4 = t.n4;
  const int pA = parent[n1], pD = parent[n4];
  if (nearset.length < nnodes) node_resize();
  const bool joined = nearset[n1].find(n4) != 0;
  if (parentcheck && parentmesh->common_face(pA, pD) && !joined) return 0;
  const DPoint3 &P1 = pos[n1], &P2 = pos[n2], &P3 = pos[n3], &P4 = pos[n4];
  const double len = DPoint::distance(P1, P4);
  const double d = wanted_spacing(0.5 * (P1 + P4), border, boxes, controls);
  auto scale = [this](int p) { return p >= 1 && p <= parentmesh->nodescale.length ? parentmesh->nodescale[p] : 1e300; };
  const double target = std::min({d, scale(pA), scale(pD)});
  // No front edge from n2 may pierce the new face (n1, n3, n4), none from n3 the face (n1, n4, n2).
  auto pierced = [&](const DPoint3& a, const DPoint3& b, const DPoint3& c, int from, int x1, int x2, int x3) {
    DFacePlane face;
    face.set(a, b, c);
    const LVector& near = nearset[from];
    for (int i = 1; i <= near.length; ++i) {
      const int x = near[i];
      if (x == x1 || x == x2 || x == x3 || x < 1 || x > nnodes) continue;
      DPoint3 D = pos[x] - pos[from];
      const double l = DPoint::length(D);
      if (!(l > 0)) continue;
      D = (1.0 / l) * D;
      if (plane_hit(face, pos[from], D, 100 * d, 0.1) < 100 * d) return true;
    }
    return false;
  };
  if (pierced(P1, P3, P4, n2, n1, n4, n3)) return 0;
  if (pierced(P1, P4, P2, n3, n1, n4, n2)) return 0;
  if (!valid_taco(t)) return 0;
  if (joined && common_cell3(n1, n3, n4) == 0 && common_cell3(n1, n4, n2) == 0) return pinchout(t) ? 1 : 0;
  const int face1 = t.face1, face2 = t.face2;
  close_taco(t);
  face_data(face1);
  face_data(face2);
  rebuild_tacos(face1);
  rebuild_tacos(face2);
  for (const int n : {n1, n2, n3, n4}) rebuild_vertex(n);
  const int s1 = nabor_index(face1, face2), s2 = nabor_index(face2, face1);
  if (split && len > 1.8 * target && s1 > 0 && s2 > 0 && cell_live(face1) && cell_live(face2)) {
    SplitNestGuard guard(splitnest, 0);
    const int m = CoreRefine::split_cell2(*this, face1, s1, face2, s2);
    if (m > 0) {
      node_resize();
      if (nodescale.length < nnodes) nodescale.resize(nnodes, std::max(nnodes, nodelimit));
      nodescale[m] = region_spacing(pos[m]);
      if (boxed && boxgrid.nx > 0) set_node_key(m, boxgrid.add(m, pos[m]));
      cell_resize();
      parentmesh->naborize3_node(pA);
      parentmesh->naborize3_node(pD);
      parent[m] = CoreRefine::split_leg3(*parentmesh, pA, pD, guard.record());
      // A leg the link made (its ends were not joined) crosses the region's inside, and so does
      // its new node, even when both ends lie on one domain face: a face of several planes (a
      // whole box given as one group) holds ends on different planes.
      if (!joined && parent[m] >= 1 && parent[m] <= parentmesh->nnodes) {
        nodekind[m] = EntityKind::Interior;
        nbdid[m] = region;
        parentmesh->nodekind[parent[m]] = EntityKind::Interior;
        parentmesh->nbdid[parent[m]] = region;
      }
      const LVector& cells = nodecells[m];
      for (int i = 1; i <= cells.length; ++i) face_data(cells[i]);
      for (int i = 1; i <= cells.length; ++i) rebuild_tacos(cells[i]);
      for (const int n : {m, n1, n2, n3, n4}) rebuild_vertex(n);
    }
  }
  if (problem && problem->getdbflag("LINKCHECK")) link_check("TACO", n3);
  return 1;
}

int FrontMesh::simple_taco(int n1, int n2, int n3, int n4) {
  TRACE_ROUTINE("FrontMesh::simple_taco");
  if (!parentmesh) Exec_Error("Front mesh without a parent mesh");
  Taco t;
  create_taco(t, n1, n2, n3, n4);
  if (nearset.length < nnodes) node_resize();
  if (nearset[n1].find(n4) != 0 && common_cell3(n1, n3, n4) == 0 && common_cell3(n1, n4, n2) == 0)
    return pinchout(t) ? 1 : 0;
  close_taco(t);
  face_data(t.face1);
  face_data(t.face2);
  for (const int n : {n1, n2, n3, n4}) rebuild_vertex(n);
  return 1;
}

// The five 3D reconnection operations. Swap, purge and insert re-mesh a cavity of cells (the
// ring around a leg, the star of a node, the cells around the three legs of a cell's far
// vertex) through a fresh front; the leg split halves every cell around a leg; the recentring
// moves a node to a weighted centre of its neighbours, a boundary node within its edge or
// face. None leaves a cell with a dihedral angle below the smallest of the mesh when the call
// began; each refusal leaves the mesh as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "refine/CoreRefine.h"
#include "refine/ReconnectTags.h"

using namespace reconnect;

namespace {

FILE* log_file() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->log_file : nullptr;
}

// Whether the cells share one material.
bool one_material(const CompMesh& m, const LVector& cells) {
  for (int i = 2; i <= cells.length; ++i)
    if (m.cellmat[cells[i]] != m.cellmat[cells[1]]) return false;
  return true;
}

// Whether the node lies on a face of a cell that has no cell beyond it.
bool on_outer_face(const CompMesh& m, int node) {
  const LVector& cells = m.nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i], k = m.vertex_index(c, node);
    for (int f = 1; f <= 4; ++f)
      if (f != k && m.nabor(c, f) <= 0) return true;
  }
  return false;
}

// The face of cell c opposite its vertex place p, as the cavity boundary sees it.
std::array<int, 3> face_of(const CompMesh& m, int c, int p) {
  int x = 0, y = 0, z = 0;
  m.face_nodes3(x, y, z, c, p);
  return {x, y, z};
}

}  // namespace

int CompMesh::swap_leg(int leg, Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::swap_leg");
  if (!leg_live(leg)) return DEADLEG;
  if (leg == nlegs) return LOOPING;
  int a = 0, b = 0;
  leg_endpoints(a, b, leg);
  const LVector& around = legcells[leg];
  for (int i = 1; i <= around.length; ++i)
    if (!cell_live(around[i])) trapdeadcell("leg", leg, around[i]);
  SplitNestGuard guard(splitnest, leg);
  CellEnvironment& E = guard.record();
  if (CoreRefine::leg_environment(*this, a, b, E) < 1 || E.kcells.find(0)) return NOTINTERIOR;
  LVector old;
  old.copy(E.kcells);
  if (!one_material(*this, old)) return MATERIALBOUNDARY;
  std::vector<std::array<int, 3>> faces;
  for (int i = 1; i <= old.length; ++i)
    for (int n : {a, b}) faces.push_back(face_of(*this, old[i], vertex_index(old[i], n)));
  std::vector<std::array<int, 4>> tets;
  DPoint3 placed;
  if (fill_cavity(old, faces, 0.1, a, b, false, tets, placed) != RECONNECTOK) return BADRECONNECT;
  // The new cells must not be worse shaped than a radius ratio of 10.
  for (const auto& t : tets) {
    TetraMeasure m;
    m.compute(pos[t[0]], pos[t[1]], pos[t[2]], pos[t[3]]);
    if (m.ratio > 10) return BADRECONNECT;
  }
  commit_cavity(old, tets, 0, placed, evaluator);
  return RECONNECTOK;
}

int CompMesh::purge_3dnode(int node, Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::purge_3dnode");
  if (!node_live(node)) return DEADNODE;
  if (node == nnodes) return LOOPING;
  const int kind = nodekind[node];
  if (kind == EntityKind::Joint || kind == EntityKind::Edge) return NOTINTERIOR;
  LVector old;
  old.copy(nodecells[node]);
  for (int i = 1; i <= old.length; ++i)
    if (!cell_live(old[i])) trapdeadcell("node", node, old[i]);
  if (old.length == 0) return NOTINTERIOR;
  if (kind != EntityKind::Interior) {
    // Only a node inside the mesh is purged: one on an outer face would need its face
    // neighbourhood re-triangulated first.
    if (kind != EntityKind::Face || on_outer_face(*this, node)) return NOTINTERIOR;
  }
  if (!one_material(*this, old)) return MATERIALBOUNDARY;
  std::vector<std::array<int, 3>> faces;
  for (int i = 1; i <= old.length; ++i) faces.push_back(face_of(*this, old[i], vertex_index(old[i], node)));
  std::vector<std::array<int, 4>> tets;
  DPoint3 placed;
  if (fill_cavity(old, faces, 0.25, 0, 0, false, tets, placed) != RECONNECTOK) return BADRECONNECT;
  commit_cavity(old, tets, node, placed, evaluator);
  return RECONNECTOK;
}

int CompMesh::insert_3dnode(int cell, Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::insert_3dnode");
  if (!cell_live(cell)) return DEADCELL;
  // The face of the smallest mean leg length; the cavity is the cells around the three legs
  // at the vertex opposite it.
  TetraMeasure t;
  t.compute(pos[nodix(cell, 1)], pos[nodix(cell, 2)], pos[nodix(cell, 3)], pos[nodix(cell, 4)]);
  int face = 1;
  double least = 1e37;
  for (int j = 1; j <= 4; ++j) {
    double mean = 0;
    for (int l : mesh_tables::face_legs[j - 1]) mean += t.edge[l] / 3;
    if (mean < least) least = mean, face = j;
  }
  LVector old;
  const int apex = nodix(cell, face);
  for (int l = 1; l <= 6; ++l) {
    int x = 0, y = 0;
    leg_nodes(x, y, cell, l);
    if (x != apex && y != apex) continue;
    LVector around;
    common_cells(around, x, y);
    for (int i = 1; i <= around.length; ++i) {
      if (!cell_live(around[i])) trapdeadcell("cell", cell, around[i]);
      old.push_unique(around[i]);
    }
  }
  if (!one_material(*this, old)) return MATERIALBOUNDARY;
  std::vector<std::array<int, 3>> faces;
  for (int i = 1; i <= old.length; ++i)
    for (int f = 1; f <= 4; ++f) {
      const int e = nabor(old[i], f);
      if (e > 0 && old.find(e)) continue;
      faces.push_back(face_of(*this, old[i], f));
    }
  std::vector<std::array<int, 4>> tets;
  DPoint3 placed;
  if (fill_cavity(old, faces, 0.1, 0, 0, true, tets, placed) != RECONNECTOK) return BADRECONNECT;
  commit_cavity(old, tets, 0, placed, evaluator);
  return RECONNECTOK;
}

int CompMesh::split_leg(int leg, Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::split_leg");
  if (!leg_live(leg)) return DEADLEG;
  const LVector& around = legcells[leg];
  for (int i = 1; i <= around.length; ++i)
    if (!cell_live(around[i])) trapdeadcell("leg", leg, around[i]);
  int a = 0, b = 0;
  leg_endpoints(a, b, leg);
  // The halves, judged before the split: no dihedral angle below the call's smallest.
  DPoint3 mid = 0.5 * (pos[a] + pos[b]);
  if ((legflags[leg] & LegFlag::WARPED) && leg <= bulge.length) mid = mid + bulge[leg];
  for (int i = 1; i <= around.length; ++i) {
    const int c = around[i];
    for (int end : {a, b}) {
      DPoint3 p[4];
      for (int v = 1; v <= 4; ++v) p[v - 1] = nodix(c, v) == end ? mid : pos[nodix(c, v)];
      if (!(signed_volume(p[0], p[1], p[2], p[3]) > 0) ||
          least_dihedral(p[0], p[1], p[2], p[3]) < reconnect_angle * (1 - 1e-9))
        return BADRECONNECT;
    }
  }
  SplitNestGuard guard(splitnest, leg);
  CellEnvironment& E = guard.record();
  if (CoreRefine::split_leg3(*this, a, b, E) < 1) return BADRECONNECT;
  for (int i = 1; i <= E.kcells.length; ++i)
    if (E.kcells[i] > 0) relink_cell(E.kcells[i], evaluator);
  for (int i = 1; i <= E.lcells.length; ++i)
    if (E.lcells[i] > 0) relink_cell(E.lcells[i], evaluator);
  return RECONNECTOK;
}

int CompMesh::recenter_3dnode(int node, Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::recenter_3dnode");
  if (!node_live(node)) return DEADNODE;
  if (nodecells[node].length <= 2) return NOTINTERIOR;
  for (int i = 1; i <= nodecells[node].length; ++i)
    if (!cell_live(nodecells[node][i])) trapdeadcell("node", node, nodecells[node][i]);
  FILE* log = log_file();
  if (log)
    fprintf(log, "\n DO RECENTER_3DNODE %d of %d cycle %d DB=%d\n", node, nnodes, problem ? problem->cycle : 0,
            static_cast<int>(debug_compmesh));
  const int kind = nodekind[node];
  if (kind == EntityKind::Joint) return NOTINTERIOR;
  const int bound = kind == EntityKind::Edge || kind == EntityKind::Face ? nbdid[node] : 0;
  auto joint_of = [this](int n) -> const Joint* {
    const int j = nbdid[n];
    return domain && domain->joints && j >= 1 && j <= domain->joints->count ? &(*domain->joints)[j] : nullptr;
  };
  auto admissible = [&](int m) {
    const int k = nodekind[m];
    if (kind == EntityKind::Edge) {
      if (k == EntityKind::Edge) return nbdid[m] == bound;
      if (k == EntityKind::Joint) {
        const Joint* j = joint_of(m);
        return j && j->edges.find(bound) > 0;
      }
      return false;
    }
    if (kind == EntityKind::Face) {
      if (k == EntityKind::Face) return nbdid[m] == bound;
      if (k == EntityKind::Edge) {
        const Edge* e = domain && domain->edges && nbdid[m] >= 1 && nbdid[m] <= domain->edges->count
                            ? &(*domain->edges)[nbdid[m]]
                            : nullptr;
        return e && e->has_face(bound) > 0;
      }
      if (k == EntityKind::Joint) {
        const Joint* j = joint_of(m);
        return j && j->has_face(bound) > 0;
      }
      return false;
    }
    return true;
  };
  // A boundary node moves within its border: its neighbours that count are those on the
  // border faces through it (outside the mesh or against another region). A neighbour of the
  // same face joined to the node only through the inside (possible where one face covers
  // several planes) would draw the node off the face.
  LVector on_border;
  if (bound)
    for (int i = 1; i <= nodecells[node].length; ++i) {
      const int c = nodecells[node][i];
      for (int k = 1; k <= 4; ++k) {
        if (nodix(c, k) == node) continue;
        const int n = nabor(c, k);
        if (n != 0 && !(n > 0 && cellreg[n] != cellreg[c])) continue;
        for (int j = 1; j <= 4; ++j)
          if (j != k && nodix(c, j) != node) on_border.push_unique(nodix(c, j));
      }
    }
  LVector cells;
  cells.copy(nodecells[node]);
  double V0 = 0;
  for (int i = 1; i <= cells.length; ++i) V0 += tet_volume(nodix(cells[i], 1), nodix(cells[i], 2), nodix(cells[i], 3), nodix(cells[i], 4));
  V0 /= cells.length;
  LVector near;
  node_nabors(near, node);
  const DPoint3 P0 = pos[node];
  double W = 0;
  DPoint3 S{0, 0, 0};
  for (int i = 1; i <= near.length; ++i) {
    const int m = near[i];
    if (!admissible(m) || (bound && !on_border.find(m))) continue;
    const double s = m <= nodescale.length && nodescale[m] > 0 ? nodescale[m] : default_spacing;
    const double w = DPoint::distance(P0, pos[m]) / s;
    W += w;
    S = S + w * pos[m];
  }
  // Without an admissible neighbour the node stays where it is.
  if (!(W > 0)) return WORSERATIO;
  const DPoint3 target = (1.0 / W) * S;
  auto moved_volume = [&](int c) {
    DPoint3 p[4];
    for (int v = 1; v <= 4; ++v) p[v - 1] = nodix(c, v) == node ? target : pos[nodix(c, v)];
    return signed_volume(p[0], p[1], p[2], p[3]);
  };
  for (int i = 1; i <= cells.length; ++i) {
    const double v = moved_volume(cells[i]);
    if (v < 0.05 * V0) {
      if (log) fprintf(log, "BAD VOLUME %g :: %g\n", v, V0);
      return WORSERATIO;
    }
    DPoint3 p[4];
    for (int k = 1; k <= 4; ++k) p[k - 1] = nodix(cells[i], k) == node ? target : pos[nodix(cells[i], k)];
    if (least_dihedral(p[0], p[1], p[2], p[3]) < reconnect_angle * (1 - 1e-9)) return WORSERATIO;
  }
  if (elements) load_elements(cells, *elements);
  // Each cell refits the node, every face and leg through it and its interior at once.
  LVector masks;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i], p = vertex_index(c, node);
    int mask = mask_interior | vertex_bit(p);
    for (int f = 1; f <= 4; ++f)
      if (f != p) mask |= side_bit(f);
    for (int l = 1; l <= 6; ++l) {
      const int* ends = mesh_tables::leg3[l - 1];
      if (ends[0] == p || ends[1] == p) mask |= leg_bit(l);
    }
    masks.push(mask);
  }
  pos[node] = target;
  if (built && ucoflist.length > 0 && elements) interpolate_split(cells, masks, Alist, *elements, 0);
  for (int i = 1; i <= cells.length; ++i) relink_cell(cells[i], evaluator);
  char text[64];
  snprintf(text, sizeof text, "Exit Recenter_Node %d", node);
  if (ThreadRecord* r = find_thread_record(-1)) {
    if (r->scratch()) snprintf(r->scratch(), sizeof text, "%s", text);
    if (r->log_file) fprintf(r->log_file, "%s\n", text);
  }
  // The driver checks the whole mesh once at the end of its call; checking it after every
  // recentring would make a pass cost the square of the cell count. Here the cells the node
  // moved must stay positive.
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!(signed_volume(pos[nodix(c, 1)], pos[nodix(c, 2)], pos[nodix(c, 3)], pos[nodix(c, 4)]) > 0)) {
      char problem[96];
      snprintf(problem, sizeof problem, "%s: Cell %d Inverted", text, c);
      Exec_Error(problem);
    }
  }
  return RECONNECTOK;
}

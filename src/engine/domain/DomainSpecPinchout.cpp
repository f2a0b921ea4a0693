// Pinch-outs: a layer region whose bottom and top surfaces coincide has no volume. Its top
// sheet mesh is made a node-for-node copy of the bottom's, so that the node transfer into
// the 3D mesh merges the two, and in the 3D domain the two faces become the bottom one.
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/DomainRecords.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/PinchoutPairing.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

namespace {

// A region's sheet mesh nodes and cells: boundary nodes (on its edges or joints), interior
// nodes and cells, each in number order.
struct RegionMesh {
  LVector boundary, interior, cells;
};

RegionMesh region_mesh(const CompMesh& M, const Domain& D, int r, const LVector& edges) {
  RegionMesh out;
  for (int n = 1; n <= M.nnodes; ++n) {
    if (!M.node_live(n)) continue;
    const int kind = M.nodekind[n], id = M.nbdid[n];
    if (kind == EntityKind::Edge && edges.find(id) > 0)
      out.boundary.push(n);
    else if (kind == EntityKind::Joint && id >= 1 && id <= D.joints->count && (*D.joints)[id].regions.find(r) > 0)
      out.boundary.push(n);
    else if (kind == EntityKind::Interior && id == r)
      out.interior.push(n);
  }
  for (int c = 1; c <= M.ncells; ++c)
    if (M.cell_live(c) && M.cellreg[c] == r) out.cells.push(c);
  return out;
}

double distance(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

void redirect(LVector& list, int from, int to) {
  if (list.find(from) == 0 && list.find(-from) == 0) return;
  LVector kept;
  for (int i = 1; i <= list.length; ++i)
    if (list[i] != from && list[i] != -from) kept.push(list[i]);
  list.copy(kept);
  list.push_unique(to);
}

}  // namespace

int DomainSpec::check_pinchouts(int k, Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::check_pinchouts");
  if (k < 1 || k > layerdomains.count) return 0;
  Domain& L = layerdomains[k];
  int pinched = 0;
  for (int N = 1; N <= L.regions->count; ++N) {
    if ((*L.regions)[N].kind != includereg) continue;
    if (sheet_pinchout(k, N, evaluator)) {
      (*L.regions)[N].kind = pinchedreg;
      ++pinched;
    }
  }
  return pinched;
}

int DomainSpec::sheet_pinchout(int k, int N, Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::sheet_pinchout");
  if (k < 1 || k + 1 >= static_cast<int>(sheetmeshes.size()) || !sheetmeshes[static_cast<size_t>(k)] ||
      !sheetmeshes[static_cast<size_t>(k + 1)])
    return 0;
  CompMesh& Mb = *sheetmeshes[static_cast<size_t>(k)];
  CompMesh& Mt = *sheetmeshes[static_cast<size_t>(k + 1)];
  const Domain& Db = sheetdomains[k];
  const Domain& Dt = sheetdomains[k + 1];
  const Region& layer_region = (*layerdomains[k].regions)[N];
  const int rb = match_region(*Db.regions, layer_region);
  const int rt = match_region(*Dt.regions, layer_region);
  if (rb < 1 || rt < 1) return 0;

  // The live edges of the region on each sheet; every top one must lie on one below.
  LVector Eb, Et;
  for (int e = 1; e <= Db.edges->count; ++e) {
    const Edge& E = (*Db.edges)[e];
    if (E.alive() && (E.left_region == rb || E.right_region == rb)) Eb.push(e);
  }
  for (int e = 1; e <= Dt.edges->count; ++e) {
    const Edge& E = (*Dt.edges)[e];
    if (!E.alive() || (E.left_region != rt && E.right_region != rt)) continue;
    if (E.merge == 0) return 0;
    Et.push(e);
  }
  const RegionMesh bottom = region_mesh(Mb, Db, rb, Eb);
  RegionMesh top = region_mesh(Mt, Dt, rt, Et);
  const LVector& Bb = bottom.boundary;
  const LVector& Bt = top.boundary;
  if (Bb.length != Bt.length) return 0;

  // Boundary pairs by position: each bottom node the nearest free top node.
  std::vector<DPoint3> pb, pt;
  std::vector<double> hb, ht;
  for (int l = 1; l <= Bb.length; ++l) pb.push_back(Mb.pos[Bb[l]]), hb.push_back(Mb.nodescale[Bb[l]]);
  for (int l = 1; l <= Bt.length; ++l) pt.push_back(Mt.pos[Bt[l]]), ht.push_back(Mt.nodescale[Bt[l]]);
  const double gridlock = tolerances.gridlock;
  PinchoutPairing pairs = pair_pinchout_nodes(pb, hb, pt, ht, gridlock);
  if (pairs.unpaired > 0) {
    const size_t b = static_cast<size_t>(pairs.first_unpaired);
    size_t nearest = 0;
    for (size_t t = 1; t < pt.size(); ++t)
      if (distance(pb[b], pt[t]) < distance(pb[b], pt[nearest])) nearest = t;
    char text[600];
    snprintf(text, sizeof text, pinchout_mismatch, k, pb[b].x, pb[b].y, pb[b].z, pt[nearest].x, pt[nearest].y,
             pt[nearest].z, k, k + 1);
    if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
      fputs(text, r->log_file);
      fflush(r->log_file);
    }
    // Nobody answers a pause in quiet and batch runs: the top surface is where to look.
    if (!problem || problem->quiet || problem->batch) {
      if (k + 1 <= sheetlocs.length()) Parse_Error(sheetlocs[k + 1], text);
      Parse_Error(text);
    }
    problem->pause_quit(text, 0);
    // Going on: the unpaired bottom nodes take the free top nodes in number order.
    std::vector<bool> taken(pt.size(), false);
    for (int t : pairs.top_of)
      if (t >= 0) taken[static_cast<size_t>(t)] = true;
    size_t next = 0;
    for (int& t : pairs.top_of) {
      if (t >= 0) continue;
      while (taken[next]) ++next;
      taken[next] = true;
      t = static_cast<int>(next);
    }
  }

  // The surfaces must agree over the whole region.
  for (int l = 1; l <= top.interior.length; ++l) {
    const DPoint3& p = Mt.pos[top.interior[l]];
    const double zt = sheet_height(Dt, rt, p.x, p.y, evaluator);
    const double zb = sheet_height(Db, rb, p.x, p.y, evaluator);
    if (std::fabs(zt - zb) > gridlock) return 0;
  }

  // From here on the region is pinched: snap the boundary, then copy the bottom over.
  for (size_t l = 0; l < pairs.top_of.size(); ++l)
    if (pairs.snap[l]) Mt.pos[Bt[pairs.top_of[l] + 1]] = pb[l];
  const LVector& Ib = bottom.interior;
  const LVector& Cb = bottom.cells;
  LVector& It = top.interior;
  LVector& Ct = top.cells;
  bool rebuild = It.length != Ib.length || Ct.length != Cb.length;
  for (int l = It.length + 1; l <= Ib.length; ++l) It.push(Mt.new_node(Mb.pos[Ib[l]], rt));
  for (int l = Ct.length + 1; l <= Cb.length; ++l) Ct.push(Mt.new_cell(rt));
  for (int l = Cb.length + 1; l <= Ct.length; ++l) Mt.cellflags[Ct[l]] &= ~CellFlag::LIVE;
  for (int l = Ib.length + 1; l <= It.length; ++l) Mt.nodeflags[It[l]] &= ~NodeFlag::LIVE;

  auto zeros = [](LVector& v, const char* name, int n) {
    v.name = name;
    v.resize(n, -1);
    for (int i = 1; i <= n; ++i) v[i] = 0;
  };
  zeros(mapnode1, "mapnode1", Mb.nnodes);
  zeros(mapnode2, "mapnode2", Mt.nnodes);
  zeros(mapcell1, "mapcell1", Mb.ncells);
  zeros(mapcell2, "mapcell2", Mt.ncells);
  for (size_t l = 0; l < pairs.top_of.size(); ++l) {
    const int b = Bb[static_cast<int>(l) + 1], t = Bt[pairs.top_of[l] + 1];
    mapnode1[b] = t;
    mapnode2[t] = b;
  }
  for (int l = 1; l <= Ib.length; ++l) {
    mapnode1[Ib[l]] = It[l];
    mapnode2[It[l]] = Ib[l];
    Mt.pos[It[l]] = Mb.pos[Ib[l]];
    Mt.nodescale[It[l]] = Mb.nodescale[Ib[l]];
  }
  for (int l = 1; l <= Cb.length; ++l) {
    mapcell1[Cb[l]] = Ct[l];
    mapcell2[Ct[l]] = Cb[l];
    for (int i = 1; i <= 3; ++i) Mt.nodix(Ct[l], i) = mapnode1[Mb.nodix(Cb[l], i)];
  }

  // The top node-cell lists: a boundary node keeps its live cells outside the region and
  // takes the copies of the bottom node's cells; an interior node has only the copies.
  for (size_t l = 0; l < pairs.top_of.size(); ++l) {
    const int b = Bb[static_cast<int>(l) + 1], t = Bt[pairs.top_of[l] + 1];
    LVector list;
    const LVector& old = Mt.nodecells[t];
    for (int i = 1; i <= old.length; ++i)
      if (Mt.cell_live(old[i]) && mapcell2[old[i]] == 0) list.push(old[i]);
    const LVector& below = Mb.nodecells[b];
    for (int i = 1; i <= below.length; ++i)
      if (below[i] >= 1 && below[i] <= Mb.ncells && mapcell1[below[i]]) list.push_unique(mapcell1[below[i]]);
    Mt.set_nodecells(t, list);
  }
  for (int l = 1; l <= Ib.length; ++l) {
    LVector list;
    const LVector& below = Mb.nodecells[Ib[l]];
    for (int i = 1; i <= below.length; ++i)
      if (below[i] >= 1 && below[i] <= Mb.ncells && mapcell1[below[i]]) list.push_unique(mapcell1[below[i]]);
    Mt.set_nodecells(It[l], list);
  }
  for (int l = 1; l <= Ct.length; ++l)
    for (int i = 1; i <= 3; ++i) Mt.nabor(Ct[l], i) = 0;
  for (int l = 1; l <= Bt.length; ++l) Mt.naborize2(Bt[l]);
  for (int l = 1; l <= It.length; ++l) Mt.naborize2(It[l]);

  // The 3D domain: the old top face merges into the bottom face.
  if (Domain* D3 = d3()) {
    auto& topmap = sheetfacemap[static_cast<size_t>(k + 1)];
    const int fb = sheetfacemap[static_cast<size_t>(k)][static_cast<size_t>(rb)];
    const int ft = topmap[static_cast<size_t>(rt)];
    if (fb > 0 && ft > 0 && fb != ft) {
      topmap[static_cast<size_t>(rt)] = fb;
      // Every brick's reference to the old face (the pinched one's, and the one above's).
      for (int r = 1; r <= D3->regions->count; ++r) {
        LVector& faces = (*D3->regions)[r].faces;
        for (int i = 1; i <= faces.length; ++i)
          if (std::abs(faces[i]) == ft) faces[i] = faces[i] < 0 ? -fb : fb;
      }
      for (int e = 1; e <= D3->edges->count; ++e) redirect((*D3->edges)[e].faces, ft, fb);
      for (int j = 1; j <= D3->joints->count; ++j) redirect((*D3->joints)[j].faces, ft, fb);
      Face& Fb = (*D3->faces)[fb];
      Face& Ft = (*D3->faces)[ft];
      Fb.regions[1] = Ft.regions[1];
      Ft.merge = fb;
      if (problem && problem->formulas) Fb.bcset = problem->formulas->bcs.combine_sets(Fb.bcset, Ft.bcset);
    }
  }

  if (rebuild) {
    Mt.mesh_compress(319, 0);
    Mt.build_enodelist();
  }
  return 1;
}

// The volume mesh of an OBJ import, region by region: each region's front nodes become nodes
// of the job's mesh (a node an earlier region made at the same point is shared), the faces
// two regions share settle their condition, and the region's front grows into tetrahedra.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/NodeMerge.h"
#include "meshgen/OBJVolume.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

DRect3 domain_box(const Domain& D) {
  const Bounds& b = D.tolerances.bounds;
  return DRect3{b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax};
}

void attach(Face& F, int region) {
  if (region >= 1 && F.attach_region(region) == 0) Fatal_Error(ReadOBJ::too_many_regions);
}

// The face of an earlier region's tetrahedron on front cell q of region i, whose nodes in the
// mesh are r[0..2]: the two faces' conditions settle which face the triangle belongs to.
// Sets of both that differ conflict; a face without a set takes the other's face; faces of
// one set both take the other region.
void settle_shared_face(ReadOBJ::SharedFace shared, OBJData& record, FrontMesh& front, int q, int i) {
  CompMesh& M = *record.job->mesh;
  Domain& D = *record.job->domain;
  const int t = shared.cell;
  const int k = shared.face;
  const int h = M.sbdid_tags(t, k);
  const int g = front.facetag[q];
  const int nfaces = D.faces->count;
  const int l = h >= 1 && h <= nfaces ? (*D.faces)[h].bcset : 0;
  const int m = g >= 1 && g <= nfaces ? (*D.faces)[g].bcset : 0;
  const int other = M.cellreg[t];
  if (l > 0 && m > 0 && l != m) Fatal_Error(ReadOBJ::conflicting_bcs);
  if (m == 0 && l > 0) {
    front.facetag[q] = h;
    attach((*D.faces)[h], i);
  } else if (l == 0 && m > 0) {
    M.sbdid_tags(t, k) = static_cast<uint16_t>(g);
    attach((*D.faces)[g], other);
  } else if (l == m) {
    if (h >= 1 && h <= nfaces) attach((*D.faces)[h], i);
    if (g >= 1 && g <= nfaces) attach((*D.faces)[g], other);
  }
}

}  // namespace

ReadOBJ::SharedFace ReadOBJ::earlier_face(const CompMesh& M, int r1, int r2, int r3) {
  SharedFace found;
  found.cell = M.common_cell3(r1, r2, r3);
  if (found.cell < 1) return found;
  for (int k = 1; k <= 4; ++k) {
    int a, b, c;
    M.face_nodes3(a, b, c, found.cell, k);
    const bool same = (a == r1 || a == r2 || a == r3) && (b == r1 || b == r2 || b == r3) && (c == r1 || c == r2 || c == r3);
    if (same) found.face = k;
  }
  if (found.face == 0) found.cell = 0;
  return found;
}

void ReadOBJ::build_compmeshes(OBJData& record) {
  TRACE_ROUTINE("ReadOBJ::build_compmeshes");
  CompMesh& M = *record.job->mesh;
  const int n = std::max(record.nregions, 1);
  M.borders.Resize(record.nregions, n);
  M.boxgrids.resize(record.nregions, n);
  record.nodefacesets.Resize(0, 16);
  NodeMerge merge(domain_box(*record.job->domain), same_point_distance(record));
  for (int i = 1; i <= record.nregions; ++i) build_compmesh(record, i, merge);
}

void ReadOBJ::build_compmesh(OBJData& record, int i, NodeMerge& merge) {
  TRACE_ROUTINE("ReadOBJ::build_compmesh");
  PDEData& p = *record.job;
  CompMesh& M = *p.mesh;
  NodeFront3d& mesher = *record.fronts[static_cast<size_t>(i) - 1];
  FrontMesh& F = *mesher.front;
  const auto& faces = record.nodefaces[static_cast<size_t>(i) - 1];
  M.borders[i].resize(0, 16);  // the growth lists the region's border from bordernodes
  std::vector<int32_t> shared(static_cast<size_t>(F.nnodes) + 1, 0);
  F.parent.resize(F.nnodes, std::max(F.nnodes, F.nodelimit));
  // Room for every front node becoming a new mesh node, made once.
  const int most = M.nnodes + F.nnodes;
  if (record.nodefacesets.length < most) record.nodefacesets.Resize(most, most);
  if (mesher.bordernodes.length < most) mesher.bordernodes.resize(most, most);

  for (int j = 1; j <= F.nnodes; ++j) {
    const DPoint3 at = F.pos[j];
    int q = merge.find(at, M.pos);
    if (q > 0) {
      shared[static_cast<size_t>(j)] = q;
    } else {
      q = M.new_node(at, 0);
      merge.add(q, at);
    }
    F.parent[j] = q;
    const std::vector<int32_t> none;
    const auto& list = j < static_cast<int>(faces.size()) ? faces[static_cast<size_t>(j)] : none;
    if (M.nodescale.length < M.nnodes) M.nodescale.resize(M.nnodes, std::max(M.nodelimit, M.nnodes));
    M.nodekind[q] = static_cast<uint8_t>(EntityKind::Face);
    if (!list.empty()) M.nbdid[q] = list.back();
    M.nodescale[q] = j <= F.nodescale.length ? F.nodescale[j] : mesher.default_spacing;
    for (const int32_t g : list) record.nodefacesets[q].push_unique(g);
    mesher.bordernodes.set(q);
  }
  if (F.nvert != 3) Fatal_Error(bad_node_count);

  if (i > 1) {
    for (int q = 1; q <= F.ncells; ++q) {
      if (!F.cell_live(q)) continue;
      const int r1 = shared[static_cast<size_t>(F.nodix(q, 1))], r2 = shared[static_cast<size_t>(F.nodix(q, 2))],
                r3 = shared[static_cast<size_t>(F.nodix(q, 3))];
      if (r1 == 0 || r2 == 0 || r3 == 0) continue;
      const SharedFace found = earlier_face(M, r1, r2, r3);
      if (found.cell == 0) {
        // Three shared nodes without an earlier tetrahedron between them: the earlier
        // region did not close over this triangle.
        int r = 0;
        for (const int n : {r1, r2, r3})
          if (r == 0 && M.nodecells[n].length > 0) r = M.cellreg[M.nodecells[n][1]];
        if (r < 1 || r >= i) r = i - 1;
        char text[400];
        snprintf(text, sizeof text, no_earlier_cell, r, r >= 1 ? record.objects[r].c_str() : "");
        Fatal_Error(text);
      }
      settle_shared_face(found, record, F, q, i);
    }
  }

  char title[200];
  snprintf(title, sizeof title, "OBJ");
  if (!mesher.growfront3(title, i, 0)) {
    if (mesher.nactive > 0) {
      snprintf(title, sizeof title, "Mesh Construction Has Failed\nin Region %d \"%s\"!", i, record.objects[i].c_str());
      Parse_Error(title);
    }
    return;
  }
  M.resolve_nabors3(i);
  if (p.run_mode) {
    snprintf(title, sizeof title, "Final Mesh Object %d : \"%s\"", i, record.objects[i].c_str());
    p.pause_quit(title, 1);
  }
  p.tick();
}

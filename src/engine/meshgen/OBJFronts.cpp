// The fronts of an OBJ import: one 3D front mesher per region, whose front is the region's
// part of the surface with its cells facing into the region and its nodes spaced by the
// lengths of their links.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/NodeMerge.h"
#include "meshgen/OBJVolume.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// Handed to record.fronts with each new front as its deleter, so dropping an entry, as the clear
// in init_nodefronts does, also frees its mesher.
void delete_front(NodeFront3d* front) { delete front; }

// Lower corner first, then upper. The bounds come from the vertices that build_regions gathers, so
// that must have run before.
DRect3 domain_box(const Domain& D) {
  const Bounds& b = D.tolerances.bounds;
  return DRect3{b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax};
}

}  // namespace

void ReadOBJ::init_nodefronts(OBJData& record) {
  TRACE_ROUTINE("ReadOBJ::init_nodefronts");
  PDEData& p = *record.job;
  Domain& D = *p.domain;
  record.nregions = D.regions ? D.regions->count : 0;
  record.fronts.clear();
  // Both lists are indexed by region - 1, as regions count from 1.
  record.nodefaces.assign(static_cast<size_t>(record.nregions), {});
  for (int i = 1; i <= record.nregions; ++i)
    record.fronts.emplace_back(new NodeFront3d(p, p.mesh, &D, 1e36, 4.0), &delete_front);
}

void ReadOBJ::build_frontmeshes(OBJData& record) {
  TRACE_ROUTINE("ReadOBJ::build_frontmeshes");
  for (int i = 1; i <= record.nregions; ++i) build_frontmesh(record, i);
}

void ReadOBJ::build_frontmesh(OBJData& record, int region) {
  TRACE_ROUTINE("ReadOBJ::build_frontmesh");
  PDEData& p = *record.job;
  Domain& D = *p.domain;
  NodeFront3d& mesher = *record.fronts[static_cast<size_t>(region) - 1];
  mesher.region = region;
  FrontMesh& F = *mesher.front;
  std::vector<std::vector<int32_t>>& faces = record.nodefaces[static_cast<size_t>(region) - 1];
  // Nodes count from 1, so entry 0 stays empty.
  faces.assign(1, {});
  // Corners closer than the same-point distance become one node. The merge is local to this call,
  // so two regions never share a node even where their surfaces coincide.
  NodeMerge merge(domain_box(D), same_point_distance(record));
  const BString& name = record.objects[region];
  for (int k = 1; k <= record.facelists.length; ++k) {
    if (record.faceobject[k].compare(name) != 0) continue;
    const int g = record.groups.find(record.facegroup[k]);
    if (g > 0 && (*D.faces)[g].attach_region(region) == 0) Fatal_Error(too_many_regions);
    const LPoint3Vector& list = record.facelists[k];
    for (int t = 1; t <= list.length; ++t) {
      int corner[3];
      // Swapping the last two corners reverses the winding: a triangle 1, 2, 3 is entered as 1, 3,
      // 2.
      const int32_t v[3] = {list[t].x, list[t].z, list[t].y};  // the front faces into the region
      for (int s = 0; s < 3; ++s) {
        const DPoint3& q = record.vertices[v[s]];
        int n = merge.find(q, F.pos);
        if (n == 0) {
          n = F.new_node(q, g);
          // The per-node arrays are resized before nodekind is written for the new node.
          F.node_resize();
          F.nodekind[n] = EntityKind::Face;
          merge.add(n, q);
        }
        // A vertex used by several regions ends with its node number in the last of them built.
        record.vertexnode[v[s]] = n;
        if (static_cast<int>(faces.size()) <= n) faces.resize(static_cast<size_t>(n) + 1);
        auto& list_n = faces[static_cast<size_t>(n)];
        // Each group is listed once per node: a node between groups 2 and 5 holds both numbers,
        // however many triangles meet there.
        if (g > 0 && std::find(list_n.begin(), list_n.end(), g) == list_n.end()) list_n.push_back(g);
        corner[s] = n;
      }
      const int cell = F.new_frontcell();
      F.cellreg[cell] = g;
      F.cell_resize();
      F.facetag[cell] = g;
      F.set_nodix3(cell, corner[0], corner[1], corner[2]);
      for (const int n : corner) F.new_nodecell(n, cell);
    }
  }
  // resolve_normals walks from neighbour to neighbour, so the cells must all exist and be linked
  // first.
  F.resolve_nabors2();
  resolve_normals(mesher);
  set_initial_scales(mesher);
}

// A node's spacing is the root mean square of its link lengths: links of 3 and 4 give sqrt((9 +
// 16) / 2), about 3.54. A node without links gets 0, and the largest spacing becomes the default.
void ReadOBJ::set_initial_scales(NodeFront3d& mesher) {
  TRACE_ROUTINE("ReadOBJ::set_initial_scales");
  FrontMesh& F = *mesher.front;
  mesher.default_spacing = 0;
  if (F.nodescale.length < F.nnodes) F.nodescale.resize(F.nnodes, std::max(F.nodelimit, F.nnodes));
  LVector links;
  for (int n = 1; n <= F.nnodes; ++n) {
    F.node_nabors(links, n);
    double sum = 0;
    for (int i = 1; i <= links.length; ++i) {
      const double d = DPoint::distance(F.pos[n], F.pos[links[i]]);
      sum += d * d;
    }
    const double s = links.length > 0 ? std::sqrt(sum / links.length) : 0;
    F.nodescale[n] = s;
    mesher.default_spacing = std::max(mesher.default_spacing, s);
  }
}

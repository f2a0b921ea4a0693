// The edges of an OBJ domain: where two or more of its faces meet, the mesh nodes they share
// become nodes of one domain edge per set of faces.
#include <algorithm>
#include <cstdlib>

#include "base/BString.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/OBJVolume.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace {

// The first edge whose face list holds exactly the faces of list (in any order), else 0.
int edge_of_faces(const EdgeList& edges, const LVector& list) {
  for (int e = 1; e <= edges.count; ++e) {
    const Edge& E = edges[e];
    if (E.faces.length != list.length) continue;
    bool all = true;
    for (int i = 1; i <= list.length && all; ++i) all = E.faces.find(list[i]) > 0;
    if (all) return e;
  }
  return 0;
}

}  // namespace

void ReadOBJ::build_edges(OBJData& record) {
  PDEData& p = *record.job;
  CompMesh& M = *p.mesh;
  Domain& D = *p.domain;
  if (!D.edges || !D.faces) return;
  BCTable* table = p.parser_data ? &p.parser_data->bc_table() : nullptr;
  for (int n = 1; n <= M.nnodes && n <= record.nodefacesets.length; ++n) {
    const LVector& list = record.nodefacesets[n];
    if (list.length < 2 || !M.node_live(n)) continue;
    int e = edge_of_faces(*D.edges, list);
    if (e == 0) {
      e = D.edges->new_edge(0, 0, BString(""));
      Edge& E = (*D.edges)[e];
      for (int i = 1; i <= list.length; ++i) {
        E.faces.push(list[i]);
        const Face& F = (*D.faces)[list[i]];
        for (const int r : F.regions)
          if (r != 0) E.regions.push_unique(r);
        // The edge holds the conditions of all its faces (a value beats a natural one).
        if (table) E.bcset = table->combine_sets(E.bcset, F.bcset);
      }
    }
    M.nodekind[n] = static_cast<uint8_t>(EntityKind::Edge);
    M.nbdid[n] = e;
  }
}

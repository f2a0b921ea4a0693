// The pairs of edges that two neighbouring sheet meshes share: an edge of each sheet domain
// mapped to the same 3D edge, with the node lists the two meshes gridded on it.
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "mesh/CompMesh.h"

bool DomainSpec::for_shared_sheet_edges(int s, const SharedEdgeVisit& visit) {
  if (s < 1 || s + 1 >= static_cast<int>(sheetmeshes.size())) return false;
  CompMesh* lower = sheetmeshes[static_cast<size_t>(s)];
  CompMesh* upper = sheetmeshes[static_cast<size_t>(s + 1)];
  if (!lower || !upper) return false;
  const Domain& A = sheetdomains[s];
  const Domain& B = sheetdomains[s + 1];
  const auto& mapA = sheetedgemap[static_cast<size_t>(s)];
  const auto& mapB = sheetedgemap[static_cast<size_t>(s + 1)];
  for (int i = 1; i <= A.edges->count; ++i) {
    if (!(*A.edges)[i].alive() || i >= static_cast<int>(mapA.size()) || i > lower->enodelist.length) continue;
    const int e3 = mapA[static_cast<size_t>(i)];
    if (e3 == 0) continue;
    for (int j = 1; j <= B.edges->count; ++j) {
      if (!(*B.edges)[j].alive() || j >= static_cast<int>(mapB.size()) || j > upper->enodelist.length) continue;
      if (mapB[static_cast<size_t>(j)] != e3) continue;
      LVector& Ls = lower->enodelist[i];
      LVector& Lu = upper->enodelist[j];
      if (Ls.length == 0 || Lu.length == 0) continue;
      visit(*lower, i, Ls, *upper, j, Lu);
    }
  }
  return true;
}

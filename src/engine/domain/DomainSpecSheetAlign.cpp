// Making the gridded edges of two neighbouring sheet meshes agree: an edge that lies on both
// surfaces (one 3D edge) must carry the same nodes in both, so that their nodes become the
// same 3D nodes. The shorter node list is lengthened with copies of the longer one's nodes;
// equally long lists copy their inner positions in the direction of the sweep.
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"

namespace {

// Lengthens list `to` of mesh T (edge `bdid` there) to the length of list `from` of mesh F:
// its inner nodes take the positions and spacings of `from`'s, new edge nodes are made for
// the rest, and its end joint node stays last.
void lengthen(CompMesh& T, LVector& to, int bdid, const CompMesh& F, const LVector& from) {
  const int n = to.length, m = from.length;
  for (int k = 2; k <= n - 1; ++k) {
    T.pos[to[k]] = F.pos[from[k]];
    T.nodescale[to[k]] = F.nodescale[from[k]];
  }
  const int last = to[n];
  to.length = n - 1;
  for (int k = n; k <= m - 1; ++k) {
    const int p = T.new_node(F.pos[from[k]], bdid);
    T.nodekind[p] = static_cast<uint8_t>(EntityKind::Edge);
    T.nodescale[p] = F.nodescale[from[k]];
    to.push(p);
  }
  to.push(last);
}

void copy_inner(CompMesh& T, const LVector& to, const CompMesh& F, const LVector& from) {
  for (int k = 2; k <= to.length - 1; ++k) {
    T.pos[to[k]] = F.pos[from[k]];
    T.nodescale[to[k]] = F.nodescale[from[k]];
  }
}

}  // namespace

void DomainSpec::align_edges(int s, bool upward) {
  TRACE_ROUTINE("DomainSpec::align_edges");
  if (s < 1 || s + 1 >= static_cast<int>(sheetmeshes.size())) return;
  CompMesh* lower = sheetmeshes[static_cast<size_t>(s)];
  CompMesh* upper = sheetmeshes[static_cast<size_t>(s + 1)];
  if (!lower || !upper) return;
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
      const int m = Ls.length, n = Lu.length;
      if (m == 0 || n == 0) continue;
      if (n < m)
        lengthen(*upper, Lu, j, *lower, Ls);
      else if (m < n)
        lengthen(*lower, Ls, i, *upper, Lu);
      else if (upward)
        copy_inner(*upper, Lu, *lower, Ls);
      else
        copy_inner(*lower, Ls, *upper, Lu);
    }
  }
  if (problem) problem->tick();
}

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
  auto align = [&](CompMesh& lower, int i, LVector& Ls, CompMesh& upper, int j, LVector& Lu) {
    const int m = Ls.length, n = Lu.length;
    if (n < m)
      lengthen(upper, Lu, j, lower, Ls);
    else if (m < n)
      lengthen(lower, Ls, i, upper, Lu);
    else if (upward)
      copy_inner(upper, Lu, lower, Ls);
    else
      copy_inner(lower, Ls, upper, Lu);
  };
  if (for_shared_sheet_edges(s, align) && problem) problem->tick();
}

// Making the edges that two neighbouring sheet meshes share agree after the sheets were
// refined separately: walking along each pair of coincident node lists, the mesh whose next
// segment is the longer is split there until the next nodes of both lists meet (within 0.01
// of the segment), a new node close to its partner being moved onto it.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {

double dist3(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Splits the cell of M holding the segment list[k-1]-list[k]; whether the list grew there
// (a split of another side of the cell leaves the segment as it was).
bool split_segment(CompMesh& M, const LVector& list, int k) {
  const int a = list[k - 1], b = list[k];
  const int cell = M.common_cell(a, b);
  if (cell == 0) return false;
  CoreRefine::split_cell(M, cell);
  return list[k - 1] == a && list[k] != b;
}

}  // namespace

bool DomainSpec::align_edge_pair(CompMesh& lower, LVector& Ls, CompMesh& upper, LVector& Lu) {
  // Each split at least halves a segment of one list, so a pair that agrees at all does so
  // within a few splits per node; the bound stops lists that can never meet.
  const int limit = 8 * (Ls.length + Lu.length) + 32;
  int splits = 0;
  for (int k = 2;;) {
    if (k > Ls.length || k > Lu.length) return false;
    // Copies: a split may move the position arrays.
    const DPoint3 b0 = lower.pos[Ls[k - 1]], b1 = lower.pos[Ls[k]];
    const DPoint3 u0 = upper.pos[Lu[k - 1]], u1 = upper.pos[Lu[k]];
    const double c = dist3(b1, u1), lb = dist3(b1, b0), lu = dist3(u1, u0);
    const double D = std::max(lb, lu);
    if (c < 0.01 * D) {
      if (k >= Ls.length) return k == Lu.length;
      ++k;
      continue;
    }
    if (++splits > limit) return false;
    if (lu < 0.99 * lb) {
      if (split_segment(lower, Ls, k) && dist3(lower.pos[Ls[k]], u1) < 0.1 * D) lower.pos[Ls[k]] = u1;
    } else {
      if (split_segment(upper, Lu, k) && dist3(upper.pos[Lu[k]], b1) < 0.1 * D) upper.pos[Lu[k]] = b1;
    }
  }
}

void DomainSpec::align_edges(int s) {
  TRACE_ROUTINE("DomainSpec::align_edges");
  auto align = [&](CompMesh& lower, int, LVector& Ls, CompMesh& upper, int j, LVector& Lu) {
    if (!align_edge_pair(lower, Ls, upper, Lu)) cant_align_edge((*sheetdomains[s + 1].edges)[j], s);
  };
  if (for_shared_sheet_edges(s, align) && problem) problem->tick();
}

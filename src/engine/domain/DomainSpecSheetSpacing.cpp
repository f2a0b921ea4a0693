// The spacing steps of the sheet meshes of a layered domain: which regions of a surface are
// meshed at all (those bordering a live brick) with the spacing controls that reach them,
// and the exchange of edge spacings between neighbouring surfaces, so that the meshes of two
// surfaces close together grade into each other.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "problem/PDEData.h"

namespace {

// Entry i of a table row, 0 where the row is shorter.
template <class Row>
int entry(const Row& row, int i) {
  return i >= 0 && i < static_cast<int>(row.size()) ? static_cast<int>(row[static_cast<size_t>(i)]) : 0;
}

// The controls of list row [k][b] added to v (0 and repeats skipped).
void add_controls(NVector& v, const DomainSpec::Lists<int32_t>& lists, int k, int b) {
  if (k < 0 || k >= static_cast<int>(lists.size())) return;
  const auto& row = lists[static_cast<size_t>(k)];
  if (b < 0 || b >= static_cast<int>(row.size())) return;
  for (const int32_t c : row[static_cast<size_t>(b)]) v.push_unique_nonzero(c);
}

double distance3(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

bool include_region(const Domain& D3, int r) {
  return r > 0 && r <= D3.regions->count && (*D3.regions)[r].kind == includereg;
}

}  // namespace

// Returns the number of regions with a live brick on at least one side. Regions without one become
// voidreg, and if none counts, the edges are skipped and gain no controls.
int DomainSpec::surface_density(int s) {
  TRACE_ROUTINE("DomainSpec::surface_density");
  Domain& Q = sheetdomains[s];
  Q.tolerances = tolerances;
  const Domain* D3 = d3();
  const auto& fmap = sheetfacemap[static_cast<size_t>(s)];
  int counted = 0;
  for (int i = 1; i <= Q.regions->count; ++i) {
    Region& region = (*Q.regions)[i];
    // Pushed before the face is looked up, so regions that turn void below carry the general
    // spacing as well.
    if (meshspacing > 0) region.spaces.push_unique_nonzero(meshspacing);
    const int f = entry(fmap, i);
    if (f <= 0 || !D3 || f > D3->faces->count) {
      region.kind = voidreg;
      continue;
    }
    const Face& face = (*D3->faces)[f];
    region.spaces.push_unique_nonzero(face.fspaces);
    const int lo = face.regions[0], hi = face.regions[1];
    // A face between two live bricks takes the controls of both but is counted once; with one live
    // brick it takes that side's only.
    if (include_region(*D3, lo)) {
      region.spaces.push_unique_nonzero((*D3->regions)[lo].spaces);
      if (include_region(*D3, hi)) region.spaces.push_unique_nonzero((*D3->regions)[hi].spaces);
      ++counted;
    } else if (include_region(*D3, hi)) {
      region.spaces.push_unique_nonzero((*D3->regions)[hi].spaces);
      ++counted;
    } else {
      region.kind = voidreg;
    }
  }
  // This return also guards the uses of D3 below: without a 3D domain every region went void, so
  // counted is 0.
  if (counted == 0) return 0;
  const int S = sheetdomains.count;
  const auto& emap = sheetedgemap[static_cast<size_t>(s)];
  for (int j = 1; j <= Q.edges->count; ++j) {
    Edge& E = (*Q.edges)[j];
    for (int l = 1; l <= E.base.length; ++l) {
      const int b = E.base[l];
      // Layer s lies above surface s and layer s - 1 below it, so the top surface has no layer
      // above and the first has none below.
      add_controls(E.spaces, sheetedgespaces, s, b);
      if (s < S) add_controls(E.spaces, layeredgespaces, s, b);
      if (s > 1) add_controls(E.spaces, layeredgespaces, s - 1, b);
    }
    const int e3 = entry(emap, j);
    if (e3 > 0 && e3 <= D3->edges->count) (*D3->edges)[e3].spaces.push_unique_nonzero(E.spaces);
  }
  return counted;
}

void DomainSpec::infer_edge_scale(Edge& a, Edge& b, double g) {
  const bool same_base = a.base.length > 0 && b.base.length > 0 && a.base[1] == b.base[1];
  const int n = std::min(a.feature_S.length, a.feature_points.length);
  const int m = std::min(b.feature_S.length, b.feature_points.length);
  for (int i = 1; i <= n; ++i) {
    const DPoint3& P = a.feature_points[i];
    double v = a.feature_S[i];
    for (int j = 1; j <= m; ++j) v = std::min(v, g * distance3(P, b.feature_points[j]) + b.feature_S[j]);
    if (same_base && m > 0) {
      DPoint3 Q{};
      const double d = b.nearest_feature(P, Q);
      v = std::min(v, g * distance3(P, Q) + d);
    }
    a.feature_S[i] = v;
  }
}

// Surface s + 1 must exist. Each pair is treated in both directions, the second call reading the
// spacings the first has just lowered.
void DomainSpec::mix_edge_scale(int s) {
  TRACE_ROUTINE("DomainSpec::mix_edge_scale");
  const double g = problem ? problem->GROW2D : 0.25;
  Domain& A = sheetdomains[s];
  Domain& B = sheetdomains[s + 1];
  for (int i = 1; i <= A.edges->count; ++i) {
    Edge& e = (*A.edges)[i];
    if (!e.alive()) continue;
    for (int j = 1; j <= B.edges->count; ++j) {
      Edge& f = (*B.edges)[j];
      if (f.alive()) {
        infer_edge_scale(e, f, g);
        infer_edge_scale(f, e, g);
      }
      // For an edge that surface_domain matched, unified is the number of its partner on the
      // surface below. With g = 0 distance no longer counts, so the smallest feature spacing of
      // one edge caps every feature of the other.
      if (f.unified == i) {
        infer_edge_scale(e, f, 0);
        infer_edge_scale(f, e, 0);
      }
    }
  }
  if (problem) problem->tick();
}

// Spacing induction of a front: no node's spacing may exceed another's plus the growth rate
// times their distance. Sweeping over every pair of nodes until nothing changes settles at
// s_i = min over j of (s_j + grow |P_i - P_j|) with the spacings as they were (the triangle
// inequality makes a chain of nodes never better than the direct pair), so each node takes
// that minimum once: nodes are binned, and a node's search grows ring by ring of bins until
// no further bin can lower its spacing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/TraceGuard.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/OBJVolume.h"

namespace {

constexpr int max_bins = 64;  // per axis

struct Bins {
  int n[3] = {1, 1, 1};
  double lo[3] = {0, 0, 0};
  double h = 1;
  std::vector<std::vector<int32_t>> lists;

  int index(double x, int a) const { return std::clamp(static_cast<int>((x - lo[a]) / h), 0, n[a] - 1); }
  std::vector<int32_t>& at(int i, int j, int k) { return lists[static_cast<size_t>(i + n[0] * (j + n[1] * k))]; }
};

}  // namespace

bool ReadOBJ::induce_scales(NodeFront3d& mesher, double grow) {
  TRACE_ROUTINE("ReadOBJ::induce_scales");
  FrontMesh& F = *mesher.front;
  const int count = std::min(F.nnodes, F.nodescale.length);
  if (count < 2) return false;
  std::vector<double> s0(static_cast<size_t>(count) + 1);
  double smin = 1e300, lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int i = 1; i <= count; ++i) {
    s0[static_cast<size_t>(i)] = F.nodescale[i];
    smin = std::min(smin, F.nodescale[i]);
    const double c[3] = {F.pos[i].x, F.pos[i].y, F.pos[i].z};
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
  }
  bool changed = false;
  if (!(grow > 0)) {
    // Without growth every spacing falls to the smallest one.
    for (int i = 1; i <= count; ++i)
      if (F.nodescale[i] > smin) F.nodescale[i] = smin, changed = true;
    return changed;
  }

  Bins bins;
  const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-300});
  bins.h = std::max(extent / max_bins, extent / std::cbrt(static_cast<double>(count)));
  for (int a = 0; a < 3; ++a) {
    bins.lo[a] = lo[a];
    bins.n[a] = std::clamp(static_cast<int>((hi[a] - lo[a]) / bins.h) + 1, 1, max_bins);
  }
  bins.lists.resize(static_cast<size_t>(bins.n[0]) * bins.n[1] * bins.n[2]);
  for (int i = 1; i <= count; ++i)
    bins.at(bins.index(F.pos[i].x, 0), bins.index(F.pos[i].y, 1), bins.index(F.pos[i].z, 2)).push_back(i);
  const int widest = std::max({bins.n[0], bins.n[1], bins.n[2]});

  for (int i = 1; i <= count; ++i) {
    const DPoint3& p = F.pos[i];
    const int c[3] = {bins.index(p.x, 0), bins.index(p.y, 1), bins.index(p.z, 2)};
    double best = s0[static_cast<size_t>(i)];
    for (int r = 0; r < widest; ++r) {
      // Every point of a bin r rings away lies at least (r - 1) bins away.
      if (r >= 1 && smin + grow * (r - 1) * bins.h >= best) break;
      for (int a = std::max(c[0] - r, 0); a <= std::min(c[0] + r, bins.n[0] - 1); ++a)
        for (int b = std::max(c[1] - r, 0); b <= std::min(c[1] + r, bins.n[1] - 1); ++b)
          for (int k = std::max(c[2] - r, 0); k <= std::min(c[2] + r, bins.n[2] - 1); ++k) {
            if (std::max({std::abs(a - c[0]), std::abs(b - c[1]), std::abs(k - c[2])}) != r) continue;
            for (const int32_t j : bins.at(a, b, k)) {
              const double s = s0[static_cast<size_t>(j)] + grow * DPoint::distance(p, F.pos[j]);
              best = std::min(best, s);
            }
          }
    }
    if (best < F.nodescale[i]) {
      F.nodescale[i] = best;
      changed = true;
    }
  }
  return changed;
}

// Orientation of an OBJ region's front: a surface written inside out (its triangles wound
// clockwise seen from outside) is turned so that every front cell faces into the region.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/OBJVolume.h"
#include "problem/FrontEnd.h"

namespace {

// Cells tried per part: the vote of a few rays settles a part even when one ray grazes an
// edge of the front and miscounts.
constexpr int rays_per_part = 15;

// Whether the ray from p along d (beyond a tiny start) crosses triangle (a, b, c).
bool ray_crosses(const DPoint3& p, const DPoint3& d, const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  const DPoint3 e1 = b - a, e2 = c - a;
  const DPoint3 h = DPoint::cross(d, e2);
  const double det = DPoint::dot(e1, h);
  if (std::fabs(det) < 1e-300) return false;
  const double inv = 1.0 / det;
  const DPoint3 s = p - a;
  const double u = DPoint::dot(s, h) * inv;
  if (u < 0 || u > 1) return false;
  const DPoint3 q = DPoint::cross(s, e1);
  const double v = DPoint::dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  return DPoint::dot(e2, q) * inv > 1e-9;
}

// Whether the ray from cell c's centroid along its normal leaves the region: it then crosses
// the front an even number of times.
bool faces_out(const FrontMesh& F, int c) {
  const DPoint3 &a = F.pos[F.nodix(c, 1)], &b = F.pos[F.nodix(c, 2)], &e = F.pos[F.nodix(c, 3)];
  const DPoint3 centre = (a + b + e) / 3.0;
  const DPoint3 normal = DPoint::cross(b - a, e - b);
  int hits = 0;
  for (int k = 1; k <= F.ncells; ++k) {
    if (k == c || !F.cell_live(k)) continue;
    if (ray_crosses(centre, normal, F.pos[F.nodix(k, 1)], F.pos[F.nodix(k, 2)], F.pos[F.nodix(k, 3)])) ++hits;
  }
  return hits % 2 == 0;
}

}  // namespace

int ReadOBJ::resolve_normals(NodeFront3d& mesher) {
  FrontMesh& F = *mesher.front;
  std::vector<int32_t> part(static_cast<size_t>(F.ncells) + 1, 0);
  int parts = 0, turned = 0;
  for (int start = 1; start <= F.ncells; ++start) {
    if (!F.cell_live(start) || part[static_cast<size_t>(start)] != 0) continue;
    // The cells reachable from start across sides.
    ++parts;
    std::vector<int32_t> cells{start};
    part[static_cast<size_t>(start)] = parts;
    for (size_t i = 0; i < cells.size(); ++i)
      for (int k = 1; k <= 3; ++k) {
        const int n = F.nabor(cells[i], k);
        if (n < 1 || part[static_cast<size_t>(n)] != 0) continue;
        part[static_cast<size_t>(n)] = parts;
        cells.push_back(n);
      }
    const int tries = std::min<int>(rays_per_part, static_cast<int>(cells.size()));
    int outward = 0;
    for (int t = 0; t < tries; ++t)
      if (faces_out(F, cells[static_cast<size_t>(t) * cells.size() / static_cast<size_t>(tries)])) ++outward;
    if (2 * outward <= tries) continue;
    for (const int32_t c : cells) F.set_nodix3(c, F.nodix(c, 3), F.nodix(c, 2), F.nodix(c, 1));
    ++turned;
    if (ThreadRecord* record = find_thread_record(-1); record && record->log_file)
      fprintf(record->log_file, "OBJ region %d: %d triangles faced out of the region and were turned\n",
              mesher.region, static_cast<int>(cells.size()));
  }
  if (turned > 0) F.resolve_nabors2();
  for (int c = 1; c <= F.ncells; ++c)
    for (int k = 1; c <= F.ncells && F.cell_live(c) && k <= 3; ++k)
      if (F.nabor(c, k) == 0) Exec_Error(normals_failed);
  return turned;
}

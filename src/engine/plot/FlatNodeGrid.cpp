// Node merging through a hashed grid of buckets no smaller than the tolerance: a point looks
// only at the buckets its tolerance box reaches, at most two per axis.
#include "plot/FlatNodeGrid.h"

#include <algorithm>
#include <cmath>

#include "mesh/CoreMesh.h"

FlatNodeGrid::FlatNodeGrid(double tolerance, double size)
    : tol(tolerance), inverse(1.0 / std::max(size, tolerance)), next(1, 0), points(1) {}

FlatNodeGrid::Key FlatNodeGrid::key_of(const DPoint3& p) const {
  return Key{static_cast<int64_t>(std::floor(p.x * inverse)), static_cast<int64_t>(std::floor(p.y * inverse)),
             static_cast<int64_t>(std::floor(p.z * inverse))};
}

void FlatNodeGrid::add(int node, const DPoint3& p) {
  if (static_cast<int>(next.size()) <= node) {
    next.resize(node + 1, 0);
    points.resize(node + 1);
  }
  points[node] = p;
  int& head = heads[key_of(p)];
  next[node] = head;
  head = node;
}

int FlatNodeGrid::make_node(CoreMesh& mesh, const DPoint3& p) {
  // Only the buckets the box of half-width tol around p reaches: one, unless p lies within
  // tol of a bucket border.
  const Key lo = key_of(DPoint3{p.x - tol, p.y - tol, p.z - tol});
  const Key hi = key_of(DPoint3{p.x + tol, p.y + tol, p.z + tol});
  int best = 0;
  for (int64_t i = lo.i; i <= hi.i; ++i)
    for (int64_t j = lo.j; j <= hi.j; ++j)
      for (int64_t k = lo.k; k <= hi.k; ++k) {
        auto it = heads.find(Key{i, j, k});
        if (it == heads.end()) continue;
        for (int n = it->second; n > 0; n = next[n]) {
          if (best > 0 && n > best) continue;
          const DPoint3& q = points[n];
          if (std::fabs(q.x - p.x) < tol && std::fabs(q.y - p.y) < tol && std::fabs(q.z - p.z) < tol &&
              mesh.node_live(n))
            best = n;
        }
      }
  if (best > 0) return best;
  const int n = mesh.new_node(p, 0);
  add(n, p);
  return n;
}

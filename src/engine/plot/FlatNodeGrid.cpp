// Node merging through a hashed grid of buckets: a point looks only at the 27 buckets around
// its own, which hold every node within the tolerance since buckets are no smaller than it.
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
  const Key k = key_of(p);
  int best = 0;
  for (int64_t di = -1; di <= 1; ++di)
    for (int64_t dj = -1; dj <= 1; ++dj)
      for (int64_t dk = -1; dk <= 1; ++dk) {
        auto it = heads.find(Key{k.i + di, k.j + dj, k.k + dk});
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

// A hashed grid over the nodes of a mesh under construction that finds, for a new point, the
// lowest-numbered node within a tolerance in each of x, y and z (what a scan over all nodes in
// order would find), or makes one: node merging in time proportional to the points merged.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/DPoint.h"

class CoreMesh;

class FlatNodeGrid {
public:
  // Buckets of edge `size` (at least the tolerance) for points equal within `tolerance`.
  FlatNodeGrid(double tolerance, double size);

  // The first node of the mesh within the tolerance of p, else a new node at p (boundary id
  // 0). Every node of the mesh must have come through this grid (or `add`).
  int make_node(CoreMesh& mesh, const DPoint3& p);
  // Enters an existing node.
  void add(int node, const DPoint3& p);

private:
  struct Key {
    int64_t i, j, k;
    bool operator==(const Key& o) const { return i == o.i && j == o.j && k == o.k; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = static_cast<uint64_t>(k.i) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint64_t>(k.j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
      h ^= static_cast<uint64_t>(k.k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
      return static_cast<size_t>(h);
    }
  };
  Key key_of(const DPoint3& p) const;

  double tol, inverse;
  std::unordered_map<Key, int, KeyHash> heads;  // bucket -> its last node entered
  std::vector<int> next;                        // per node: the bucket's node entered before
  std::vector<DPoint3> points;                  // per node: its position when entered
};

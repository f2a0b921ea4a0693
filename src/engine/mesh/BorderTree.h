// A search tree over the entries (node position, spacing) of a region's border list: boxes
// that hold the least spacing below them, so that the spacing query
//   min over entries of (grow * |p - node| + spacing)
// and the two nearest entries are found by visiting few entries. Every candidate is computed
// with the same expression as the full scan, so the answers equal the scan's bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "vector/LDVector.h"

class BorderTree {
public:
  // Builds over the entries with a node number above 0 (node positions from `pos`).
  void build(const LDVector& border, const DPoint3Vector& pos);
  bool empty() const { return items.empty(); }
  int size() const { return static_cast<int>(items.size()); }
  // min(start, min over entries of grow * distance + spacing); grow must be finite and >= 0.
  double least(const DPoint3& p, double grow, double start) const;
  // The two smallest distances from p to the entries (1e37 where there are fewer).
  void nearest2(const DPoint3& p, double& d1, double& d2) const;

private:
  struct Item {
    double x, y, z, s;
  };
  // A node bounds its entries by a box and by a capsule (a segment between two of them and
  // the largest distance of any entry from it); border entries lie along curves, where the
  // capsule is far tighter than the box.
  struct Node {
    double lo[3], hi[3];
    double a[3], b[3], radius;
    double smin;
    int32_t first, count;  // items [first, first + count) of a leaf
    int32_t left, right;   // children (-1 for a leaf)
  };
  int build_node(int first, int count, int depth);
  // The larger of the box and the capsule lower bounds of the distance from p.
  static double bound(const Node& n, const DPoint3& p);
  std::vector<Item> items;
  std::vector<Node> nodes;
  double smin_all = 0;
  double slack = 0;  // rounding allowance of the distances, from the coordinate size
};

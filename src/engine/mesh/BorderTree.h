// A search tree over the entries (node position, spacing) of a region's border list: boxes
// that hold the least spacing below them, so that the spacing query
//   min over entries of (grow * |p - node| + spacing)
// and the two nearest entries are found by visiting few entries. Every candidate is computed
// with the same expression as the full scan, so the answers equal the scan's bit for bit.
// A query starts at the leaf whose space cell holds the point (the last query's leaf when the
// point is still in it, as the mesher's marching queries mostly are) and climbs only while an
// entry outside the cell could still beat the best found, so nearby queries cost about the
// same at every tree size.
#pragma once

#include <atomic>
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
    int32_t parent;        // -1 for the root
    int32_t axis;          // the split axis of an inner node
    double split;          // left cell: coordinate <= split; right cell: >= split
  };
  // The region of space a node stands for (the root's is unbounded): every entry outside the
  // node lies outside the open box, so none is nearer than the distance to its walls.
  struct Cell {
    double lo[3], hi[3];
  };
  // The last query's start leaf, shared by the callers of one tree; any value is a valid
  // hint (it only chooses where the search starts), so it is read and written relaxed.
  struct Hint {
    std::atomic<int32_t> leaf{-1};
    Hint() = default;
    Hint(const Hint&) {}
    Hint& operator=(const Hint&) {
      leaf.store(-1, std::memory_order_relaxed);
      return *this;
    }
  };
  int build_node(int first, int count, int depth, int parent, const Cell& cell);
  // A coarse grid over the entries' x-y box whose cells name entries good for a point in the
  // cell: the two nearest to the cell's centre and the least at the usual growth rate. Their
  // values are true candidates (computed as the scan computes them), so starting a search
  // from them only prunes sooner; the answers stay those of the scan.
  void build_seeds();
  // The entries of the grid cell of p (clamped to the grid).
  const int32_t* seeds_of(const DPoint3& p) const;
  // The entry minimising grow * distance + (with_spacing ? spacing : 0), except `skip`.
  int best_item(const DPoint3& p, double grow, bool with_spacing, int skip) const;
  static constexpr double seed_growth = 0.25;
  // The larger of the box and the capsule lower bounds of the distance from p.
  static double bound(const Node& n, const DPoint3& p);
  // The leaf whose cell holds p: the hint when it still does, else found from the root.
  int start_leaf(const DPoint3& p) const;
  // The distance from p (inside the cell) to the cell's nearest wall.
  double wall_distance(int node, const DPoint3& p) const;
  // Branch and bound below `from` (its whole subtree), improving best / d1, d2.
  void least_below(int from, const DPoint3& p, double grow, double slack, double& best) const;
  // limit: an upper bound of the second distance (entries beyond it cannot be among the two).
  void nearest2_below(int from, const DPoint3& p, double slack, double limit, double& d1, double& d2) const;
  std::vector<Item> items;
  std::vector<Node> nodes;
  std::vector<Cell> cells;
  mutable Hint hint;
  std::vector<int32_t> seeds;  // per grid cell: nearest, second nearest, least entry
  int grid_n = 0;
  double grid_x0 = 0, grid_y0 = 0, grid_w = 1, grid_h = 1;
  double smin_all = 0;
  double slack = 0;  // rounding allowance of the distances, from the coordinate size
};

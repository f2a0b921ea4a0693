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
  // Both answers in one search (each equal to that of its own call).
  double least_and_nearest2(const DPoint3& p, double grow, double start, double& d1, double& d2) const;

private:
  struct Item {
    double x, y, z, s;
  };
  // What every search reads of a node: a capsule around its entries (the segment a + t u,
  // 0 <= t <= 1, between two of them, and the largest distance of any entry from it; border
  // entries lie along curves, where a capsule is far tighter than a box) and the least
  // spacing below it, in one cache line. In the tree's own frame (coordinates moved to the
  // centre of the entries and scaled by a power of two into [-1, 1]); the parts in single
  // precision are rounded the safe way (the radius up, the spacing down), so the capsule still
  // holds every entry. Nodes are stored depth first: a left child follows its parent.
  struct alignas(64) Node {
    double a[3];
    float u[3];
    float inv;     // 1 / |u|^2, 0 when a and b coincide
    float radius;  // covers each entry's distance from the segment as computed
    float smin;     // rounded down, and lowered by the relative rounding allowance
    int32_t right;  // right child (the left one is the next node), -1 for a leaf
    int32_t first, count;  // items [first, first + count) below the node
  };
  // Four nodes side by side, structure of arrays, so that one pass over the four tests them
  // all: the children of a node two levels down the tree (or its child itself where that is
  // a leaf), with the same capsules and least spacings as the nodes they copy. The search
  // walks these, a quad per two levels. A slot left empty is a leaf of no entries far away.
  struct alignas(64) Quad {
    double ax[4], ay[4], az[4];
    float ux[4], uy[4], uz[4];
    float inv[4], radius[4], smin[4];
    int32_t child[4];  // the slot's own quad, -1 for a leaf
    int32_t first[4], count[4];
  };
  // The region of space a node stands for (the root's is unbounded): every entry outside the
  // node lies outside the open box, so none is nearer than the distance to its walls. With the
  // split of an inner node (left cell: coordinate <= split; right cell: >= split).
  struct Cell {
    double lo[3], hi[3];
    double split;
    int32_t parent;  // -1 for the root
    int32_t axis;
  };
  // The state of one search: the least value and the two nearest distances found so far, and
  // the bounds beyond which a node can improve neither.
  struct Search {
    DPoint3 p;
    double c[3];  // p in the tree's frame
    double grow, inv_grow;
    double slack;         // rounding allowance of the distances
    double frame_slack;   // the same for the capsules, in the tree's frame
    double best;          // least grow * distance + spacing so far
    bool two;             // whether the two nearest distances are wanted
    double d1, d2, limit;  // two nearest distances so far; limit: known to bound the second
    int32_t changes;       // how often best, d1 or d2 has improved
    bool least;            // whether the least value is sought (grow > 0)
    // From the values above (see refresh): the best widened by the rounding allowance, how
    // far an entry may lie and still be among the two nearest, and the allowance of a capsule
    // test in the tree's frame.
    double best_high, reach_two, pad;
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
  // The quad of inner node k (depth first, so that a quad's children follow it closely);
  // quads stand for the nodes at even depths, which their slots reach in turn.
  int build_quad(int k);
  // A waiting part of the search: a quad (or a leaf when quad < 0) and the bounds of the
  // node it stands for, tested when pushed, and again when popped only if the search has
  // improved since.
  struct Entry {
    int32_t quad, changes;
    double dist2;
    float smin, radius;
    int32_t first, count;
  };
  // Pushes binary node k as waiting entries (its two children where it has no quad of its own).
  void push_node(int k, Entry* stack, int& top, const Search& s) const;
  // Tests the four slots of a quad at once (see the body).
  int test_quad(const Quad& q, const Search& s, double* dist2, double* promise) const;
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
  // The squared distance from c (in the tree's frame) to the node's segment.
  static double segment_distance2(const Node& n, const double* c);
  // p in the tree's frame.
  void to_frame(const DPoint3& p, double* c) const;
  // Whether an entry of the node could still improve the search: its capsule lies within
  // reach of p (compared squared, so no square root is taken).
  bool may_improve(double smin, double radius, const Search& s, double dist2) const;
  // Whether the node's cell holds p.
  bool holds(int node, const DPoint3& p) const;
  // The last query's leaf when its cell holds p, else -1.
  int hinted_leaf(const DPoint3& p) const;
  // Walks down to the leaf whose cell holds p (made the hint) and returns the smallest node on
  // the way whose cell's walls are too far for an entry beyond them to improve the search.
  int enclosing_node(const Search& s) const;
  // The distance from p (inside the cell) to the cell's nearest wall.
  double wall_distance(int node, const DPoint3& p) const;
  // Whether an entry outside a cell whose walls are `wall` away could still improve the search.
  bool may_improve_outside(double wall, const Search& s) const;
  // Recomputes the search's derived bounds after an improvement.
  static void refresh(Search& s);
  // Compares the entries of a leaf, as the scan does.
  void scan_leaf(int first, int count, Search& s) const;
  // Branch and bound below `from` (its whole subtree).
  void search_below(int from, Search& s) const;
  // The whole search: seeds, the point's leaf, then the siblings on the way up.
  void search(Search& s) const;
  Search start_search(const DPoint3& p, double grow, double start, bool two) const;
  std::vector<Item> items;
  std::vector<Node> nodes;
  std::vector<Cell> cells;
  // What the walk down to a point's leaf reads of each node, four nodes to a cache line.
  struct Step {
    double split;
    int32_t axis, right;  // right: as in Node
  };
  std::vector<Step> steps;
  std::vector<Quad> quads;
  std::vector<int32_t> quad_of;  // per node: its quad, -1 for a leaf or a node at odd depth
  mutable Hint hint;
  std::vector<int32_t> seeds;  // per grid cell: nearest, second nearest, least entry
  int grid_n = 0;
  double grid_x0 = 0, grid_y0 = 0, grid_w = 1, grid_h = 1;
  double box_lo[3] = {0, 0, 0}, box_hi[3] = {0, 0, 0};  // the entries' bounding box
  double origin[3] = {0, 0, 0}, scale = 1;  // the tree's frame: (x - origin) * scale
  double smin_all = 0;
  double smin_low = 0;  // lowered by the relative rounding allowance
  double slack = 0;  // rounding allowance of the distances, from the coordinate size
};

// The border entries' k-d tree: built by median splits along the longest side of each
// node's box; searched depth first, the nearer child first, passing over the nodes whose
// lower bound rules them out.
#include "mesh/BorderPointTree.h"

#include <algorithm>
#include <cmath>

namespace {

// Finds the border entry of least value for a point, or gathers the entries near a point or box.
// build copies positions and spacings into items_, and build_node reorders that array so that each
// node covers one contiguous range. least and collect walk the nodes with a small stack and use
// bound to skip whole ranges. Because the tree holds copies, it must be built again after the
// border or the positions change.
constexpr int leaf_size = 8;

double coordinate(const DPoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The distance from c to the box (0 inside it).
double box_distance(const DRect3& b, const DPoint3& c) {
  // On each axis at most one outside difference is positive. For a unit box at the origin and c =
  // (4, 5, 0) the parts are 3, 4 and 0, so the distance is 5.
  const double dx = std::max({b.xmin - c.x, 0.0, c.x - b.xmax});
  const double dy = std::max({b.ymin - c.y, 0.0, c.y - b.ymax});
  const double dz = std::max({b.zmin - c.z, 0.0, c.z - b.zmax});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Boxes that merely touch count as meeting.
bool boxes_meet(const DRect3& a, const DRect3& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax && a.zmin <= b.zmax &&
         b.zmin <= a.zmax;
}

}  // namespace

void BorderPointTree::build(const LDVector& border, const DPoint3Vector& pos, int nnodes, double grow) {
  grow_ = grow;
  items_.clear();
  nodes_.clear();
  for (int e = 1; e <= border.length; ++e) {
    const int n = border.keys[e];
    // Keys outside 1..nnodes are left out, but e keeps the entry's place in the border, which is
    // what the searches return.
    if (n > 0 && n <= nnodes) items_.push_back({pos[n], border.values[e], e});
  }
  if (!items_.empty()) build_node(0, static_cast<int>(items_.size()));
}

int BorderPointTree::build_node(int first, int count) {
  const int k = static_cast<int>(nodes_.size());
  // The slot is reserved before the children are built, which puts the left child at k + 1; only
  // the right index needs storing.
  nodes_.push_back({});
  DRect3 box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  double smin = 1e300;
  int emin = items_[first].e;
  for (int i = first; i < first + count; ++i) {
    box.include(items_[i].p);
    smin = std::min(smin, items_[i].s);
    emin = std::min(emin, items_[i].e);
  }
  int right = -1;
  if (count > leaf_size) {
    const double ex = box.xmax - box.xmin, ey = box.ymax - box.ymin, ez = box.zmax - box.zmin;
    const int axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
    const int half = count / 2;
    // Only a partition around the middle is needed, not a full sort. 17 items split into 8 and 9,
    // and the 9 into 4 and 5.
    std::nth_element(items_.begin() + first, items_.begin() + first + half, items_.begin() + first + count,
                     [axis](const Item& a, const Item& b) { return coordinate(a.p, axis) < coordinate(b.p, axis); });
    build_node(first, half);
    right = build_node(first + half, count - half);
  }
  // A spacing that is not a number is never the least: the bound must not rule out the rest.
  if (std::isnan(smin)) smin = -1e300;
  // Stored by index after the recursion, since the children's push_back may have moved the nodes.
  nodes_[k] = {box, smin, emin, first, count, right};
  return k;
}

// No item lies nearer than the box or has a spacing below smin, so with grow_ not negative this
// cannot exceed distance cost plus spacing for an item inside. With grow_ 0.5, distance 4 and smin
// 1 it is 3.
double BorderPointTree::bound(int k, const DPoint3& c) const {
  return grow_ * box_distance(nodes_[k].box, c) + nodes_[k].smin;
}

int BorderPointTree::least(const DPoint3& c, int before, double& value_out) const {
  double best = 1e300;
  int held = 0;
  if (nodes_.empty()) return 0;
  // Each level adds at most one waiting node, and halving an int count gives about 30 levels at
  // most, well under 128.
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int k = stack[--top];
    const Node& n = nodes_[k];
    // A positive before admits only entries with a smaller index; emin lets a node without such
    // entries be dropped whole.
    if (before > 0 && n.emin >= before) continue;
    if (held && above(bound(k, c), best)) continue;
    if (n.right < 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const Item& it = items_[i];
        if (before > 0 && it.e >= before) continue;
        const double v = value(it, c);
        // v == v turns away a NaN as the first candidate, and later comparisons with NaN fail by
        // themselves. Equal values go to the lower index, so the order of the visit does not
        // decide.
        if (!held ? v == v : v < best || (v == best && it.e < held)) best = v, held = it.e;
      }
      continue;
    }
    // The nearer child is searched first: pushed last.
    const int left = k + 1;
    if (bound(left, c) <= bound(n.right, c)) {
      stack[top++] = n.right;
      stack[top++] = left;
    } else {
      stack[top++] = left;
      stack[top++] = n.right;
    }
  }
  // When no entry qualifies, 1e300 goes out with a result of 0; an empty tree returns earlier and
  // leaves value_out untouched.
  value_out = best;
  return held;
}

void BorderPointTree::collect(const DPoint3& c, double limit, const DRect3& box, std::vector<int>& out) const {
  if (nodes_.empty()) return;
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int k = stack[--top];
    const Node& n = nodes_[k];
    // A node is skipped only when both tests rule it out, because an item qualifies by lying in
    // the box or by a value below the limit.
    if (above(bound(k, c), limit) && !boxes_meet(n.box, box)) continue;
    if (n.right < 0) {
      for (int i = n.first; i < n.first + n.count; ++i)
        if (box.contains(items_[i].p) || limit > value(items_[i], c)) out.push_back(items_[i].e);
      continue;
    }
    // Order is free here as nothing found narrows the search; out is appended to, in tree order
    // rather than border order.
    stack[top++] = k + 1;
    stack[top++] = n.right;
  }
}

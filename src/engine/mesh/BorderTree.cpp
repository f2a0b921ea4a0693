// Construction of the border tree by median splits along the longer side, and its two
// branch-and-bound searches, each started at the query point's leaf and widened upwards.
#include "mesh/BorderTree.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int leaf_size = 8;
constexpr double unbounded = 1e300;

// The same distance expression as the full scan of the spacing query.
inline double distance(const DPoint3& p, double x, double y, double z) {
  const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A lower bound of the distance from p to any point of the box.
inline double box_distance(const DPoint3& p, const double* lo, const double* hi) {
  const double c[3] = {p.x, p.y, p.z};
  double sum = 0;
  for (int a = 0; a < 3; ++a) {
    const double d = c[a] < lo[a] ? lo[a] - c[a] : c[a] > hi[a] ? c[a] - hi[a] : 0;
    sum += d * d;
  }
  return std::sqrt(sum);
}

// The distance from c to the segment a-b.
inline double segment_distance(const double* c, const double* a, const double* b) {
  double ab[3], ac[3], len2 = 0, dot = 0;
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ac[k] = c[k] - a[k];
    len2 += ab[k] * ab[k];
    dot += ab[k] * ac[k];
  }
  const double t = len2 > 0 ? std::clamp(dot / len2, 0.0, 1.0) : 0.0;
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    const double d = ac[k] - t * ab[k];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// A node whose bound exceeds the best value by more than rounding can account for holds no
// better candidate (the bound is mathematically never above a candidate below it); slack is
// the absolute rounding allowance of the distances.
inline bool beyond(double bound, double best, double slack) {
  return bound - 1e-12 * std::fabs(bound) - slack > best;
}

}  // namespace

void BorderTree::build(const LDVector& border, const DPoint3Vector& pos) {
  items.clear();
  nodes.clear();
  cells.clear();
  hint.leaf.store(-1, std::memory_order_relaxed);
  for (int i = 1; i <= border.length; ++i) {
    const int n = border.keys[i];
    if (n <= 0 || n > pos.length) continue;
    const DPoint3& q = pos[n];
    items.push_back({q.x, q.y, q.z, border.values[i]});
  }
  if (items.empty()) return;
  nodes.reserve(2 * items.size() / leaf_size + 2);
  cells.reserve(nodes.capacity());
  const Cell everywhere{{-unbounded, -unbounded, -unbounded}, {unbounded, unbounded, unbounded}};
  build_node(0, static_cast<int>(items.size()), 0, -1, everywhere);
  smin_all = nodes[0].smin;
  double extent = 0;
  for (const Item& t : items) extent = std::max({extent, std::fabs(t.x), std::fabs(t.y), std::fabs(t.z)});
  slack = 1e-12 * extent;
  build_seeds();
}

void BorderTree::build_seeds() {
  seeds.clear();
  grid_n = 0;
  const int n = static_cast<int>(items.size());
  if (n < 4 * leaf_size) return;
  const Node& root = nodes[0];
  grid_n = std::clamp(static_cast<int>(std::sqrt(n / 16.0)), 1, 256);
  grid_x0 = root.lo[0];
  grid_y0 = root.lo[1];
  grid_w = std::max((root.hi[0] - root.lo[0]) / grid_n, 1e-300);
  grid_h = std::max((root.hi[1] - root.lo[1]) / grid_n, 1e-300);
  seeds.resize(3 * static_cast<size_t>(grid_n) * grid_n);
  const double z = 0.5 * (root.lo[2] + root.hi[2]);
  for (int j = 0; j < grid_n; ++j)
    for (int i = 0; i < grid_n; ++i) {
      const DPoint3 c{grid_x0 + (i + 0.5) * grid_w, grid_y0 + (j + 0.5) * grid_h, z};
      int32_t* s = &seeds[3 * (static_cast<size_t>(j) * grid_n + i)];
      s[0] = best_item(c, 1, false, -1);
      s[1] = best_item(c, 1, false, s[0]);
      s[2] = best_item(c, seed_growth, true, -1);
    }
}

const int32_t* BorderTree::seeds_of(const DPoint3& p) const {
  if (grid_n == 0) return nullptr;
  auto at = [this](double t) {
    return t > 0 ? std::min(static_cast<int>(std::min(t, 1e9)), grid_n - 1) : 0;
  };
  const int i = at((p.x - grid_x0) / grid_w), j = at((p.y - grid_y0) / grid_h);
  return &seeds[3 * (static_cast<size_t>(j) * grid_n + i)];
}

int BorderTree::best_item(const DPoint3& p, double grow, bool with_spacing, int skip) const {
  int best_index = skip == 0 ? 1 : 0;
  double best = 1e300;
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes[stack[--top]];
    if (grow * bound(n, p) + (with_spacing ? n.smin : 0) > best) continue;
    if (n.left < 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        if (i == skip) continue;
        const Item& t = items[i];
        const double v = grow * distance(p, t.x, t.y, t.z) + (with_spacing ? t.s : 0);
        if (v < best) {
          best = v;
          best_index = i;
        }
      }
      continue;
    }
    stack[top++] = n.right;
    stack[top++] = n.left;
  }
  return best_index;
}

int BorderTree::build_node(int first, int count, int depth, int parent, const Cell& cell) {
  const int index = static_cast<int>(nodes.size());
  nodes.push_back({});
  cells.push_back(cell);
  Node node{};
  for (int a = 0; a < 3; ++a) {
    node.lo[a] = unbounded;
    node.hi[a] = -unbounded;
  }
  node.smin = unbounded;
  for (int i = first; i < first + count; ++i) {
    const double c[3] = {items[i].x, items[i].y, items[i].z};
    for (int a = 0; a < 3; ++a) {
      node.lo[a] = std::min(node.lo[a], c[a]);
      node.hi[a] = std::max(node.hi[a], c[a]);
    }
    node.smin = std::min(node.smin, items[i].s);
  }
  node.first = first;
  node.count = count;
  node.left = node.right = -1;
  node.parent = parent;
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (node.hi[a] - node.lo[a] > node.hi[axis] - node.lo[axis]) axis = a;
  node.axis = axis;
  auto key = [axis](const Item& t) { return axis == 0 ? t.x : axis == 1 ? t.y : t.z; };
  // The capsule: the extreme entries along the longest axis and the farthest entry from them.
  int ia = first, ib = first;
  for (int i = first; i < first + count; ++i) {
    if (key(items[i]) < key(items[ia])) ia = i;
    if (key(items[i]) > key(items[ib])) ib = i;
  }
  const double pa[3] = {items[ia].x, items[ia].y, items[ia].z}, pb[3] = {items[ib].x, items[ib].y, items[ib].z};
  for (int k = 0; k < 3; ++k) {
    node.a[k] = pa[k];
    node.b[k] = pb[k];
  }
  node.radius = 0;
  for (int i = first; i < first + count; ++i) {
    const double c[3] = {items[i].x, items[i].y, items[i].z};
    node.radius = std::max(node.radius, segment_distance(c, pa, pb));
  }
  if (count > leaf_size && depth < 60) {
    const int half = count / 2;
    std::nth_element(items.begin() + first, items.begin() + first + half, items.begin() + first + count,
                     [&](const Item& a, const Item& b) { return key(a) < key(b); });
    // Entries before the median are <= its key, the median and those after it >=.
    node.split = key(items[first + half]);
    Cell below = cell, above = cell;
    below.hi[axis] = std::min(below.hi[axis], node.split);
    above.lo[axis] = std::max(above.lo[axis], node.split);
    node.left = build_node(first, half, depth + 1, index, below);
    node.right = build_node(first + half, count - half, depth + 1, index, above);
  }
  nodes[index] = node;
  return index;
}

double BorderTree::bound(const Node& n, const DPoint3& p) {
  const double c[3] = {p.x, p.y, p.z};
  return std::max(box_distance(p, n.lo, n.hi), segment_distance(c, n.a, n.b) - n.radius);
}

int BorderTree::start_leaf(const DPoint3& p) const {
  const double c[3] = {p.x, p.y, p.z};
  auto holds = [&](int k) {
    const Cell& cell = cells[k];
    return c[0] >= cell.lo[0] && c[0] <= cell.hi[0] && c[1] >= cell.lo[1] && c[1] <= cell.hi[1] &&
           c[2] >= cell.lo[2] && c[2] <= cell.hi[2];
  };
  const int last = hint.leaf.load(std::memory_order_relaxed);
  if (last >= 0 && last < static_cast<int>(nodes.size()) && nodes[last].left < 0 && holds(last)) return last;
  int k = 0;
  while (nodes[k].left >= 0) k = c[nodes[k].axis] <= nodes[k].split ? nodes[k].left : nodes[k].right;
  hint.leaf.store(k, std::memory_order_relaxed);
  return k;
}

double BorderTree::wall_distance(int node, const DPoint3& p) const {
  const double c[3] = {p.x, p.y, p.z};
  const Cell& cell = cells[node];
  double wall = unbounded;
  for (int a = 0; a < 3; ++a) wall = std::min({wall, c[a] - cell.lo[a], cell.hi[a] - c[a]});
  return std::max(wall, 0.0);
}

void BorderTree::least_below(int from, const DPoint3& p, double grow, double slack, double& best) const {
  int stack[128];
  int top = 0;
  stack[top++] = from;
  while (top > 0) {
    const Node& n = nodes[stack[--top]];
    if (beyond(grow * bound(n, p) + n.smin, best, grow * slack)) continue;
    if (n.left < 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const Item& t = items[i];
        const double candidate = grow * distance(p, t.x, t.y, t.z) + t.s;
        if (candidate < best) best = candidate;
      }
      continue;
    }
    // The nearer child is searched first (pushed last).
    const Node &a = nodes[n.left], &b = nodes[n.right];
    const double ba = grow * bound(a, p) + a.smin;
    const double bb = grow * bound(b, p) + b.smin;
    if (ba <= bb) {
      stack[top++] = n.right;
      stack[top++] = n.left;
    } else {
      stack[top++] = n.left;
      stack[top++] = n.right;
    }
  }
}

double BorderTree::least(const DPoint3& p, double grow, double start) const {
  const double slack = this->slack + 1e-12 * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  double best = start;
  if (items.empty()) return best;
  // No entry can go below its own spacing (grow and distances are never negative).
  if (best <= smin_all) return best;
  // No growth: the distance plays no part (0 * d + s is s exactly).
  if (grow == 0) return std::min(best, smin_all + 0.0);
  // The grid's entries first: true candidates near the answer, so the search prunes early.
  if (const int32_t* s = seeds_of(p))
    for (int k = 0; k < 3; ++k) {
      const Item& t = items[s[k]];
      const double candidate = grow * distance(p, t.x, t.y, t.z) + t.s;
      if (candidate < best) best = candidate;
    }
  // The point's leaf first, then the siblings on the way up while an entry outside the cell
  // searched so far (no nearer than its wall, no smaller than the least spacing) could win.
  int k = start_leaf(p);
  least_below(k, p, grow, slack, best);
  while (nodes[k].parent >= 0 && !beyond(grow * wall_distance(k, p) + smin_all, best, grow * slack)) {
    const Node& up = nodes[nodes[k].parent];
    least_below(up.left == k ? up.right : up.left, p, grow, slack, best);
    k = nodes[k].parent;
  }
  return best;
}

void BorderTree::nearest2_below(int from, const DPoint3& p, double slack, double limit, double& d1,
                                double& d2) const {
  int stack[128];
  int top = 0;
  stack[top++] = from;
  while (top > 0) {
    const Node& n = nodes[stack[--top]];
    if (beyond(bound(n, p), std::min(d2, limit), slack)) continue;
    if (n.left < 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const double d = distance(p, items[i].x, items[i].y, items[i].z);
        if (d < d1) {
          d2 = d1;
          d1 = d;
        } else if (d < d2) {
          d2 = d;
        }
      }
      continue;
    }
    const Node &a = nodes[n.left], &b = nodes[n.right];
    if (bound(a, p) <= bound(b, p)) {
      stack[top++] = n.right;
      stack[top++] = n.left;
    } else {
      stack[top++] = n.left;
      stack[top++] = n.right;
    }
  }
}

void BorderTree::nearest2(const DPoint3& p, double& d1, double& d2) const {
  const double slack = this->slack + 1e-12 * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  d1 = d2 = 1e37;
  if (items.empty()) return;
  // The grid's two entries bound the second distance from above; the search itself counts
  // every entry once, so the pair found is the scan's.
  double limit = 1e300;
  if (const int32_t* s = seeds_of(p)) {
    const Item &a = items[s[0]], &b = items[s[1]];
    limit = std::max(distance(p, a.x, a.y, a.z), distance(p, b.x, b.y, b.z));
  }
  int k = start_leaf(p);
  nearest2_below(k, p, slack, limit, d1, d2);
  while (nodes[k].parent >= 0 && !beyond(wall_distance(k, p), std::min(d2, limit), slack)) {
    const Node& up = nodes[nodes[k].parent];
    nearest2_below(up.left == k ? up.right : up.left, p, slack, limit, d1, d2);
    k = nodes[k].parent;
  }
}

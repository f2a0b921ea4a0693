// Construction of the border tree by median splits along the longer side, and its one
// branch-and-bound search (the least spacing value, the two nearest distances, or both),
// started at the query point's leaf and widened upwards.
#include "mesh/BorderTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int leaf_size = 16;
constexpr double unbounded = 1e300;
// Relative allowance for the rounding of the values compared against a bound; far above the
// few units in the last place they can be off, far below any gap that helps pruning.
constexpr double tolerance = 1e-9;

// Absolute allowance in the tree's frame (where the entries lie within [-1, 1]) for the
// rounding of the coordinates moved into it.
constexpr double frame_tolerance = 1e-13;

// The nearest single-precision values above and below x.
inline float up(double x) {
  const float f = static_cast<float>(x);
  return f >= x ? f : std::nextafter(f, std::numeric_limits<float>::infinity());
}
inline float down(double x) {
  const float f = static_cast<float>(x);
  return f <= x ? f : std::nextafter(f, -std::numeric_limits<float>::infinity());
}

// The same distance expression as the full scan of the spacing query.
inline double distance(const DPoint3& p, double x, double y, double z) {
  const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void BorderTree::build(const LDVector& border, const DPoint3Vector& pos) {
  items.clear();
  nodes.clear();
  steps.clear();
  quads.clear();
  cells.clear();
  hint.leaf.store(-1, std::memory_order_relaxed);
  for (int i = 1; i <= border.length; ++i) {
    const int n = border.keys[i];
    if (n <= 0 || n > pos.length) continue;
    const DPoint3& q = pos[n];
    items.push_back({q.x, q.y, q.z, border.values[i]});
  }
  if (items.empty()) return;
  double extent = 0;
  for (int a = 0; a < 3; ++a) {
    box_lo[a] = unbounded;
    box_hi[a] = -unbounded;
  }
  for (const Item& t : items) {
    const double c[3] = {t.x, t.y, t.z};
    for (int a = 0; a < 3; ++a) {
      box_lo[a] = std::min(box_lo[a], c[a]);
      box_hi[a] = std::max(box_hi[a], c[a]);
      extent = std::max(extent, std::fabs(c[a]));
    }
  }
  slack = 1e-12 * extent;
  double half = 0;
  for (int a = 0; a < 3; ++a) {
    origin[a] = 0.5 * box_lo[a] + 0.5 * box_hi[a];
    half = std::max(half, 0.5 * box_hi[a] - 0.5 * box_lo[a]);
  }
  // A power of two, so that scaling loses nothing.
  scale = half > 0 && std::isfinite(half) ? std::ldexp(1.0, -std::ilogb(half) - 1) : 1;
  nodes.reserve(2 * items.size() / leaf_size + 2);
  cells.reserve(nodes.capacity());
  const Cell everywhere{{-unbounded, -unbounded, -unbounded}, {unbounded, unbounded, unbounded}, 0, -1, 0};
  build_node(0, static_cast<int>(items.size()), 0, -1, everywhere);
  smin_all = unbounded;
  for (const Item& t : items) smin_all = std::min(smin_all, t.s);
  smin_low = smin_all - tolerance * std::fabs(smin_all);
  steps.resize(nodes.size());
  for (size_t k = 0; k < nodes.size(); ++k) steps[k] = {cells[k].split, cells[k].axis, nodes[k].right};
  quads.clear();
  quad_of.assign(nodes.size(), -1);
  quads.reserve(nodes.size() / 2 + 1);
  if (nodes[0].right >= 0) build_quad(0);
  build_seeds();
}

int BorderTree::build_quad(int k) {
  const int index = static_cast<int>(quads.size());
  quad_of[k] = index;
  quads.push_back({});
  int slots[4], used = 0;
  for (const int c : {k + 1, nodes[k].right}) {
    if (nodes[c].right < 0) {
      slots[used++] = c;
    } else {
      slots[used++] = c + 1;
      slots[used++] = nodes[c].right;
    }
  }
  Quad q{};
  for (int j = 0; j < 4; ++j) {
    if (j >= used) {
      // Never within reach, and nothing to compare if it were.
      q.ax[j] = q.ay[j] = q.az[j] = unbounded;
      q.smin[j] = std::numeric_limits<float>::infinity();
      q.child[j] = -1;
      continue;
    }
    const Node& n = nodes[slots[j]];
    q.ax[j] = n.a[0];
    q.ay[j] = n.a[1];
    q.az[j] = n.a[2];
    q.ux[j] = n.u[0];
    q.uy[j] = n.u[1];
    q.uz[j] = n.u[2];
    q.inv[j] = n.inv;
    q.radius[j] = n.radius;
    q.smin[j] = n.smin;
    q.first[j] = n.first;
    q.count[j] = n.count;
    q.child[j] = n.right >= 0 ? build_quad(slots[j]) : -1;
  }
  quads[index] = q;
  return index;
}

void BorderTree::build_seeds() {
  seeds.clear();
  grid_n = 0;
  const int n = static_cast<int>(items.size());
  if (n < 4 * leaf_size) return;
  grid_n = std::clamp(static_cast<int>(std::sqrt(n / 16.0)), 1, 256);
  grid_x0 = box_lo[0];
  grid_y0 = box_lo[1];
  grid_w = std::max((box_hi[0] - box_lo[0]) / grid_n, 1e-300);
  grid_h = std::max((box_hi[1] - box_lo[1]) / grid_n, 1e-300);
  seeds.resize(3 * static_cast<size_t>(grid_n) * grid_n);
  const double z = 0.5 * (box_lo[2] + box_hi[2]);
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
  double c[3];
  to_frame(p, c);
  int best_index = skip == 0 ? 1 : 0;
  double best = 1e300;
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int k = stack[--top];
    const Node& n = nodes[k];
    // Only chooses good seeds: a rough bound serves.
    const double near = (std::sqrt(segment_distance2(n, c)) - n.radius) / scale;
    if (grow * near + (with_spacing ? n.smin : 0) > best) continue;
    if (n.right < 0) {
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
    stack[top++] = k + 1;
  }
  return best_index;
}

int BorderTree::build_node(int first, int count, int depth, int parent, const Cell& cell) {
  const int index = static_cast<int>(nodes.size());
  nodes.push_back({});
  cells.push_back(cell);
  Node node{};
  double lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = unbounded;
    hi[a] = -unbounded;
  }
  double smin = unbounded;
  for (int i = first; i < first + count; ++i) {
    const double c[3] = {items[i].x, items[i].y, items[i].z};
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], c[a]);
      hi[a] = std::max(hi[a], c[a]);
    }
    smin = std::min(smin, items[i].s);
  }
  // Lowered by the relative allowance too, so that the tests need not add it.
  node.smin = down(smin - tolerance * std::fabs(smin));
  node.first = first;
  node.count = count;
  node.right = -1;
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
  auto key = [axis](const Item& t) { return axis == 0 ? t.x : axis == 1 ? t.y : t.z; };
  // The capsule: the extreme entries along the longest axis and the farthest entry from them.
  int ia = first, ib = first;
  for (int i = first; i < first + count; ++i) {
    if (key(items[i]) < key(items[ia])) ia = i;
    if (key(items[i]) > key(items[ib])) ib = i;
  }
  double pa[3], pb[3];
  to_frame({items[ia].x, items[ia].y, items[ia].z}, pa);
  to_frame({items[ib].x, items[ib].y, items[ib].z}, pb);
  double len2 = 0;
  for (int k = 0; k < 3; ++k) {
    node.a[k] = pa[k];
    node.u[k] = static_cast<float>(pb[k] - pa[k]);
    len2 += static_cast<double>(node.u[k]) * node.u[k];
  }
  node.inv = len2 > 0 ? static_cast<float>(1 / len2) : 0;
  if (!std::isfinite(node.inv)) node.inv = 0;
  double radius2 = 0;
  for (int i = first; i < first + count; ++i) {
    double c[3];
    to_frame({items[i].x, items[i].y, items[i].z}, c);
    radius2 = std::max(radius2, segment_distance2(node, c));
  }
  // Rounded up past the error of computing a distance from the segment (see
  // segment_distance2) and that of the frame's coordinates.
  node.radius = up(std::sqrt(radius2) * (1 + tolerance) + 2e-7 * std::sqrt(len2) + frame_tolerance);
  cells.back().parent = parent;
  if (count > leaf_size && depth < 60) {
    const int half = count / 2;
    std::nth_element(items.begin() + first, items.begin() + first + half, items.begin() + first + count,
                     [&](const Item& a, const Item& b) { return key(a) < key(b); });
    // Entries before the median are <= its key, the median and those after it >=.
    const double split = key(items[first + half]);
    cells[index].split = split;
    cells[index].axis = axis;
    Cell below = cell, above = cell;
    below.hi[axis] = std::min(below.hi[axis], split);
    above.lo[axis] = std::max(above.lo[axis], split);
    build_node(first, half, depth + 1, index, below);
    node.right = build_node(first + half, count - half, depth + 1, index, above);
  }
  nodes[index] = node;
  return index;
}

// In double precision. The projection t is off by the single-precision rounding of `inv` at
// most, which moves the foot along the segment and lengthens the distance by less than 1.2e-7
// of the segment's length (each radius allows for 2e-7 of it).
inline double BorderTree::segment_distance2(const Node& n, const double* c) {
  const double u[3] = {n.u[0], n.u[1], n.u[2]};
  const double w[3] = {c[0] - n.a[0], c[1] - n.a[1], c[2] - n.a[2]};
  const double t = std::clamp((w[0] * u[0] + w[1] * u[1] + w[2] * u[2]) * n.inv, 0.0, 1.0);
  const double e[3] = {w[0] - t * u[0], w[1] - t * u[1], w[2] - t * u[2]};
  return e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
}

void BorderTree::to_frame(const DPoint3& p, double* c) const {
  c[0] = (p.x - origin[0]) * scale;
  c[1] = (p.y - origin[1]) * scale;
  c[2] = (p.z - origin[2]) * scale;
}

// An entry of the node lies at least sqrt(dist2) - radius from p. It can lower the least
// value only if grow times that plus the node's least spacing is below the best, and be one
// of the two nearest only if that is below the second distance; both tests are made on the
// reach (how far from p such an entry may lie), widened by the rounding allowances so that a
// node is passed over only when none of its entries could win as the scan computes them.
inline bool BorderTree::may_improve(double smin, double radius, const Search& s, double dist2) const {
  const double reach = std::max((s.best_high - smin) * s.inv_grow, s.reach_two);
  const double r = reach * scale + radius + s.pad;
  return (reach >= 0) & (dist2 <= r * r);
}

bool BorderTree::may_improve_outside(double wall, const Search& s) const {
  const double reach = std::max((s.best_high - smin_low) * s.inv_grow, s.reach_two);
  return reach >= 0 && wall <= reach + s.slack;
}

bool BorderTree::holds(int k, const DPoint3& p) const {
  const Cell& cell = cells[k];
  return p.x >= cell.lo[0] && p.x <= cell.hi[0] && p.y >= cell.lo[1] && p.y <= cell.hi[1] && p.z >= cell.lo[2] &&
         p.z <= cell.hi[2];
}

int BorderTree::hinted_leaf(const DPoint3& p) const {
  const int last = hint.leaf.load(std::memory_order_relaxed);
  if (last >= 0 && last < static_cast<int>(nodes.size()) && nodes[last].right < 0 && holds(last, p)) return last;
  return -1;
}

int BorderTree::enclosing_node(const Search& s) const {
  const double c[3] = {s.p.x, s.p.y, s.p.z};
  int k = 0, enclosing = 0;
  // Nested cells: the walls only come nearer on the way down.
  bool widening = true;
  while (steps[k].right >= 0) {
    const Step& step = steps[k];
    k = c[step.axis] <= step.split ? k + 1 : step.right;
    if (widening && !may_improve_outside(wall_distance(k, s.p), s))
      enclosing = k;
    else
      widening = false;
  }
  hint.leaf.store(k, std::memory_order_relaxed);
  return enclosing;
}

double BorderTree::wall_distance(int node, const DPoint3& p) const {
  const double c[3] = {p.x, p.y, p.z};
  const Cell& cell = cells[node];
  double wall = unbounded;
  for (int a = 0; a < 3; ++a) wall = std::min({wall, c[a] - cell.lo[a], cell.hi[a] - c[a]});
  return std::max(wall, 0.0);
}

void BorderTree::refresh(Search& s) {
  s.best_high = s.least ? s.best + tolerance * std::fabs(s.best) : -unbounded;
  s.reach_two = s.two ? std::min(s.d2, s.limit) * (1 + tolerance) : -1;
}

// Without branches on the data: the least value is kept as min(candidate, best) and the two
// nearest as (min(d, d1), min(max(d1, d), d2)), which give the values the scan's comparisons
// give (a NaN never replaces a value). With SSE2 two entries at a time, each lane keeping its
// own pair, merged at the end.
void BorderTree::scan_leaf(int first, int count, Search& s) const {
  const Item* t = &items[first];
  double best = s.best, d1 = s.d1, d2 = s.d2;
  // a < b ? a : b and a > b ? a : b, as the SSE2 min and max.
  auto smaller = [](double a, double b) { return a < b ? a : b; };
  auto larger = [](double a, double b) { return a > b ? a : b; };
  auto add_distance = [&](double d) {
    const double low = smaller(d, d1);
    d2 = smaller(larger(d1, d), d2);
    d1 = low;
  };
  int i = 0;
#if defined(__SSE2__)
  if (count >= 2) {
    const __m128d px = _mm_set1_pd(s.p.x), py = _mm_set1_pd(s.p.y), pz = _mm_set1_pd(s.p.z);
    const __m128d grow = _mm_set1_pd(s.grow);
    const double none = std::numeric_limits<double>::infinity();
    __m128d low = _mm_set_pd(none, d1), high = _mm_set_pd(none, d2), least = _mm_set1_pd(best);
    for (; i + 2 <= count; i += 2) {
      const __m128d xy0 = _mm_loadu_pd(&t[i].x), zs0 = _mm_loadu_pd(&t[i].z);
      const __m128d xy1 = _mm_loadu_pd(&t[i + 1].x), zs1 = _mm_loadu_pd(&t[i + 1].z);
      const __m128d dx = _mm_sub_pd(px, _mm_unpacklo_pd(xy0, xy1)), dy = _mm_sub_pd(py, _mm_unpackhi_pd(xy0, xy1));
      const __m128d dz = _mm_sub_pd(pz, _mm_unpacklo_pd(zs0, zs1));
      // As distance() computes it.
      const __m128d d =
          _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
      least = _mm_min_pd(_mm_add_pd(_mm_mul_pd(grow, d), _mm_unpackhi_pd(zs0, zs1)), least);
      const __m128d nearer = _mm_min_pd(d, low);
      high = _mm_min_pd(_mm_max_pd(low, d), high);
      low = nearer;
    }
    double lanes[2];
    _mm_storeu_pd(lanes, least);
    best = smaller(lanes[1], lanes[0]);
    double lows[2], highs[2];
    _mm_storeu_pd(lows, low);
    _mm_storeu_pd(highs, high);
    d1 = lows[0];
    d2 = highs[0];
    add_distance(lows[1]);
    add_distance(highs[1]);
  }
#endif
  for (; i < count; ++i) {
    const double d = distance(s.p, t[i].x, t[i].y, t[i].z);
    best = smaller(s.grow * d + t[i].s, best);
    add_distance(d);
  }
  if (!s.two) d1 = s.d1, d2 = s.d2;
  if (best != s.best || d1 != s.d1 || d2 != s.d2) {
    s.best = best;
    s.d1 = d1;
    s.d2 = d2;
    ++s.changes;
    refresh(s);
  }
}

void BorderTree::push_node(int k, Entry* stack, int& top, const Search& s) const {
  const Node& n = nodes[k];
  if (n.right >= 0 && quad_of[k] < 0) {
    // Tested whole first: a sibling on the way up is mostly passed over at once.
    if (!may_improve(n.smin, n.radius, s, segment_distance2(n, s.c))) return;
    push_node(k + 1, stack, top, s);
    push_node(n.right, stack, top, s);
    return;
  }
  stack[top++] = {n.right >= 0 ? quad_of[k] : -1, -1, segment_distance2(n, s.c), n.smin, n.radius, n.first, n.count};
}

// Asks for the cache lines of [p, p + bytes) ahead of their use.
// A fixed number of lines, so that no loop on the size mispredicts its end; a prefetch past
// the data asked for is harmless (it never faults).
template <size_t lines>
static inline void prefetch(const void* p) {
#if defined(__GNUC__)
  const char* c = static_cast<const char*>(p);
  for (size_t k = 0; k < lines; ++k) __builtin_prefetch(c + 64 * k);
#else
  (void)p;
#endif
}

// The capsule distances of the four slots (as segment_distance2 computes them), their
// promise (the least value, or distance, an entry of the slot could have) and which of
// them may improve the search (as may_improve decides), one bit per slot. With SSE2 two
// slots at a time, in the same operations in the same order, so the results are the same.
int BorderTree::test_quad(const Quad& q, const Search& s, double* dist2, double* promise) const {
  const double* c = s.c;
#if defined(__SSE2__)
  auto widen = [](const float* f) { return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f)))); };
  const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1);
  const __m128d cx = _mm_set1_pd(c[0]), cy = _mm_set1_pd(c[1]), cz = _mm_set1_pd(c[2]);
  const __m128d best_high = _mm_set1_pd(s.best_high), inv_grow = _mm_set1_pd(s.inv_grow);
  const __m128d reach_two = _mm_set1_pd(s.reach_two), frame = _mm_set1_pd(scale), pad = _mm_set1_pd(s.pad);
  const __m128d grow = _mm_set1_pd(s.grow);
  int go = 0;
  for (int h = 0; h < 4; h += 2) {
    const __m128d ux = widen(q.ux + h), uy = widen(q.uy + h), uz = widen(q.uz + h);
    const __m128d wx = _mm_sub_pd(cx, _mm_load_pd(q.ax + h)), wy = _mm_sub_pd(cy, _mm_load_pd(q.ay + h)),
                  wz = _mm_sub_pd(cz, _mm_load_pd(q.az + h));
    const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(wx, ux), _mm_mul_pd(wy, uy)), _mm_mul_pd(wz, uz));
    // clamp(dot * inv, 0, 1), a NaN kept as std::clamp keeps it.
    const __m128d t = _mm_min_pd(one, _mm_max_pd(zero, _mm_mul_pd(dot, widen(q.inv + h))));
    const __m128d ex = _mm_sub_pd(wx, _mm_mul_pd(t, ux)), ey = _mm_sub_pd(wy, _mm_mul_pd(t, uy)),
                  ez = _mm_sub_pd(wz, _mm_mul_pd(t, uz));
    const __m128d d2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey)), _mm_mul_pd(ez, ez));
    _mm_storeu_pd(dist2 + h, d2);
    const __m128d smin = widen(q.smin + h), radius = widen(q.radius + h);
    // std::max(x, reach_two) is reach_two > x ? reach_two : x, a NaN x kept.
    const __m128d reach = _mm_max_pd(reach_two, _mm_mul_pd(_mm_sub_pd(best_high, smin), inv_grow));
    const __m128d r = _mm_add_pd(_mm_add_pd(_mm_mul_pd(reach, frame), radius), pad);
    const __m128d within = _mm_and_pd(_mm_cmpge_pd(reach, zero), _mm_cmple_pd(d2, _mm_mul_pd(r, r)));
    go |= _mm_movemask_pd(within) << h;
    const __m128d near = _mm_sub_pd(_mm_sqrt_pd(d2), radius);
    _mm_storeu_pd(promise + h, s.least ? _mm_add_pd(_mm_mul_pd(grow, near), _mm_mul_pd(frame, smin)) : near);
  }
  return go;
#else
  int go = 0;
  for (int j = 0; j < 4; ++j) {
    const double ux = q.ux[j], uy = q.uy[j], uz = q.uz[j];
    const double wx = c[0] - q.ax[j], wy = c[1] - q.ay[j], wz = c[2] - q.az[j];
    const double t = std::clamp((wx * ux + wy * uy + wz * uz) * q.inv[j], 0.0, 1.0);
    const double ex = wx - t * ux, ey = wy - t * uy, ez = wz - t * uz;
    dist2[j] = ex * ex + ey * ey + ez * ez;
    const double smin = q.smin[j], radius = q.radius[j];
    const double reach = std::max((s.best_high - smin) * s.inv_grow, s.reach_two);
    const double r = reach * scale + radius + s.pad;
    go |= ((reach >= 0) & (dist2[j] <= r * r)) << j;
    const double near = std::sqrt(dist2[j]) - radius;  // in the tree's frame
    promise[j] = s.least ? s.grow * near + scale * smin : near;
  }
  return go;
#endif
}

void BorderTree::search_below(int from, Search& s) const {
  // At most three entries wait per quad on the way down, four at the last.
  Entry stack[4 * 64];
  int top = 0;
  push_node(from, stack, top, s);
  while (top > 0) {
    // Read in place, field by field (a whole copy would load what was just stored in parts);
    // the pushes below reuse the slot only after its fields are read.
    const Entry& e = stack[--top];
    if (e.changes != s.changes && !may_improve(e.smin, e.radius, s, e.dist2)) continue;
    if (e.quad < 0) {
      scan_leaf(e.first, e.count, s);
      continue;
    }
    double dist2[4], promise[4];
    const int go = test_quad(quads[e.quad], s, dist2, promise);
    const Quad& q = quads[e.quad];
    // The slots within reach, the most promising pushed last (searched first).
    int order[4], n = 0;
    for (int j = 0; j < 4; ++j) {
      if (!(go >> j & 1)) continue;
      int i = n++;
      for (; i > 0 && promise[order[i - 1]] < promise[j]; --i) order[i] = order[i - 1];
      order[i] = j;
    }
    for (int i = 0; i < n; ++i) {
      const int j = order[i];
      stack[top++] = {q.child[j], s.changes, dist2[j], q.smin[j], q.radius[j], q.first[j], q.count[j]};
      // Fetched while the entries pushed after it are searched.
      if (q.child[j] >= 0)
        prefetch<(sizeof(Quad) + 63) / 64>(&quads[q.child[j]]);
      else
        prefetch<4>(&items[q.first[j]]);
    }
  }
}

BorderTree::Search BorderTree::start_search(const DPoint3& p, double grow, double start, bool two) const {
  Search s;
  s.p = p;
  s.grow = grow;
  s.least = grow > 0;
  // A growth so small that its inverse overflows passes over only nodes whose least spacing
  // is already beyond the best (an infinite or undefined product fails no test wrongly).
  s.inv_grow = s.least ? 1 / grow : 0;
  s.slack = slack + 1e-12 * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  to_frame(p, s.c);
  s.frame_slack = frame_tolerance + 1e-12 * std::max({std::fabs(s.c[0]), std::fabs(s.c[1]), std::fabs(s.c[2])});
  s.best = start;
  s.two = two;
  s.d1 = s.d2 = 1e37;
  s.limit = unbounded;
  s.changes = 0;
  s.pad = s.slack * scale + s.frame_slack;
  // The grid's entries first: true candidates near the answer, so the search prunes early;
  // their two distances bound the second distance from above (the search itself counts every
  // entry once, so the pair found is the scan's).
  if (const int32_t* seed = seeds_of(p)) {
    if (grow > 0)
      for (int k = 0; k < 3; ++k) {
        const Item& t = items[seed[k]];
        const double candidate = grow * distance(p, t.x, t.y, t.z) + t.s;
        if (candidate < s.best) s.best = candidate;
      }
    if (two) {
      const Item &a = items[seed[0]], &b = items[seed[1]];
      s.limit = std::max(distance(p, a.x, a.y, a.z), distance(p, b.x, b.y, b.z));
    }
  }
  refresh(s);
  return s;
}

void BorderTree::search(Search& s) const {
  int k = hinted_leaf(s.p);
  if (k < 0) {
    // A new place: the smallest cell on the way down to the point's leaf beyond whose walls
    // nothing can beat the seeds' values holds every entry that matters.
    search_below(enclosing_node(s), s);
    return;
  }
  // Near the last query: its leaf first, then the siblings on the way up while an entry outside
  // the cell searched so far (no nearer than its wall, no smaller than the least spacing) could
  // win.
  search_below(k, s);
  while (cells[k].parent >= 0 && may_improve_outside(wall_distance(k, s.p), s)) {
    const int up = cells[k].parent;
    search_below(k == up + 1 ? nodes[up].right : up + 1, s);
    k = up;
  }
}

double BorderTree::least(const DPoint3& p, double grow, double start) const {
  if (items.empty()) return start;
  // No entry can go below its own spacing (grow and distances are never negative).
  if (start <= smin_all) return start;
  // No growth: the distance plays no part (0 * d + s is s exactly).
  if (grow == 0) return std::min(start, smin_all + 0.0);
  Search s = start_search(p, grow, start, false);
  search(s);
  return s.best;
}

void BorderTree::nearest2(const DPoint3& p, double& d1, double& d2) const {
  d1 = d2 = 1e37;
  if (items.empty()) return;
  // No least value is sought: a best below every spacing makes no node worth it for that.
  Search s = start_search(p, 0, -unbounded, true);
  search(s);
  d1 = s.d1;
  d2 = s.d2;
}

double BorderTree::least_and_nearest2(const DPoint3& p, double grow, double start, double& d1, double& d2) const {
  d1 = d2 = 1e37;
  if (items.empty()) return start;
  // Without a least value to improve, only the two distances are sought.
  const bool settled = start <= smin_all || grow == 0;
  const double least_value = start <= smin_all ? start : std::min(start, smin_all + 0.0);
  Search s = start_search(p, settled ? 0 : grow, settled ? -unbounded : start, true);
  search(s);
  d1 = s.d1;
  d2 = s.d2;
  return settled ? least_value : s.best;
}

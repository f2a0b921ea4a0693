// Test helper: seeded simple polygons (no two sides meet but neighbours at their shared
// corner), counter-clockwise: lattice polygons of random corners, lattice polygons sorted
// around a centre, star-shaped polygons of random radii and angles, and the outlines of
// random cell clusters on a lattice (a walk that never crosses itself). Lattice polygons are
// tested for simplicity exactly, on their integer corners.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace polygon_generate {

using Points = std::vector<std::pair<double, double>>;
using Lattice = std::vector<std::pair<int64_t, int64_t>>;

// The sign of the turn a -> b -> c (1 left, -1 right, 0 in line).
inline int turn(const std::pair<int64_t, int64_t>& a, const std::pair<int64_t, int64_t>& b,
                const std::pair<int64_t, int64_t>& c) {
  const int64_t x = (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
  return x > 0 ? 1 : x < 0 ? -1 : 0;
}

// True when q lies on the closed segment a-b (a, b, q in line).
inline bool on_segment(const std::pair<int64_t, int64_t>& a, const std::pair<int64_t, int64_t>& b,
                       const std::pair<int64_t, int64_t>& q) {
  return std::min(a.first, b.first) <= q.first && q.first <= std::max(a.first, b.first) &&
         std::min(a.second, b.second) <= q.second && q.second <= std::max(a.second, b.second);
}

// True when the closed segments a-b and c-d have a point in common.
inline bool segments_meet(const std::pair<int64_t, int64_t>& a, const std::pair<int64_t, int64_t>& b,
                          const std::pair<int64_t, int64_t>& c, const std::pair<int64_t, int64_t>& d) {
  const int t1 = turn(a, b, c), t2 = turn(a, b, d), t3 = turn(c, d, a), t4 = turn(c, d, b);
  if (t1 * t2 < 0 && t3 * t4 < 0) return true;
  if (t1 == 0 && on_segment(a, b, c)) return true;
  if (t2 == 0 && on_segment(a, b, d)) return true;
  if (t3 == 0 && on_segment(c, d, a)) return true;
  if (t4 == 0 && on_segment(c, d, b)) return true;
  return false;
}

// Twice the signed area.
inline int64_t twice_area(const Lattice& p) {
  int64_t a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += u.first * v.second - v.first * u.second;
  }
  return a;
}

// True when the closed polygon is simple: corners distinct, no corner of 0 or 360 degrees
// (a side running back over the last), and no two sides meeting but at the corner they share.
inline bool simple(const Lattice& p) {
  const size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (p[i] == p[j]) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto &a = p[i], &b = p[(i + 1) % n], &c = p[(i + 2) % n];
    // In line and turning back: c lies on a-b, or a on b-c.
    if (turn(a, b, c) == 0 && (on_segment(a, b, c) || on_segment(b, c, a))) return false;
  }
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the first corner
      if (segments_meet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  return twice_area(p) != 0;
}

// The corners turned counter-clockwise and scaled by h.
inline Points scaled_ccw(Lattice p, double h) {
  if (twice_area(p) < 0) std::reverse(p.begin(), p.end());
  Points out;
  for (const auto& [x, y] : p) out.push_back({h * static_cast<double>(x), h * static_cast<double>(y)});
  return out;
}

// A simple polygon of `corners` random corners of the k x k lattice, drawn again until simple.
inline Lattice random_lattice_polygon(std::mt19937& rng, int corners, int k) {
  std::uniform_int_distribution<int> at(0, k);
  for (;;) {
    Lattice p;
    for (int i = 0; i < corners; ++i) p.push_back({at(rng), at(rng)});
    if (simple(p)) return p;
  }
}

// A simple polygon of up to `corners` random lattice corners sorted by angle around the
// lattice's centre (corners at the centre or at an angle already taken are dropped); drawn
// again until simple with at least three corners.
inline Lattice sorted_lattice_polygon(std::mt19937& rng, int corners, int k) {
  std::uniform_int_distribution<int> at(0, 2 * k);
  for (;;) {
    std::map<double, std::pair<int64_t, int64_t>> by_angle;
    for (int i = 0; i < corners; ++i) {
      // Coordinates about the centre, on the doubled lattice so that the centre is a point.
      const int64_t x = at(rng) - k, y = at(rng) - k;
      if (x == 0 && y == 0) continue;
      const double angle = std::atan2(static_cast<double>(y), static_cast<double>(x));
      if (by_angle.count(angle) == 0) by_angle[angle] = {x, y};
    }
    Lattice p;
    for (const auto& [angle, q] : by_angle) p.push_back({q.first + k, q.second + k});
    if (simple(p)) return p;
  }
}

// The outline of a cluster of `cells` lattice cells grown from one cell by random neighbours,
// corners only (points in line dropped); drawn again until the outline is one loop through
// no lattice point twice (no hole, no cells touching at a corner only).
inline Lattice cluster_outline(std::mt19937& rng, int cells) {
  for (;;) {
    std::set<std::pair<int64_t, int64_t>> in = {{0, 0}};
    std::vector<std::pair<int64_t, int64_t>> list = {{0, 0}};
    const int64_t dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
    while (static_cast<int>(list.size()) < cells) {
      const auto c = list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
      const int d = std::uniform_int_distribution<int>(0, 3)(rng);
      const std::pair<int64_t, int64_t> n = {c.first + dx[d], c.second + dy[d]};
      if (in.insert(n).second) list.push_back(n);
    }
    // The directed boundary sides, each with the region on its left: cell (x, y) covers
    // [x, x+1] x [y, y+1].
    std::multimap<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>> next;
    auto filled = [&](int64_t x, int64_t y) { return in.count({x, y}) != 0; };
    for (const auto& [x, y] : in) {
      if (!filled(x, y - 1)) next.insert({{x, y}, {x + 1, y}});
      if (!filled(x + 1, y)) next.insert({{x + 1, y}, {x + 1, y + 1}});
      if (!filled(x, y + 1)) next.insert({{x + 1, y + 1}, {x, y + 1}});
      if (!filled(x - 1, y)) next.insert({{x, y + 1}, {x, y}});
    }
    bool once = true;
    for (const auto& [from, to] : next) once = once && next.count(from) == 1;
    if (!once) continue;
    Lattice walk;
    auto at = next.begin()->first;
    do {
      walk.push_back(at);
      at = next.find(at)->second;
    } while (at != walk.front() && walk.size() <= next.size());
    if (walk.size() != next.size()) continue;  // more than one loop: a hole
    Lattice corners;
    const size_t n = walk.size();
    for (size_t i = 0; i < n; ++i)
      if (turn(walk[(i + n - 1) % n], walk[i], walk[(i + 1) % n]) != 0) corners.push_back(walk[i]);
    if (simple(corners)) return corners;
  }
}

// A star-shaped polygon around the origin: `corners` angles drawn at random (at least
// `min_gap` radians apart) and radii in [r_min, 1].
inline Points star_polygon(std::mt19937& rng, int corners, double r_min, double min_gap) {
  std::uniform_real_distribution<double> u(0, 1);
  for (;;) {
    std::vector<double> angles;
    for (int i = 0; i < corners; ++i) angles.push_back(2 * M_PI * u(rng));
    std::sort(angles.begin(), angles.end());
    bool apart = true;
    for (size_t i = 0; i < angles.size(); ++i) {
      const double next = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2 * M_PI;
      apart = apart && next - angles[i] >= min_gap && next - angles[i] < M_PI;
    }
    if (!apart) continue;
    Points p;
    for (const double t : angles) {
      const double r = r_min + (1 - r_min) * u(rng);
      p.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return p;
  }
}

// The corners as text, for a failing case's report.
inline std::string listed(const Points& p) {
  std::ostringstream out;
  out.precision(17);
  for (const auto& [x, y] : p) out << "{" << x << ", " << y << "}, ";
  return out.str();
}

}  // namespace polygon_generate

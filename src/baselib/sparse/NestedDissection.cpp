// Nested dissection by breadth-first level sets (see the header).
#include "sparse/NestedDissection.h"

#include <algorithm>

namespace {

struct Piece {
  std::vector<int> vertices;
  int lo = 0;  // the piece takes the numbers lo .. lo + size - 1
};

class Cutter {
 public:
  Cutter(int n, const std::vector<int>& ptr, const std::vector<int>& adj)
      : ptr_(ptr), adj_(adj), member_(static_cast<size_t>(n), 0), visit_(static_cast<size_t>(n), 0),
        level_(static_cast<size_t>(n), 0) {}

  // Marks the piece's vertices as the ones the searches may enter.
  void enter(const std::vector<int>& vertices) {
    ++tag_;
    for (int v : vertices) member_[static_cast<size_t>(v)] = tag_;
  }

  // Breadth-first search from s inside the entered piece: `out` lists the vertices reached
  // in visiting order, level() their distance from s; returns the largest distance.
  int search(int s, std::vector<int>& out) {
    ++stamp_;
    out.clear();
    out.push_back(s);
    visit_[static_cast<size_t>(s)] = stamp_;
    level_[static_cast<size_t>(s)] = 0;
    for (size_t head = 0; head < out.size(); ++head) {
      const int v = out[head];
      const int next = level_[static_cast<size_t>(v)] + 1;
      for (int e = ptr_[static_cast<size_t>(v)]; e < ptr_[static_cast<size_t>(v) + 1]; ++e) {
        const int w = adj_[static_cast<size_t>(e)];
        if (member_[static_cast<size_t>(w)] != tag_ || visit_[static_cast<size_t>(w)] == stamp_) continue;
        visit_[static_cast<size_t>(w)] = stamp_;
        level_[static_cast<size_t>(w)] = next;
        out.push_back(w);
      }
    }
    return level_[static_cast<size_t>(out.back())];
  }

  bool reached(int v) const { return visit_[static_cast<size_t>(v)] == stamp_; }
  int level(int v) const { return level_[static_cast<size_t>(v)]; }
  int degree(int v) const { return ptr_[static_cast<size_t>(v) + 1] - ptr_[static_cast<size_t>(v)]; }
  bool inside(int w) const { return member_[static_cast<size_t>(w)] == tag_; }
  const std::vector<int>& ptr() const { return ptr_; }
  const std::vector<int>& adj() const { return adj_; }

 private:
  const std::vector<int>& ptr_;
  const std::vector<int>& adj_;
  std::vector<int> member_, visit_, level_;
  int tag_ = 0, stamp_ = 0;
};

}  // namespace

std::vector<int> nested_dissection::order(int n, const std::vector<int>& ptr, const std::vector<int>& adj, int leaf) {
  std::vector<int> result(static_cast<size_t>(std::max(n, 0)), -1);
  if (n <= 0) return result;
  Cutter cut(n, ptr, adj);
  std::vector<Piece> stack(1);
  stack[0].vertices.resize(static_cast<size_t>(n));
  for (int v = 0; v < n; ++v) stack[0].vertices[static_cast<size_t>(v)] = v;
  std::vector<int> reach, trial;
  auto place = [&](const std::vector<int>& vertices, int lo) {
    for (size_t k = 0; k < vertices.size(); ++k) result[static_cast<size_t>(lo) + k] = vertices[k];
  };
  while (!stack.empty()) {
    Piece piece = std::move(stack.back());
    stack.pop_back();
    const std::vector<int>& V = piece.vertices;
    if (V.empty()) continue;
    cut.enter(V);
    int depth = cut.search(V[0], reach);
    if (reach.size() < V.size()) {
      // Two or more connected parts: the part reached first, then the rest, each on its own.
      Piece rest;
      rest.lo = piece.lo + static_cast<int>(reach.size());
      for (int v : V)
        if (!cut.reached(v)) rest.vertices.push_back(v);
      Piece first;
      first.lo = piece.lo;
      first.vertices = reach;
      stack.push_back(std::move(rest));
      stack.push_back(std::move(first));
      continue;
    }
    if (static_cast<int>(V.size()) <= leaf) {
      place(reach, piece.lo);
      continue;
    }
    // A pseudo-peripheral start: restart from the least connected vertex of the last level
    // while the depth grows.
    for (int round = 0; round < 5; ++round) {
      int start = reach.back();
      for (auto it = reach.rbegin(); it != reach.rend() && cut.level(*it) == depth; ++it)
        if (cut.degree(*it) < cut.degree(start)) start = *it;
      const int d = cut.search(start, trial);
      if (d <= depth) {
        cut.search(reach[0], reach);  // the levels of the kept search again
        break;
      }
      depth = d;
      reach.swap(trial);
    }
    if (depth < 2) {
      place(reach, piece.lo);
      continue;
    }
    // The middle level by count, then its vertices next to the level above form the cut.
    std::vector<int> count(static_cast<size_t>(depth) + 1, 0);
    for (int v : reach) ++count[static_cast<size_t>(cut.level(v))];
    // Among the levels that leave 40-60 % of the piece below them, the smallest.
    int middle = 0, best = -1;
    const double size = static_cast<double>(V.size());
    for (int l = 1, below = count[0]; l < depth; below += count[static_cast<size_t>(l)], ++l) {
      const double share = below / size;
      if (share < 0.4 || share > 0.6) continue;
      if (best < 0 || count[static_cast<size_t>(l)] < best) {
        best = count[static_cast<size_t>(l)];
        middle = l;
      }
    }
    if (best < 0) {
      for (int sum = 0; middle <= depth; ++middle) {
        sum += count[static_cast<size_t>(middle)];
        if (2 * sum >= static_cast<int>(V.size())) break;
      }
    }
    middle = std::clamp(middle, 1, depth - 1);
    Piece below, above;
    std::vector<int> separator;
    for (int v : reach) {
      const int l = cut.level(v);
      if (l < middle) {
        below.vertices.push_back(v);
      } else if (l > middle) {
        above.vertices.push_back(v);
      } else {
        bool touches = false;
        for (int e = cut.ptr()[static_cast<size_t>(v)]; e < cut.ptr()[static_cast<size_t>(v) + 1] && !touches; ++e) {
          const int w = cut.adj()[static_cast<size_t>(e)];
          touches = cut.inside(w) && cut.level(w) == middle + 1;
        }
        (touches ? separator : below.vertices).push_back(v);
      }
    }
    below.lo = piece.lo;
    above.lo = piece.lo + static_cast<int>(below.vertices.size());
    place(separator, above.lo + static_cast<int>(above.vertices.size()));
    stack.push_back(std::move(below));
    stack.push_back(std::move(above));
  }
  return result;
}

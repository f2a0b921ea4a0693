// Loops and evaluation order of the direct-dependency graph, without ever forming the
// transitive sets: a chain of n definitions has n^2/2 closure members, its graph n edges.
#include "symbolic/DependencyGraph.h"

#include <algorithm>
#include <utility>

DependencyGraph::DependencyGraph(std::vector<const NVector*> direct) : direct_(std::move(direct)) {}

DependencyGraph::Components DependencyGraph::components() const {
  // Tarjan's algorithm with an explicit stack of frames (a chain of thousands of definitions
  // is as deep): a component is complete only after every component it reaches.
  const int n = count();
  Components c;
  c.of.assign(static_cast<size_t>(n) + 1, 0);
  c.looped.assign(1, 0);
  c.nodes.reserve(static_cast<size_t>(n));
  std::vector<int> index(static_cast<size_t>(n) + 1, 0), low(static_cast<size_t>(n) + 1, 0);
  std::vector<uint8_t> on_stack(static_cast<size_t>(n) + 1, 0);
  std::vector<int> stack;
  struct Frame {
    int node, edge;
  };
  std::vector<Frame> frames;
  int counter = 0;
  for (int root = 1; root <= n; ++root) {
    if (index[root]) continue;
    frames.push_back({root, 0});
    while (!frames.empty()) {
      Frame& f = frames.back();
      const int v = f.node;
      if (f.edge == 0 && !index[v]) {
        index[v] = low[v] = ++counter;
        stack.push_back(v);
        on_stack[v] = 1;
      }
      const NVector& s = *direct_[static_cast<size_t>(v - 1)];
      int next = 0;
      while (f.edge < s.length && !next) {
        const int w = s.data[++f.edge];
        if (w < 1 || w > n) continue;
        if (!index[w]) next = w;
        else if (on_stack[w]) low[v] = std::min(low[v], index[w]);
      }
      if (next) {
        frames.push_back({next, 0});
        continue;
      }
      frames.pop_back();
      if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[v]);
      if (low[v] != index[v]) continue;
      const int component = ++c.count;
      bool looped = false;
      for (int w = 0; w != v;) {
        w = stack.back();
        stack.pop_back();
        on_stack[w] = 0;
        c.of[w] = component;
        c.nodes.push_back(w);
        if (w != v) looped = true;
      }
      for_each_edge(v, [&](int w) { looped = looped || w == v; });
      c.looped.push_back(looped ? 1 : 0);
    }
  }
  return c;
}

std::vector<int> DependencyGraph::evaluation_order(int& stuck) const {
  // The parameters before position i are placed, and each was placed only once nothing it
  // depends on remained after it: the placed set holds everything its members reach, so
  // the parameters an unplaced q reaches past its position are those reached through
  // unplaced ones. lowest[q] caches the lowest of them (0: none, -1: not known). A cached
  // value stays right while that parameter is unplaced, since q's unplaced set only
  // shrinks; it is recomputed from q's direct set once the parameter is placed.
  const int n = count();
  stuck = 0;
  std::vector<int> order(static_cast<size_t>(n) + 1), position(static_cast<size_t>(n) + 1);
  for (int p = 1; p <= n; ++p) order[p] = position[p] = p;
  std::vector<int> lowest(static_cast<size_t>(n) + 1, -1), best(static_cast<size_t>(n) + 1, 0);
  std::vector<int> cursor(static_cast<size_t>(n) + 1, 0);
  std::vector<uint8_t> open(static_cast<size_t>(n) + 1, 0);
  std::vector<int> stack;
  int i = 1;
  auto known = [&](int q) { return lowest[q] == 0 || (lowest[q] > 0 && position[lowest[q]] >= i); };
  // The lowest parameter q reaches through unplaced ones; -1 when a loop is met.
  auto lowest_after = [&](int q) {
    if (known(q)) return lowest[q];
    stack.assign(1, q);
    cursor[q] = best[q] = 0;
    open[q] = 1;
    while (!stack.empty()) {
      const int v = stack.back();
      const NVector& s = *direct_[static_cast<size_t>(v - 1)];
      int deeper = 0;
      for (; cursor[v] < s.length; ++cursor[v]) {
        const int c = s.data[cursor[v] + 1];
        if (c < 1 || c > n || position[c] < i) continue;
        if (open[c]) return -1;
        if (!known(c)) {
          deeper = c;
          break;
        }
        const int candidate = lowest[c] ? std::min(c, lowest[c]) : c;
        best[v] = best[v] ? std::min(best[v], candidate) : candidate;
      }
      if (deeper) {
        stack.push_back(deeper);
        cursor[deeper] = best[deeper] = 0;
        open[deeper] = 1;
        continue;
      }
      lowest[v] = best[v];
      open[v] = 0;
      stack.pop_back();
    }
    return lowest[q];
  };
  for (; i < n; ++i) {
    // Each trade moves position i's parameter down a chain of dependencies, so more than n
    // trades at one position mean a loop.
    for (int trades = 0;; ++trades) {
      const int q = order[i];
      const int d = trades > n ? -1 : lowest_after(q);
      if (d < 0) {
        for (int v : stack) open[v] = 0;
        stuck = q;
        return {};
      }
      if (!d) break;
      const int pd = position[d];
      order[i] = d;
      order[pd] = q;
      position[d] = i;
      position[q] = pd;
    }
  }
  return std::vector<int>(order.begin() + 1, order.end());
}

// The graph of the parameter table's direct dependencies: node p (1..count) has an edge to
// every member of its direct set that is itself a node. The table reads its loops (strongly
// connected components, sinks first) and its evaluation order from it, each in time linear
// in the nodes and edges (the order also in the swaps its rule makes).
#pragma once

#include <cstdint>
#include <vector>

#include "vector/NVector.h"

class DependencyGraph {
public:
  // direct[p - 1] is node p's ascending set of direct dependencies (not owned; members
  // outside 1..count are no nodes and carry no edges).
  explicit DependencyGraph(std::vector<const NVector*> direct);

  int count() const { return static_cast<int>(direct_.size()); }

  struct Components {
    std::vector<int> of;          // [p]: the component of node p, 1-based ([0] unused)
    std::vector<uint8_t> looped;  // [c]: component c lies on a loop (more than one node, or a self edge)
    std::vector<int> nodes;       // every node, component 1's first, then component 2's, ...
    int count = 0;
  };
  // Components numbered so that every component reached from c has a smaller number.
  Components components() const;

  // The evaluation order of a graph without loops: positions 1..count start as 1..count; at
  // each position i in turn, while the parameter q there depends (through any chain) on a
  // parameter placed after i, the lowest-numbered such parameter d trades places with q and
  // position i is examined again with d. The result lists parameters by position (element
  // 0 is position 1). A loop stops the rule: the result is then empty and stuck names the
  // parameter at the position that could not be filled.
  std::vector<int> evaluation_order(int& stuck) const;

private:
  // The members of p's set that are nodes, by callback.
  template <class F>
  void for_each_edge(int p, F&& f) const {
    const NVector& s = *direct_[static_cast<size_t>(p - 1)];
    for (int k = 1; k <= s.length; ++k) {
      const int q = s.data[k];
      if (q >= 1 && q <= count()) f(q);
    }
  }
  std::vector<const NVector*> direct_;
};

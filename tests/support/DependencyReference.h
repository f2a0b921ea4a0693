// Test helper: the parameter table's dependency rules in their plain form, on a graph given
// as direct sets: closure by repeated passes until no set grows, the first parameter found
// in its own closure with its chain, and the evaluation order by trading places. Slow
// (a chain of n costs about n^4) but a direct reading of the rules, for comparing answers.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

struct DependencyReference {
  // direct[p] for p = 1..n (direct[0] unused); members outside 1..n carry no edges.
  explicit DependencyReference(const std::vector<std::vector<int>>& direct)
      : n(static_cast<int>(direct.size()) - 1), closure(direct.size()) {
    for (int p = 1; p <= n; ++p) closure[p].insert(direct[p].begin(), direct[p].end());
    for (bool grew = true; grew;) {
      grew = false;
      for (int p = 1; p <= n; ++p) {
        const size_t before = closure[p].size();
        const std::set<int> members = closure[p];
        for (int q : members)
          if (q >= 1 && q <= n) closure[p].insert(closure[q].begin(), closure[q].end());
        grew = grew || closure[p].size() != before;
      }
    }
    for (int p = 1; p <= n && !looped; ++p)
      if (closure[p].count(p)) looped = p;
  }

  // The members of the loop's chain: p's closure from its lowest member up to p.
  std::vector<int> chain() const {
    std::vector<int> members;
    for (int q : closure[looped]) {
      members.push_back(q);
      if (q == looped) break;
    }
    return members;
  }

  std::vector<int> order() const {
    std::vector<int> order(n + 1), position(n + 1);
    for (int p = 1; p <= n; ++p) order[p] = position[p] = p;
    for (int i = 1; i < n; ++i)
      for (;;) {
        const int q = order[i];
        int d = 0;
        for (int m : closure[q])
          if (m >= 1 && m <= n && position[m] > i) {
            d = m;
            break;
          }
        if (!d) break;
        const int pd = position[d];
        order[i] = d;
        order[pd] = q;
        position[d] = i;
        position[q] = pd;
      }
    return std::vector<int>(order.begin() + 1, order.end());
  }

  int n;
  std::vector<std::set<int>> closure;
  int looped = 0;  // the lowest parameter in its own closure, 0 when none
};

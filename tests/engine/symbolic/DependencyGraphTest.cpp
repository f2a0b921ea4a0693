// The direct-dependency graph against the plain rules (support/DependencyReference.h):
// loops found exactly where a parameter is in its own closure, components numbered after
// what they reach, and the evaluation order trade for trade, on hand-made and random graphs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/DependencyReference.h"
#include "symbolic/DependencyGraph.h"

namespace {

using Sets = std::vector<std::vector<int>>;  // [p]: direct set, [0] unused

// The graph over NVector copies of the sets (ascending, as the table keeps them).
struct Built {
  explicit Built(const Sets& sets) : vectors(sets.size() - 1) {
    std::vector<const NVector*> direct;
    for (size_t p = 1; p < sets.size(); ++p) {
      for (int q : sets[p]) vectors[p - 1].insert_sorted(q);
      direct.push_back(&vectors[p - 1]);
    }
    graph = std::make_unique<DependencyGraph>(std::move(direct));
  }
  std::vector<NVector> vectors;
  std::unique_ptr<DependencyGraph> graph;
};

// Checks one graph against the reference; a label names it in failures.
void check(const Sets& sets, const std::string& label) {
  SCOPED_TRACE(label);
  const DependencyReference ref(sets);
  Built b(sets);
  const DependencyGraph::Components c = b.graph->components();
  const int n = ref.n;
  for (int p = 1; p <= n; ++p) {
    EXPECT_EQ(c.looped[c.of[p]] != 0, ref.closure[p].count(p) != 0) << "parameter " << p;
    for (int q : sets[p]) {
      if (q < 1 || q > n) continue;
      const bool same_loop = ref.closure[p].count(q) && ref.closure[q].count(p);
      EXPECT_TRUE(same_loop ? c.of[q] == c.of[p] : c.of[q] < c.of[p]) << p << " uses " << q;
    }
  }
  int stuck = 0;
  const std::vector<int> order = b.graph->evaluation_order(stuck);
  if (ref.looped) {
    EXPECT_TRUE(order.empty() || stuck == 0);
    return;
  }
  EXPECT_EQ(stuck, 0);
  EXPECT_EQ(order, ref.order());
}

// n parameters with random direct sets; edges only to lower ranks of a random ranking when
// loops are not wanted.
Sets random_graph(std::mt19937& random, int n, int edges, bool loops) {
  std::vector<int> rank(n + 1);
  for (int p = 1; p <= n; ++p) rank[p] = p;
  std::shuffle(rank.begin() + 1, rank.end(), random);
  Sets sets(n + 1);
  std::uniform_int_distribution<int> pick(1, n);
  for (int e = 0; e < edges; ++e) {
    int a = pick(random), b = pick(random);
    if (a == b) continue;
    if (!loops && rank[a] < rank[b]) std::swap(a, b);
    sets[a].push_back(b);
  }
  return sets;
}

}  // namespace

TEST(DependencyGraphTest, HandMadeGraphsFollowThePlainRules) {
  struct Case {
    const char* name;
    Sets sets;
  };
  const Case cases[] = {
      {"one", {{}, {}}},
      {"chain forward", {{}, {}, {1}, {2}, {3}, {4}}},
      {"chain backward", {{}, {2}, {3}, {4}, {5}, {}}},
      {"diamond", {{}, {}, {1}, {1}, {2, 3}}},
      {"diamond upside down", {{}, {2, 3}, {4}, {4}, {}}},
      {"later use", {{}, {}, {4}, {}, {}}},
      {"crossed", {{}, {6, 8}, {3}, {8}, {1, 5}, {}, {}, {}, {}}},
      {"members outside the table", {{}, {0, 2, 9}, {}, {70}}},
      {"two in a loop", {{}, {2}, {1}}},
      {"loop below a chain", {{}, {2}, {3}, {4}, {2}}},
      {"two loops", {{}, {}, {3}, {2}, {5}, {6}, {4, 1}}},
  };
  for (const Case& c : cases) check(c.sets, c.name);
}

TEST(DependencyGraphTest, RandomGraphsFollowThePlainRules) {
  std::mt19937 random(84);
  for (int k = 0; k < 400; ++k) {
    const int n = 2 + k % 15;
    const bool loops = k % 4 == 3;
    check(random_graph(random, n, (k % 7) * n / 2, loops), "graph " + std::to_string(k));
  }
}

TEST(DependencyGraphTest, ALoopStopsTheOrderAtItsPosition) {
  // With the loop not reported first, the order rule meets it: 1 uses 2 and 2 uses 1.
  Built b({{}, {2}, {1}});
  int stuck = 0;
  EXPECT_TRUE(b.graph->evaluation_order(stuck).empty());
  EXPECT_EQ(stuck, 1);
}

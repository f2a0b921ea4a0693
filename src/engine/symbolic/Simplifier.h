// The expression simplifier: rewrites a tree into an equal, smaller and more regular one
// (constants folded, signs moved outward, zeros and ones dropped, explicit complex, vector
// and tensor arithmetic reduced to their parts). Every node is iterated to a fixed point.
// Operations run on a rewriting context; each takes a change byte that it sets (never
// clears) when it changed something, and returns the new root for the caller to store.
#pragma once

#include <atomic>
#include <cstdint>

class Modifier;
class Tree;

namespace Simplifier {
// The entry: the tree untouched when the problem's DONTSIMPLIFY selector is on, the tree is
// null or its root carries the DONTSIMPLIFY bit; else the core. The first form reports in
// the context's own changed byte.
Tree* simplify(Modifier& m, Tree* tree);
Tree* simplify(Modifier& m, Tree* tree, uint8_t& flag);
// The core loop (tree not null).
Tree* simplifier(Modifier& m, Tree* tree, uint8_t& flag);

// Arithmetic rule families.
Tree* negations(Modifier& m, Tree* node, uint8_t& flag);
Tree* mult_signs(Modifier& m, Tree* node, uint8_t& flag);
Tree* products(Modifier& m, Tree* node, uint8_t& flag);
Tree* quotients(Modifier& m, Tree* node, uint8_t& flag);
bool left_cancel(Tree* node, const Tree* factor);
bool right_cancel(Tree* node, const Tree* factor);
Tree* sums(Modifier& m, Tree* node, uint8_t& flag);
Tree* differences(Modifier& m, Tree* node, uint8_t& flag);

// Constant folding.
double funeval(const Tree* node, double x);
// The square root of a constant as the evaluator takes it: -sqrt(-x) for a negative x.
double funeval_sqrt(double x);
double funeval2(const Tree* node, double x, double y);
Tree* relations(Modifier& m, Tree* node, uint8_t& flag);
Tree* intpowers(Modifier& m, Tree* node, uint8_t& flag);
Tree* powerfuns(Modifier& m, Tree* node, uint8_t& flag);

// Structure rules.
Tree* vectorize(Modifier& m, Tree* tree);
Tree* tensorize(Modifier& m, Tree* tree);
Tree* complexify(Modifier& m, Tree* tree);
Tree* v_select(Modifier& m, Tree* node, uint8_t& flag);
Tree* t_select(Modifier& m, Tree* node, uint8_t& flag);
Tree* t_transpose(Modifier& m, Tree* node, uint8_t& flag);
Tree* v_products(Modifier& m, Tree* node, uint8_t& flag);
Tree* vtdot(Modifier& m, Tree* v, Tree* t, bool transposed);
Tree* ttdot(Modifier& m, Tree* a, Tree* b);

// When set, every repeated pass walks all children again, as the plain rule does (tests
// compare both forms); by default children that came back settled are not walked again.
extern std::atomic<bool> full_rewalks;

// Helpers shared by the rule files.
bool is_constant(const Tree* t);
// Replaces node by one of its children (k), freeing the rest; the caller stores the result.
Tree* keep(Tree* node, int k);
}  // namespace Simplifier

// The expression simplifier: rewrites a tree to a simpler equal one, setting the context's
// changed flag when anything changed. The entry points the rest of the analysis calls.
#pragma once

class Modifier;
class Tree;

namespace Simplifier {
// The simplified tree (the new root; the caller stores it in place of the one it passed).
Tree* simplify(Modifier& m, Tree* tree);
// The tree with complex values made explicit (Complex Value nodes) where they can be.
Tree* complexify(Modifier& m, Tree* tree);
}  // namespace Simplifier

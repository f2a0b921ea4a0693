// Structural equality of trees, as the common-subexpression pass and the simplifier read it:
// commutative operators match either way round, volatile leaves (Random, eigenvalue and
// table-entry leaves and the like) never match. Iterates along the last compared child.
#include "base/BString.h"
#include "expr/Tree.h"

using namespace treeop;

namespace {

// Leaves: equal by their payload, or never (leaves that stand for values that may change
// between two uses).
bool same_leaf(const Tree* a, const Tree* b) {
  // The caller has already found the operators and the derivative tags equal, so a->op speaks for
  // both leaves and only the payload is left to compare.
  switch (a->op) {
    case undef: case realzero: case stageval: case voljac: case Rlambda: case Ilambda:
    case mode: case dotwate: case scalesize: case cellsize:
      return true;
    case realval:
      // This is plain floating-point equality: 0.0 matches -0.0, and two separate NaN leaves do
      // not match.
      return a->val == b->val;
    case coordop: case fargop: case globalmin: case globalmax: case timemin: case timemax:
    case areaint: case volint: case surfint: case bdryint: case timeint: case deltat:
    case sumvar:
    // The derivative tags of these were compared with the other tags already.
    case jump: case arrayref: case matrixref: case param: case stageparam: case febasis:
    case tableval: case fitfun: case SAVE: case LUMP: case valop: case errorval:
    case varble: case vardot: case globalvar: case globaldot:
      return a->index == b->index;
    case oldvarble:
      // Here idat is part of the identity too: two leaves with the same index but different idat
      // are different values.
      return a->index == b->index && a->idat == b->idat;
    case gminspot: case gmaxspot: case tminspot: case tmaxspot:
      return a->index == b->index && a->dc1 == b->dc1;
    case treestring: {
      // Strings are compared by content, not by pointer, and a missing refname counts as the empty
      // string.
      BString empty;
      const BString& sa = a->refname ? *a->refname : empty;
      const BString& sb = b->refname ? *b->refname : empty;
      return sa.compare(sb) == 0;
    }
    case xferval:
      return a->index == b->index && a->idat == b->idat;
    default:
      // An operator not listed above is never equal to another node of its kind. A new leaf
      // operator is thus kept unshared until it gets a case here.
      return false;
  }
}

// Argument chains of two calls, link by link until either ends.
bool same_chain(const Tree* a, const Tree* b) {
  // Each link holds its argument in left and the next link in right. A null link or a realzero
  // ends the chain, and so does a link with fewer than two leaves.
  auto ends = [](const Tree* link) { return !link || link->op == realzero; };
  while (!ends(a) && !ends(b)) {
    if (!Tree::same_tree(a->left, b->left)) return false;
    a = a->nleaf >= 2 ? a->right : nullptr;
    b = b->nleaf >= 2 ? b->right : nullptr;
  }
  return true;
}

}  // namespace

// Recursion is spent on the earlier children and the last one is handled by the loop, so a long
// chain of right operands does not deepen the stack.
bool Tree::same_tree(const Tree* a, const Tree* b) {
  for (;;) {
    // Identity is tested first, so even a volatile leaf equals itself, and two null pointers count
    // as equal.
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->op != b->op) {
      // A reference matches the very node it points at, by address. A structurally equal copy of
      // that node does not match it.
      if (a->op == subref) return a->left == b;
      if (b->op == subref) return b->left == a;
      return false;
    }
    // Tags are compared for every group here. For derivops this is the only check on the
    // coordinates: derivatives of one operand with dc1 of 1 and of 2 part at this line.
    if (a->tags() != b->tags() || a->group > weirdops) return false;
    const bool commutes = tree_op(a->op).Commute & 1;
    switch (a->group) {
      case leafops:
        return same_leaf(a, b);
      case unops:
        // Two separate random calls must not be merged into one value, even with equal arguments.
        if (a->op == randomf) return false;
        // For these operators index is part of the meaning, for example the exponent of intpower:
        // u^2 and u^3 have equal operands but differ in index.
        if ((a->op == intpower || (a->op >= besjop && a->op <= beskop) || a->op == arrayix) &&
            a->index != b->index)
          return false;
        a = a->left;
        b = b->left;
        continue;
      case binops:
        if (a->op == matrixix) {
          if (a->index != b->index || !same_tree(a->left, b->left)) return false;
          a = a->right;
          b = b->right;
          continue;
        }
        // Example for a commuting operator, (p,q) against (q,p): p against q fails here, then p
        // matches the right operand of b, and the loop goes on with q against q. The swapped order
        // is tried only when the left operands differ. Once they match, the right operands decide.
        if (same_tree(a->left, b->left)) {
          a = a->right;
          b = b->right;
          continue;
        }
        if (!commutes || !same_tree(a->left, b->right)) return false;
        a = a->right;
        b = b->left;
        continue;
      case integrops:
        if (a->index != b->index || a->dc1 != b->dc1) return false;
        a = a->left;
        b = b->left;
        continue;
      case derivops:
        a = a->left;
        b = b->left;
        continue;
      case complexops:
      case vectorops: {
        // Operator and tags settle these three, so their children are not looked at.
        if (a->op == complex0 || a->op == nullvector || a->op == unormop) return true;
        // Vectors of different length are unequal, and the check also keeps child(k) within the
        // leaves of both nodes.
        if (a->nleaf != b->nleaf) return false;
        bool all = true;
        for (int k = 1; k <= a->nleaf && all; ++k) all = same_tree(a->child(k), b->child(k));
        if (all) return true;
        if (!commutes || a->nleaf < 2 || !same_tree(a->left, b->right)) return false;
        a = a->right;
        b = b->left;
        continue;
      }
      default:  // weirdops
        switch (a->op) {
          case ifthen: case swageif: case rampif:
            // The condition sits in extra, the first branch in left and the second in right.
            if (!same_tree(a->extra, b->extra) || !same_tree(a->left, b->left)) return false;
            a = a->right;
            b = b->right;
            continue;
          case pointvec: case pointval: case sumop: case cylspec:
            if (!same_tree(a->left, b->left) || !same_tree(a->right, b->right)) return false;
            a = a->extra;
            b = b->extra;
            continue;
          case evalop:
            if (!same_tree(a->left, b->left)) return false;
            a = a->right;
            b = b->right;
            continue;
          case movepoint:
            return a->index == b->index;
          case nodexyz:
            // kdat shares storage with right, so it is compared as a number and must not be walked
            // as a child.
            return a->kdat == b->kdat && same_tree(a->left, b->left);
          case function:
            // The argument count has to agree before the chains are compared, because same_chain
            // stops as soon as either chain ends.
            return a->index == b->index && a->nleaf == b->nleaf && same_chain(a->left, b->left);
          case subref:
            // Two references are equal when they share one target node. The targets are not
            // compared by structure.
            return a->left == b->left;
          // Operators without a case above, such as subdef and argchain, are equal only to
          // themselves, through the identity test at the top of the loop.
          default:
            return false;
        }
    }
  }
}

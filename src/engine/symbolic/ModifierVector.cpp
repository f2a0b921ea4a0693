// Vector operators of explicit vectors and tensors expanded by the coordinate metric. The
// expansions come with the metric; until then each returns its node unchanged, which the
// simplifier reads as "nothing expanded".
#include "expr/Tree.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Modifier.h"

Tree* Modifier::dervec(Tree* node) { return node; }
Tree* Modifier::expand_vdiv(Tree* node) { return node; }
Tree* Modifier::expand_grad(Tree* node) { return node; }
Tree* Modifier::expand_vcurl(Tree* node) { return node; }
Tree* Modifier::del2vec(Tree* node) { return node; }
Tree* Modifier::expand_vecops(Tree* node) { return node; }

// Until the metric exists every problem is cartesian: the unit vectors are constant and the
// derivative of a vector is the vector of its components' derivatives.
Tree* Modifier::dervec_shell(Tree* node, int k) {
  for (int c = 1; c <= 3; ++c)
    if (node->child(c)) node->child(c) = Differentiator::differentiate(*this, node->child(c), k);
  return node;
}

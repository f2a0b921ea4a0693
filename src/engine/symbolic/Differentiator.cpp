// The differentiator's driver: dispatch by operator group, the derivative tags, the
// expansion of Derivative nodes and the gradient helpers. The rules of leaves are in
// DifferentiatorLeaves.cpp, those of unary and binary operators in DifferentiatorRules.cpp.
#include "symbolic/Differentiator.h"

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace Differentiator {

namespace {
constexpr const char* cannot_text = "Can't Differentiate This Function";
constexpr const char* too_many_text = "TOO MANY DERIVATIVES";

// Slot k of node replaced by its derivative.
void child_derivative(Modifier& m, Tree* node, int k, int a) {
  // differentiate consumes the child, so the slot must take the returned root. An empty slot stays
  // empty.
  node->child(k) = differentiate(m, node->child(k), a);
}

// Rules for complex operators. Real part, imaginary part and conjugate are linear, so the operator
// stays and only its operand is differentiated.
Tree* differ_complex(Modifier& m, Tree* t, int a) {
  switch (t->op) {
    case complex0: return t;
    case complexval:
      child_derivative(m, t, 1, a);
      child_derivative(m, t, 2, a);
      return t;
    case realpart: case imagpart: case conjg: child_derivative(m, t, 1, a); return t;
    case cexpop: case cexpop2: return differ_cexp(m, t, a);
    case cargop: {
      // arg(complex(a, b)) = atan2(b, a): the Complex Value node is reused, parts swapped.
      Tree* c = t->left;
      if (!c || c->op != complexval) cannot(t);
      // The operand is unlinked first, so that freeing the outer node cannot reach the tree still
      // in use.
      t->left = nullptr;
      Tree::free_node(t);
      std::swap(c->left, c->right);
      Tree::set_op(c, atan2op);
      return differ_binop(m, c, a);
    }
    case cabsop: case cabs2: return differ_vlength(m, t, a);
    case csqrtop: {
      if (!t->left || t->left->op != complexval) cannot(t);
      // Simplification has to turn the root into a Complex Value node, whose two parts are then
      // differentiated separately; any other outcome has no rule.
      t = Simplifier::simplify(m, t);
      if (t->op != complexval) cannot(t);
      child_derivative(m, t, 1, a);
      child_derivative(m, t, 2, a);
      return t;
    }
    default: cannot(t);
  }
}

Tree* differ_vector(Modifier& m, Tree* t, int a) {
  switch (t->op) {
    case nullvector: return t;
    case vector:
      // Coordinate and time codes go to the modifier's dervec_shell; the remaining codes are
      // applied to each component in place.
      if (a >= 1) return m.dervec_shell(t, a);
      for (int k = 1; k <= 3; ++k)
        if (t->child(k)) child_derivative(m, t, k, a);
      return t;
    case vdot: case vcross: {
      // Product rule: N(L, R') + N(L', R).
      Tree* copy = Tree::copy_tree(t);
      child_derivative(m, t, 2, a);
      child_derivative(m, copy, 1, a);
      return node2(addop, t, copy, t);
    }
    case vecleng: case vecleng2: return differ_vlength(m, t, a);
    case vxcomp: case vycomp: case vzcomp: case vncomp: case vtcomp:
      child_derivative(m, t, 1, a);
      return t;
    // The unit normal is treated as constant, so its derivative is the null vector in the same
    // node.
    case unormop:
      Tree::free_children(t);
      Tree::set_op(t, nullvector);
      return t;
    default: cannot(t);
  }
}

Tree* differ_special(Modifier& m, Tree* t, int a) {
  switch (t->op) {
    // Only the two branches are differentiated; the condition in the third slot stays as it is.
    case ifthen:
      child_derivative(m, t, 1, a);
      child_derivative(m, t, 2, a);
      return t;
    case swageif: case rampif: return differ_switch(m, t, a);
    case fuzzop: case fuzzdif: return differ_fuzz(m, t, a);
    case floorop: case ceilop: {
      // The derivative form (index 1) over (L - R, W, (L - R)').
      Tree* difference = node2(subop, t->left, t->right, t);
      // Each slot is read before it is overwritten: L and R are already in the difference, and W
      // moves right before extra is replaced. The derivative is taken of a copy, because the
      // difference itself stays in slot 1.
      t->index = 1;
      t->left = difference;
      t->right = t->extra;
      t->extra = differentiate(m, Tree::copy_tree(difference), a);
      return t;
    }
    case pointval: case nodexyz: case function: case bxposop: case byposop: case bzposop:
      return constant(t, 0);
    case sumop: child_derivative(m, t, 3, a); return t;
    case evalop:
      // Only coordinate and time codes reach the operand; for a dependent variable the value
      // counts as constant.
      if (a < 1) return constant(t, 0);
      child_derivative(m, t, 1, a);
      return t;
    case kkkxyz:
      for (int k = 1; k <= 3; ++k)
        if (t->child(k)) child_derivative(m, t, k, a);
      return t;
    case cylspec:
      // A first code is recorded in dc1 and a second in dc2, so codes 1 then 2 leave dc1 = 1 and
      // dc2 = 2.
      if (a < 0) return constant(t, 0);
      (t->dc1 ? t->dc2 : t->dc1) = static_cast<uint8_t>(a);
      return t;
    default: cannot(t);
  }
}

// The derivative before the final simplification.
Tree* differ(Modifier& m, Tree* t, int a) {
  switch (t->group) {
    case leafops: return differ_leafop(m, t, a);
    case unops: return differ_unop(m, t, a);
    case binops: return differ_binop(m, t, a);
    case integrops: child_derivative(m, t, 1, a); return t;
    case derivops: {
      if (t->op != deriv) cannot(t);
      // Tags are applied from dc3 down to dc1, oldest first as tag_deriv stores them, and code a
      // comes last.
      Tree* s = detach(t, 1);
      if (t->dc3) s = differentiate(m, s, t->dc3);
      if (t->dc2) s = differentiate(m, s, t->dc2);
      if (t->dc1) s = differentiate(m, s, t->dc1);
      Tree::free_node(t);
      return differentiate(m, s, a);
    }
    case complexops: return differ_complex(m, t, a);
    case vectorops: return differ_vector(m, t, a);
    case weirdops: return differ_special(m, t, a);
    default: cannot(t);
  }
}
}  // namespace

void cannot(const Tree* node) { Parse_Error(node, cannot_text); }

// The new node takes over the operand and copies the source range, so later errors still point at
// the original text.
Tree* node1(int op, Tree* operand, const Tree* at) {
  Tree* n = Tree::make(op);
  n->left = operand;
  n->where = at->where;
  return n;
}

Tree* node2(int op, Tree* left, Tree* right, const Tree* at) {
  Tree* n = node1(op, left, at);
  n->right = right;
  return n;
}

// Rewrites the node in place, so the pointer the caller holds stays valid as the result.
Tree* constant(Tree* node, double x) {
  Tree::make_constant(node, x);
  return node;
}

Tree* detach(Tree* node, int k) {
  Tree* c = node->child(k);
  node->child(k) = nullptr;
  return c;
}

// Nested calls simplify their own subtrees as they return. depth is raised only around the rules
// and restored before simplification; a null tree returns without touching it.
Tree* differentiate(Modifier& m, Tree* tree, int a) {
  TRACE_ROUTINE("Differentiator::differentiate");
  if (!tree) return tree;
  ++m.depth;
  Tree* result = differ(m, tree, a);
  --m.depth;
  return Simplifier::simplify(m, result);
}

void tag_deriv(Tree* node, int a) {
  // A variable's code is negative and stored as its positive number: -3 gives du1 = 3. There is
  // one such slot, so a second variable is an error.
  if (a <= 0) {
    if (node->du1) Exec_Error(too_many_text);
    node->du1 = static_cast<uint8_t>(-a);
    return;
  }
  // The newest code enters at dc1 and older ones shift up: codes 1, 2, 3 leave dc1 = 3, dc2 = 2,
  // dc3 = 1, and a fourth is an error. dc3 is tested innermost because it fills only after the
  // other two.
  if (node->dc1) {
    if (node->dc2) {
      if (node->dc3) Exec_Error(too_many_text);
      node->dc3 = node->dc2;
    }
    node->dc2 = node->dc1;
  }
  node->dc1 = static_cast<uint8_t>(a);
}

Tree* differ_tree(Modifier& m, Tree* t) {
  if (!t) return t;
  // A Derivative directly over a fargop keeps its node and tags instead of being expanded.
  if (t->op == deriv && !(t->left && t->left->op == fargop)) {
    Tree* q = detach(t, 1);
    // The tags are copied out before the node holding them is freed. Coordinates are then applied
    // oldest first and the variable last, its sign restored.
    const int c1 = t->dc1, c2 = t->dc2, c3 = t->dc3, u1 = t->du1;
    Tree::free_node(t);
    if (c3) q = differentiate(m, q, c3);
    if (c2) q = differentiate(m, q, c2);
    if (c1) q = differentiate(m, q, c1);
    if (u1) q = differentiate(m, q, -u1);
    t = q;
  }
  // The walk continues below the new root, so Derivative nodes deeper in the tree are expanded
  // too.
  if (t->group != leafops)
    for (int k = 1; k <= t->nleaf; ++k)
      if (t->child(k)) t->child(k) = differ_tree(m, t->child(k));
  return t;
}

// Differentiates a fresh copy for each coordinate, since differentiate consumes its tree and the
// function must survive.
Tree* gradient3(Modifier& m, const Tree* function) {
  TRACE_ROUTINE("Differentiator::gradient3");
  Tree* parts[3];
  for (int k = 1; k <= 3; ++k)
    parts[k - 1] = Simplifier::simplify(m, differentiate(m, Tree::copy_tree(function), k));
  Tree* v = Tree::make(parts[0], parts[1], parts[2]);
  Classifier::classify_rhs(m, v);
  // The Vector argument is the class given to febasis leaves inside the components.
  Classifier::classify_value(m, v, Tree::Vector);
  return v;
}

Tree* gradient3_vector(Modifier& m, const Tree* gradient) {
  TRACE_ROUTINE("Differentiator::gradient3");
  // (f_xx, f_xy, f_yy): the first component by X and by Y, the second by Y.
  const Tree* fx = gradient->child(1);
  const Tree* fy = gradient->child(2);
  // Three parts suffice for the second derivatives, as the mixed one is taken once, from the X
  // component by Y. Copies keep the given gradient intact.
  Tree* parts[3] = {differentiate(m, Tree::copy_tree(fx), 1),
                    differentiate(m, Tree::copy_tree(fx), 2),
                    differentiate(m, Tree::copy_tree(fy), 2)};
  for (Tree*& p : parts) p = Simplifier::simplify(m, p);
  Tree* v = Tree::make(parts[0], parts[1], parts[2]);
  Classifier::classify_rhs(m, v);
  Classifier::classify_value(m, v, Tree::Vector);
  return v;
}

}  // namespace Differentiator

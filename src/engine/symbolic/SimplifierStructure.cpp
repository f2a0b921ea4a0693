// Simplifier structure rules: explicit vector, tensor and complex structure pulled up to the
// root of an expression, component selection and transposes of explicit vectors and tensors,
// and dot, cross and component products of explicit vectors and tensors.
#include <utility>

#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/ClassifierFrames.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace Simplifier {

namespace {

constexpr const char* simplifier_name = "Expression Simplifier";

Tree* binary(int op, Tree* a, Tree* b) {
  Tree* n = Tree::make(op);
  n->left = a;
  n->right = b;
  return n;
}

// A deep copy of a parameter's definition for the context's compartment, null when none.
Tree* definition_copy(Modifier& m, const Tree* leaf) {
  Parameter& p = Classifier::params(m);
  if (leaf->index < 1 || leaf->index > p.count) return nullptr;
  return Tree::copy_tree(p.compartment_definition(leaf->index, m.compartment));
}

Tree* simplified(Modifier& m, Tree* t) {
  uint8_t scratch = 0;
  return simplify(m, t, scratch);
}

// A leaf parameter replaced by its rewritten definition when that has the wanted operator.
template <class Walk>
Tree* expand_param(Modifier& m, Tree* leaf, int wanted, Walk walk) {
  Tree* copy = definition_copy(m, leaf);
  if (!copy) return leaf;
  copy = walk(m, copy);
  if (copy && copy->op == wanted) {
    Free_Tree(&leaf);
    return copy;
  }
  Free_Tree(&copy);
  return leaf;
}

// An explicit 3x3 tensor of explicit 3-component rows: the only ones transposed in place.
bool square_tensor(const Tree* t) {
  if (!t || t->op != tensor || t->nleaf != 3) return false;
  for (int i = 1; i <= 3; ++i)
    if (!t->child(i) || t->child(i)->op != vector || t->child(i)->nleaf != 3) return false;
  return true;
}

// An explicit tensor of at most three explicit rows of at most three components is filled out
// to 3x3 with zeros (a two-row tensor of a 2D script, its rows written as points of two
// coordinates, its third row the null vector), so that its products see every entry. False,
// and no entry added, when a row is not an explicit vector after vectorizing.
bool fill_tensor(Modifier& m, Tree* t) {
  if (!t || t->op != tensor || t->nleaf > 3) return false;
  for (int i = 1; i <= t->nleaf; ++i) {
    Tree*& row = t->child(i);
    if (!row || row->op == nullvector || row->op == realzero) continue;
    row = vectorize(m, row);
    if (row->op != vector || row->nleaf > 3) return false;
  }
  for (int i = 1; i <= 3; ++i) {
    Tree*& row = t->child(i);
    if (i > t->nleaf || !row || row->op != vector) {
      // A missing row or a zero row (the null vector) becomes a row of zeros.
      if (i <= t->nleaf) Free_Tree(&row);
      row = Tree::make(vector);
    }
    for (int j = 1; j <= 3; ++j)
      if (j > row->nleaf || !row->child(j)) row->child(j) = Tree::make(0.0);
    row->nleaf = 3;
  }
  t->nleaf = 3;
  return true;
}

// An explicit vector of fewer than three components, a product's partner of a filled tensor,
// gets zero components up to three.
void fill_vector(Tree* v) {
  if (!v || v->op != vector || v->nleaf > 3) return;
  for (int j = 1; j <= 3; ++j)
    if (j > v->nleaf || !v->child(j)) v->child(j) = Tree::make(0.0);
  v->nleaf = 3;
}

void transpose(Tree* t) {
  for (int i = 1; i <= 3; ++i)
    for (int j = i + 1; j <= 3; ++j) std::swap(t->child(i)->child(j), t->child(j)->child(i));
}

// -(structure) becomes the structure of negated parts: the Negate node moves onto the first
// part, new Negate nodes wrap the others.
Tree* negate_parts(Tree* t, int structure) {
  if (t->op != negateop || t->left->op != structure) return t;
  Tree* s = t->left;
  t->left = s->left;
  s->left = t;
  for (int k = 2; k <= s->nleaf; ++k) s->child(k) = Tree::new_unop(s->child(k), negateop);
  return s;
}

}  // namespace

Tree* vectorize(Modifier& m, Tree* t) {
  if (!t) return t;
  switch (t->group) {
    case leafops:
      return t->op == param ? expand_param(m, t, vector, vectorize) : t;
    case unops:
      t->left = vectorize(m, t->left);
      return negate_parts(t, vector);
    case binops: {
      t->left = vectorize(m, t->left);
      t->right = vectorize(m, t->right);
      const bool lv = t->left->op == vector, rv = t->right->op == vector;
      if (t->op == addop || t->op == subop) t = simplified(m, t);
      else if (t->op == mulop && rv && !lv) t = Tree::distribute_left(t);
      else if (t->op == mulop && lv && !rv) t = Tree::distribute_right(t);
      else if (t->op == divop && lv) t = Tree::distribute_right(t);
      return simplified(m, t);
    }
    case complexops:
      if (t->op == complexval) {
        Tree* a = t->left = vectorize(m, t->left);
        Tree* b = t->right = vectorize(m, t->right);
        if (a->op == vector && b->op == vector && a->nleaf == b->nleaf) {
          for (int k = 1; k <= a->nleaf; ++k)
            a->child(k) = complexify(m, binary(complexval, a->child(k), b->child(k)));
          b->nleaf = 0;
          Tree::free_node(b);
          t->left = t->right = nullptr;
          Tree::free_node(t);
          return a;
        }
      }
      return t;
    case vectorops:
      if (t->op >= vxcomp && t->op <= vzcomp) {
        t->left = tensorize(m, t->left);
        const int k = t->op - vxcomp + 1;
        if ((t->left->op == vector || t->left->op == tensor) && k <= t->left->nleaf)
          return keep(keep(t, 1), k);
      }
      return t;
    case weirdops:
      if (t->op == ifthen) {
        t->extra = vectorize(m, t->extra);
        t->left = vectorize(m, t->left);
        t->right = vectorize(m, t->right);
      }
      return t;
    case integrops:
    case derivops:
      return t;
    default:
      Tree::illegal_operator(t, simplifier_name);
  }
}

Tree* tensorize(Modifier& m, Tree* t) {
  if (!t) return t;
  switch (t->group) {
    case leafops:
      return t->op == param ? expand_param(m, t, tensor, tensorize) : t;
    case unops:
      t->left = tensorize(m, t->left);
      return negate_parts(t, tensor);
    case binops:
      t->left = tensorize(m, t->left);
      t->right = tensorize(m, t->right);
      if (t->op == addop || t->op == subop) return simplified(m, t);
      if (t->op == mulop && t->right->op == tensor) return Tree::distribute_left(t);
      if ((t->op == mulop || t->op == divop) && t->left->op == tensor)
        return Tree::distribute_right(t);
      return t;
    case weirdops:
      if (t->op == ifthen)
        for (int k = 1; k <= 3; ++k) t->child(k) = tensorize(m, t->child(k));
      return t;
    case integrops:
    case derivops:
    case vectorops:
      return t;
    default:
      Tree::illegal_operator(t, simplifier_name);
  }
}

Tree* complexify(Modifier& m, Tree* t) {
  if (!t) return t;
  switch (t->group) {
    case leafops:
      return t->op == param ? expand_param(m, t, complexval, complexify) : t;
    case unops:
      t->left = complexify(m, t->left);
      return negate_parts(t, complexval);
    case binops:
      t->left = complexify(m, t->left);
      t->right = complexify(m, t->right);
      return simplified(m, t);
    case complexops:
      if (t->op == complexval) {
        t->left = complexify(m, t->left);
        t->right = complexify(m, t->right);
        if ((t->left && t->left->op == complexval) || (t->right && t->right->op == complexval))
          Tree::illegal_operator(t, simplifier_name);
      }
      return t;
    case vectorops:
      if (t->op == vector)
        for (int k = 1; k <= t->nleaf; ++k) t->child(k) = complexify(m, t->child(k));
      return t;
    case weirdops:
      if (t->op == ifthen)
        for (int k = 1; k <= 3; ++k) t->child(k) = complexify(m, t->child(k));
      return t;
    case integrops:
    case derivops:
      return t;
    default:
      Tree::illegal_operator(t, simplifier_name);
  }
}

Tree* v_select(Modifier& m, Tree* node, uint8_t& flag) {
  Tree* u = node->left;
  if (u->op == nullvector || u->op == realzero) {
    Tree::make_constant(node, 0);
    flag = 1;
    return node;
  }
  node->left = u = vectorize(m, u);
  const int k = node->op - vxcomp + 1;
  if ((u->op == vector || u->op == tensor) && k <= u->nleaf) {
    flag = 1;
    return keep(keep(node, 1), k);
  }
  return node;
}

Tree* t_select(Modifier& m, Tree* node, uint8_t& flag) {
  Tree* u = node->left;
  if (u->op == nullvector || u->op == realzero) {
    Tree::make_constant(node, 0);
    flag = 1;
    return node;
  }
  node->left = u = tensorize(m, u);
  const int k = node->op - txxcomp;  // row k / 3, component k % 3
  if (u->op != tensor || k / 3 + 1 > u->nleaf) return node;
  Tree*& row = u->child(k / 3 + 1);
  row = vectorize(m, row);
  // A row of zeros has become the null vector: each of its components is 0.
  if (row->op == nullvector || row->op == realzero) {
    Tree::make_constant(node, 0);
    flag = 1;
    return node;
  }
  if (row->op != vector || k % 3 + 1 > row->nleaf) return node;
  Tree* component = Tree::copy_tree(row->child(k % 3 + 1));
  Free_Tree(&node);
  flag = 1;
  return component;
}

Tree* t_transpose(Modifier& m, Tree* node, uint8_t& flag) {
  Tree* u = node->left;
  if (u->op == nullvector || u->op == realzero) {
    Tree::make_constant(node, 0);
    flag = 1;
    return node;
  }
  node->left = u = tensorize(m, u);
  if (!square_tensor(u)) return node;
  transpose(u);
  flag = 1;
  return keep(node, 1);
}

Tree* vtdot(Modifier& m, Tree* v, Tree* t, bool transposed) {
  if (transposed) transpose(t);
  Tree* result = Tree::make(vector);
  result->where = t->where;
  for (int i = 1; i <= 3; ++i) {
    Tree* dot = binary(vdot, Tree::copy_tree(v), Tree::copy_tree(t->child(i)));
    dot->where = t->where;
    result->child(i) = m.expand_vecops(dot);
  }
  return result;
}

Tree* ttdot(Modifier& m, Tree* a, Tree* b) {
  transpose(b);
  Tree* result = Tree::make(tensor);
  result->where = b->where;
  for (int i = 1; i <= 3; ++i) {
    Tree* row = Tree::make(vector);
    for (int j = 1; j <= 3; ++j)
      row->child(j) = m.expand_vecops(
          binary(vdot, Tree::copy_tree(a->child(i)), Tree::copy_tree(b->child(j))));
    result->child(i) = row;
  }
  return result;
}

Tree* v_products(Modifier& m, Tree* node, uint8_t& flag) {
  Tree* l = node->left;
  Tree* r = node->right;
  const int op = node->op;
  for (int side : {1, 2}) {
    Tree* n = node->child(side);
    if (n->op != nullvector) continue;
    flag = 1;
    if (op == vdot) {
      Tree::make_constant(node, 0);
      return node;
    }
    return keep(node, side);
  }
  auto not_implemented = [&](const char* text) { Parse_Error(node, text); };
  if (l->op == tensor || r->op == tensor) {
    if (l->op == tensor && fill_tensor(m, l)) fill_vector(r);
    if (r->op == tensor && fill_tensor(m, r)) fill_vector(l);
  }
  if (l->op == tensor) {
    if (r->op == vector) {
      if (op != vdot) not_implemented("tensor <cross> vector is not implemented.");
      if (!square_tensor(l)) return node;
      Tree* result = vtdot(m, r, l, false);
      Free_Tree(&node);
      flag = 1;
      return result;
    }
    if (r->op == tensor) {
      if (op != vdot) not_implemented("tensor <cross> tensor is not implemented.");
      if (!square_tensor(l) || !square_tensor(r)) return node;
      Tree* result = ttdot(m, l, r);
      Free_Tree(&node);
      flag = 1;
      return result;
    }
    return node;
  }
  if (l->op == vector && r->op == tensor) {
    if (op != vdot) not_implemented("vector <cross> tensor is not implemented.");
    if (!square_tensor(r)) return node;
    Tree* result = vtdot(m, l, r, true);
    Free_Tree(&node);
    flag = 1;
    return result;
  }
  if (l->op != vector || r->op != vector || l->nleaf != r->nleaf) return node;
  const int n = l->nleaf;
  auto product = [&](Tree* a, Tree* b) {
    Tree* p = binary(mulop, a, b);
    p->where = node->where;
    return p;
  };
  auto plus = [&](Tree* a, Tree* b, int o) {
    Tree* s = binary(o, a, b);
    s->where = node->where;
    return s;
  };
  Tree *x1 = l->left, *y1 = l->right, *z1 = l->extra;
  Tree *x2 = r->left, *y2 = r->right, *z2 = r->extra;
  Tree* result = nullptr;
  if (op == vdot) {
    result = product(x1, x2);
    if (n >= 2) result = plus(product(y1, y2), result, addop);
    if (n == 3) result = plus(product(z1, z2), result, addop);
  } else if (op == vcross) {
    if (n < 2) return node;
    if (n == 2) {
      result = plus(product(x1, y2), product(y1, x2), subop);
    } else {
      using Tree_ = Tree;
      auto c = [](Tree_* t) { return Tree::copy_tree(t); };
      Tree* z = plus(product(x1, y2), product(y1, x2), subop);
      Tree* x = plus(product(c(y1), z2), product(c(z1), c(y2)), subop);
      Tree* y = plus(product(z1, c(x2)), product(c(x1), c(z2)), subop);
      result = Tree::make(x, y, z);
    }
  } else {  // vmul: the components multiplied
    for (int k = 1; k <= n; ++k) l->child(k) = product(l->child(k), r->child(k));
    r->nleaf = 0;
    Tree::free_node(r);
    node->left = node->right = nullptr;
    Tree::free_node(node);
    flag = 1;
    return l;  // the core's next pass simplifies the products
  }
  l->nleaf = r->nleaf = 0;
  Tree::free_node(l);
  Tree::free_node(r);
  node->left = node->right = nullptr;
  Tree::free_node(node);
  flag = 1;
  return result;  // the core's next pass simplifies it
}

}  // namespace Simplifier

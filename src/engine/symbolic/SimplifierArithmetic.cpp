// Simplifier rules of the arithmetic operators: negation, products, quotients, sums and
// differences. Each rewrites in place or returns a new root and sets the pass flag when it
// changed something. Operands are never sorted: the only moves are the ones each rule names.
#include <utility>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace Simplifier {

namespace {

// Null-tolerant. Matches realval only: a realzero node fails this test, so the rules check for
// that operator separately.
bool is_real(const Tree* t) { return t && t->op == realval; }
bool same(const Tree* a, const Tree* b) { return Tree::same_tree(a, b); }
bool is_sum(const Tree* t) { return t && (t->op == addop || t->op == subop); }
// The explicit forms that have children to work on. complex0 and nullvector are left out and get
// their own cases in the rules.
bool is_structure(const Tree* t) {
  return t && (t->op == complexval || t->op == vector || t->op == tensor);
}

Tree* changed(Tree* t, uint8_t& flag) {
  flag = 1;
  return t;
}

// Folds in place: the node itself becomes the constant, so the returned pointer equals the one
// passed in.
Tree* constant(Tree* node, double x, uint8_t& flag) {
  Tree::make_constant(node, x);
  return changed(node, flag);
}

Tree* negate(Tree* t) { return Tree::new_unop(t, negateop); }

Tree* binary(int op, Tree* a, Tree* b) {
  Tree* n = Tree::make(op);
  n->left = a;
  n->right = b;
  return n;
}

// The node's operand k replaces it; the rest is freed.
Tree* take(Tree* node, int k, uint8_t& flag) { return changed(keep(node, k), flag); }

// A Real Value factor of a product: its right operand first, then its left; null when none.
Tree* real_factor(Tree* product) {
  // Looks one level deep only. For 2*(x*3) it finds the 3, which the caller overwrites with 6 to
  // get x*6.
  if (!product || product->op != mulop) return nullptr;
  if (is_real(product->right)) return product->right;
  if (is_real(product->left)) return product->left;
  return nullptr;
}

// Complex Value (a, b) * Complex Value (c, d) = Complex Value (c*a - d*b, a*d + c*b).
Tree* complex_product(Tree* node, uint8_t& flag) {
  // The four parts are each needed twice: the originals go into the real part and copies into the
  // imaginary part, so no node ends up with two parents. With (1, 2)*(3, 4) the parts are 3*1 -
  // 4*2 = -5 and 1*4 + 3*2 = 10.
  Tree* x = node->left;
  Tree* y = node->right;
  Tree* a = x->left;
  Tree* b = x->right;
  Tree* c = y->left;
  Tree* d = y->right;
  Tree* re = binary(subop, binary(mulop, c, a), binary(mulop, d, b));
  Tree* im = binary(addop, binary(mulop, Tree::copy_tree(a), Tree::copy_tree(d)),
                    binary(mulop, Tree::copy_tree(c), Tree::copy_tree(b)));
  // The left operand is reused as the result, so the returned root differs from node.
  x->left = re;
  x->right = im;
  TextLoc loc = node->where.text_loc();
  loc.set_end(y->where.text_loc());
  x->where.set(loc);
  // c and d now live in the new real part. They must be unlinked before the tree free of y, or
  // they would be freed with it.
  y->left = y->right = nullptr;
  Free_Tree(&y);
  node->left = node->right = nullptr;
  Tree::free_node(node);
  return changed(x, flag);
}

// The outer product of two explicit vectors: tensor rows u(i) * v(j).
Tree* outer_product(Tree* node, uint8_t& flag) {
  // Always builds three rows of three entries. A vector with two components leaves the third row
  // or column null, and sums and differences accept such missing operands.
  Tree* l = node->left;
  Tree* r = node->right;
  Tree* t = Tree::make(tensor);
  for (int i = 1; i <= 3; ++i) {
    Tree* row = Tree::make(vector);
    for (int j = 1; j <= 3; ++j) {
      Tree* a = i <= l->nleaf ? l->child(i) : nullptr;
      Tree* b = j <= r->nleaf ? r->child(j) : nullptr;
      row->child(j) = a && b ? binary(mulop, Tree::copy_tree(a), Tree::copy_tree(b)) : nullptr;
    }
    t->child(i) = row;
  }
  TextLoc loc;
  loc.set_start(l->where.text_loc());
  loc.set_end(r->where.text_loc());
  t->where.set(loc);
  // The whole product can go, because each entry was built from copies.
  Free_Tree(&node);
  return changed(t, flag);
}

// Factoring of rule 6 of sums and differences: A*B op C*D.
Tree* factor_products(Tree* node, int op, uint8_t& flag) {
  Tree* l = node->left;
  Tree* r = node->right;
  // products distributes over sums when the product's rhsclass is Lamdex, so factoring such
  // operands here would work against it.
  if (l->rhsclass == Lamdex || r->rhsclass == Lamdex) return node;
  Tree *A = l->left, *B = l->right, *C = r->left, *D = r->right;
  // A coordinate is never pulled out, on either side: products distributes a coordinate factor
  // over a sum, and the two rules would undo each other forever in the fixed-point loop. With a
  // coordinate on the right, only a common left factor that is not itself a coordinate is taken
  // out.
  if (B->op == coordop) {
    if (A->op != coordop && same(A, C)) {
      // A * (B op D)
      Tree::free_node(r);
      Free_Tree(&C);
      // node becomes the inner sum and l, still a product with A on its left, becomes the new
      // root.
      Tree::set_op(node, op);
      node->left = B;
      node->right = D;
      l->right = node;
      return changed(l, flag);
    }
    return node;
  }
  if (same(B, D)) {
    // (A op C) * D
    Free_Tree(&B);
    // Here the roles are the other way round: l becomes the inner sum and node stays the root. 5*y
    // - 2*y turns into (5 - 2)*y, whose constants fold in a later pass.
    Tree::set_op(l, op);
    l->left = A;
    l->right = C;
    r->left = l;
    Tree::set_op(node, mulop);
    node->left = l;
    node->right = D;
    Tree::free_node(r);
    return changed(node, flag);
  }
  return node;
}

// Rule 7: A/B op C/D with B = D not a coordinate: (A op C) / D.
Tree* factor_quotients(Tree* node, int op, uint8_t& flag) {
  Tree* l = node->left;
  Tree* r = node->right;
  // A coordinate denominator is refused because quotients splits a sum over a coordinate into
  // separate quotients, which would undo this step. Otherwise 3/z + 4/z becomes (3 + 4)/z.
  if (l->right->op == coordop || !same(l->right, r->right)) return node;
  Tree* A = l->left;
  Tree* C = r->left;
  Tree* D = r->right;
  Free_Tree(&l->right);
  Tree::set_op(l, op);
  l->left = A;
  l->right = C;
  Tree::set_op(node, divop);
  node->left = l;
  node->right = D;
  Tree::free_node(r);
  return changed(node, flag);
}

// Componentwise op of two nodes with the same operator and child count (vectors, complex
// values, tensors): the left node keeps the results.
Tree* componentwise(Tree* node, int op, uint8_t& flag) {
  // The loop runs over the left node's child count, so callers with vectors or tensors compare the
  // counts first. (1, 2) - (3, 5) becomes (1 - 3, 2 - 5), and the components are folded later.
  Tree* l = node->left;
  Tree* r = node->right;
  for (int k = 1; k <= l->nleaf; ++k) {
    // node itself is recycled as the first component's operation, so callers must use the returned
    // l and not node.
    Tree* sum = k == 1 ? node : binary(op, nullptr, nullptr);
    if (k == 1) Tree::set_op(sum, op);
    if (k == 3) sum->where = node->where;
    sum->left = l->child(k);
    sum->right = r->child(k);
    l->child(k) = sum;
  }
  // The right operand's children now belong to the new component nodes. Zeroing the count before
  // the release detaches them from the old parent.
  r->nleaf = 0;
  Tree::free_node(r);
  return changed(l, flag);
}

}  // namespace

// Pushes a minus sign into its operand where that costs no extra node at this level. A plain sum
// falls to the default case, so -(a + b) keeps its sign outside.
Tree* negations(Modifier& m, Tree* node, uint8_t& flag) {
  Tree* u = node->left;
  switch (u->op) {
    case realzero: return constant(node, 0, flag);
    case realval:
      u->val = -u->val;
      return take(node, 1, flag);
    case negateop: return changed(keep(keep(node, 1), 1), flag);
    case subop:
      // -(a - b) is b - a, so swapping the operands absorbs the sign.
      std::swap(u->left, u->right);
      return take(node, 1, flag);
    case mulop:
      // One factor is enough to absorb the sign, and the right one is tried first: -(a*(b - c))
      // becomes a*(c - b). With no difference or negation among the two factors the sign stays
      // outside.
      for (int k : {2, 1}) {
        Tree*& f = u->child(k);
        if (f->op == subop || f->op == negateop) {
          // The recursive call always succeeds for these two operators, so its flag is dropped and
          // take reports the change. f is a reference into the product, which stores the new
          // factor in place.
          uint8_t inner = 0;
          f = negations(m, negate(f), inner);
          return take(node, 1, flag);
        }
      }
      return node;
    case complex0: case nullvector: return take(node, 1, flag);
    case complexval: case vector: case tensor:
      // The sign moves onto each component, and the new negations are simplified when the
      // components are visited.
      for (int k = 1; k <= u->nleaf; ++k) u->child(k) = negate(u->child(k));
      return take(node, 1, flag);
    default: return node;
  }
}

// Shared by products and quotients, since signs behave alike in both: two negations cancel, and a
// single one moves outside, so (-a)/b becomes -(a/b).
Tree* mult_signs(Modifier&, Tree* node, uint8_t& flag) {
  const bool l = node->left->op == negateop;
  const bool r = node->right->op == negateop;
  if (l && r) {
    node->left = keep(node->left, 1);
    node->right = keep(node->right, 1);
    return changed(node, flag);
  }
  if (l || r) {
    Tree*& side = l ? node->left : node->right;
    // The negation node is reused as the new root with node below it, so the caller has to
    // continue with the returned pointer.
    Tree* neg = side;
    side = neg->left;
    neg->left = node;
    return changed(neg, flag);
  }
  return node;
}

Tree* products(Modifier& m, Tree* node, uint8_t& flag) {
  flag = 0;
  uint8_t signs = 0;
  Tree* result = mult_signs(m, node, signs);
  // A sign change ends this pass. The remaining rules see the new tree in the next one.
  if (signs) return changed(result, flag);
  Tree* l = node->left;
  Tree* r = node->right;
  auto named = [](const Tree* t) { return t->op == param || t->op == stageparam || t->op == fargop; };
  // Products with such an operand get the sign rule and nothing else, not even folding with zero
  // or one.
  if (named(l) || named(r)) return node;
  if (node->rhsclass == Lamdex) {
    if (is_sum(l)) return changed(Tree::distribute_right(node), flag);
    if (is_sum(r)) return changed(Tree::distribute_left(node), flag);
  }
  if (l->op == realzero || r->op == realzero) return constant(node, 0, flag);
  if (l->op == nullvector) return take(node, 1, flag);
  if (r->op == nullvector) return take(node, 2, flag);
  if (is_real(l)) {
    const double c = l->val;
    if (is_real(r)) return constant(node, c * r->val, flag);
    if (c == 1) return take(node, 2, flag);
    if (c == -1) {
      Tree* other = keep(node, 2);
      return changed(negate(other), flag);
    }
    // 2*(3*x) becomes 6*x: the inner constant is updated and the outer product dropped.
    if (Tree* f = real_factor(r)) {
      f->val *= c;
      return take(node, 2, flag);
    }
    // A constant times an explicit structure goes into its parts: 2*(a, b) becomes (2*a, 2*b).
    if (is_structure(r)) return changed(Tree::distribute_left(node), flag);
  } else if (is_real(r)) {
    const double d = r->val;
    if (d == 1) return take(node, 1, flag);
    if (d == -1) return changed(negate(keep(node, 1)), flag);
    if (Tree* f = real_factor(l)) {
      f->val *= d;
      return take(node, 1, flag);
    }
    if (is_structure(l)) return changed(Tree::distribute_right(node), flag);
  }
  // Quotients absorb products.
  for (int side : {2, 1}) {
    // The right operand is tried first, and 3 - side picks the opposite one.
    Tree* q = node->child(side);
    Tree* other = node->child(3 - side);
    if (q->op != divop) continue;
    Tree* N = q->left;
    Tree* D = q->right;
    if (same(other, D)) {
      Free_Tree(&node->child(3 - side));
      // The numerator is the result, so it is detached before the quotient that held it is freed.
      q->left = nullptr;
      Free_Tree(&q);
      node->child(side) = nullptr;
      Tree::free_node(node);
      return changed(N, flag);
    }
    if ((D->op == square || D->op == intpower) && same(D->left, other)) {
      Free_Tree(&node->child(3 - side));
      // One power of the other factor cancels: x*(N/x^2) becomes N/x, and x*(N/x^5) becomes N/x^4.
      if (D->op == square) q->right = keep(D, 1);
      else D->index -= 1;
      node->child(side) = nullptr;
      Tree::free_node(node);
      return changed(q, flag);
    }
    // (L*N)/D or (N*R)/D: the product becomes the numerator.
    Tree::set_op(node, mulop);
    // node is reused as the numerator product, and the operand keeps its side: L*(N/D) becomes
    // (L*N)/D and (N/D)*R becomes (N*R)/D.
    if (side == 2) {
      node->right = N;
    } else {
      node->left = N;
    }
    q->left = node;
    return changed(q, flag);
  }
  for (int side : {1, 2}) {
    Tree* p = node->child(side);
    if (p->op == intpower && p->index < 0) {
      // a*x^-2 becomes a/x^2. When the power stood on the left, the swap below puts it in the
      // denominator.
      p->index = -p->index;
      Tree::set_op(node, divop);
      if (side == 1) std::swap(node->left, node->right);
      return changed(node, flag);
    }
  }
  // The counterpart of the coordinate test in factor_products: the two must change together.
  if (l->op == coordop && is_sum(r)) return changed(Tree::distribute_left(node), flag);
  if (r->op == coordop && (is_sum(l) || l->op == vector || l->op == tensor))
    return changed(Tree::distribute_right(node), flag);
  // A Real Value factor inside a product operand comes to the front.
  if (l->op == mulop && real_factor(l)) {
    // (2*x)*y and (x*2)*y both become 2*(x*y). With the constant outermost, an enclosing product
    // can find it through real_factor, which looks just one level down.
    Tree* A = l->left;
    Tree* B = l->right;
    if (is_real(A)) {
      l->left = B;
      l->right = r;
      node->left = A;
      node->right = l;
    } else {
      l->left = A;
      l->right = r;
      node->left = B;
      node->right = l;
    }
    return changed(node, flag);
  }
  if (r->op == mulop && real_factor(r)) {
    Tree* A = r->left;
    Tree* B = r->right;
    if (is_real(A)) {
      r->left = l;
      r->right = B;
      node->left = A;
    } else {
      r->left = A;
      r->right = l;
      node->left = B;
    }
    node->right = r;
    return changed(node, flag);
  }
  // Must precede the one-sided rules below, which would otherwise take a pair of vectors too.
  if (l->op == vector && r->op == vector) return outer_product(node, flag);
  if (l->op == vector || l->op == tensor) return changed(Tree::distribute_right(node), flag);
  if (r->op == vector || r->op == tensor) return changed(Tree::distribute_left(node), flag);
  // Comes after the vector and tensor rules, so those never become squares, but before the complex
  // ones: two equal explicit complex values turn into a square, not into expanded parts.
  if (same(l, r)) {
    Free_Tree(&node->right);
    Tree::set_op(node, square);
    return changed(node, flag);
  }
  if (r->op == complexval) {
    // Bringing the complex value to the left lets one distribution serve both orders. The swap
    // alone does not set the flag.
    std::swap(node->left, node->right);
    l = node->left;
    r = node->right;
    if (r->op == complexval) return complex_product(node, flag);
    if (r->valclass == Tree::Scalar) return changed(Tree::distribute_right(node), flag);
    return node;
  }
  if (l->op == complexval && r->valclass == Tree::Scalar)
    return changed(Tree::distribute_right(node), flag);
  return node;
}

// Removes one occurrence of factor from the product at node->left and reports whether it did. The
// product is replaced by its other operand, so factor must be a tree outside it, still owned by
// the caller.
bool left_cancel(Tree* node, const Tree* factor) {
  Tree* q = node->left;
  if (!q || q->op != mulop) return false;
  if (same(factor, q->left)) {
    node->left = keep(q, 2);
    return true;
  }
  if (same(factor, q->right)) {
    node->left = keep(q, 1);
    return true;
  }
  // Neither operand matched, so the search goes into a nested product, the left one by preference.
  // For ((a*b)*c)/b it finds b inside a*b and leaves a*c.
  if (q->left->op == mulop) return left_cancel(q, factor);
  if (q->right->op == mulop) return right_cancel(q, factor);
  return false;
}

// Mirror of left_cancel for the product at node->right. The two call each other, so a search can
// follow a path that turns left and right.
bool right_cancel(Tree* node, const Tree* factor) {
  Tree* q = node->right;
  if (!q || q->op != mulop) return false;
  if (same(factor, q->left)) {
    node->right = keep(q, 2);
    return true;
  }
  if (same(factor, q->right)) {
    node->right = keep(q, 1);
    return true;
  }
  if (q->left->op == mulop) return left_cancel(q, factor);
  if (q->right->op == mulop) return right_cancel(q, factor);
  return false;
}

Tree* quotients(Modifier& m, Tree* node, uint8_t& flag) {
  uint8_t signs = 0;
  Tree* result = mult_signs(m, node, signs);
  if (signs) return changed(result, flag);
  Tree* N = node->left;
  Tree* D = node->right;
  if (D->op == complexval) {
    // Multiplies above and below by the conjugate. The copy must be taken before D is rebuilt as
    // the sum of squares: 1/(3, 4) becomes 1*(3, -4)/(3^2 + 4^2), with a denominator of 25.
    Tree* conj = Tree::copy_tree(D);
    conj->right = negate(conj->right);
    node->left = binary(mulop, N, conj);
    Tree* a = D->left;
    Tree* b = D->right;
    Tree::set_op(D, addop);
    D->left = Tree::new_unop(a, square);
    D->right = Tree::new_unop(b, square);
    return changed(node, flag);
  }
  // Tested ahead of the denominator checks, so a zero numerator gives 0 without reaching the
  // divide error.
  if (N->op == realzero) return constant(node, 0, flag);
  if (is_real(N)) {
    const double c = N->val;
    if (is_real(D)) {
      const double d = D->val;
      // Denominators within 1e-300 of zero are not divided by. The result saturates instead, with
      // the denominator's sign: 5 over 0 gives 5e300, and 5 over -1e-301 gives -5e300.
      if (d > 1e-300 || d < -1e-300) return constant(node, c / d, flag);
      return constant(node, d >= 0 ? c * 1e300 : -c * 1e300, flag);
    }
    if (D->op == mulop) {
      if (is_real(D->left)) {
        // 6/(2*x) becomes 3/x.
        N->val = c / D->left->val;
        node->right = keep(D, 2);
        return changed(node, flag);
      }
      if (is_real(D->right)) {
        N->val = c / D->right->val;
        node->right = keep(D, 1);
        return changed(node, flag);
      }
      return node;
    }
    if (D->op == divop) {
      if (is_real(D->left)) {
        // 6/(2/x) becomes 3*x, which is why the operator changes as well.
        N->val = c / D->left->val;
        node->right = keep(D, 2);
        Tree::set_op(node, mulop);
        return changed(node, flag);
      }
      if (is_real(D->right)) {
        // 6/(x/2) becomes 12/x.
        N->val = c * D->right->val;
        node->right = keep(D, 1);
        return changed(node, flag);
      }
      return node;
    }
    return node;
  }
  if (N->op == mulop) {
    // On success the denominator has been cancelled from the numerator, so only the left operand
    // is kept. On failure the product numerator is left alone, and none of the rules below is
    // tried.
    if (left_cancel(node, D)) return take(node, 1, flag);
    return node;
  }
  if (N->op == complex0 || N->op == nullvector) return take(node, 1, flag);
  if (N->op == complexval) {
    if (D->valclass == Tree::Scalar) return changed(Tree::distribute_right(node), flag);
    return node;
  }
  if (N->op == vector || N->op == tensor) return changed(Tree::distribute_right(node), flag);
  if (D->op == realzero) Parse_Error(node, "DIVIDE BY ZERO!");
  if (is_real(D)) {
    if (D->val == 1) return take(node, 1, flag);
    // Has to stand before the reciprocal is formed below.
    if (D->val == 0) Parse_Error(node, "DIVIDE BY ZERO!");
    node->op = mulop;
    // x/4 becomes x*0.25, so that the constant can take part in the folding done by products.
    D->val = 1 / D->val;
    return changed(node, flag);
  }
  if (D->op == coordop) {
    if (is_sum(N)) return changed(Tree::distribute_right(node), flag);
    return node;
  }
  if (D->op == N->op && same(N, D)) return constant(node, 1, flag);
  // Compares pointers, not structure: a subref linked to this very numerator node counts as equal
  // to it.
  if (D->op == subref && D->left == N) return constant(node, 1, flag);
  return node;
}

Tree* sums(Modifier& m, Tree* node, uint8_t& flag) {
  Tree* l = node->left;
  Tree* r = node->right;
  // A missing operand counts as zero. These arise from components that outer_product left null,
  // and the flag is not set here.
  if (!l) return keep(node, 2);
  if (!r) return keep(node, 1);
  // (-a) + b becomes b - a. With two negations the result is (-b) - a, which differences then
  // turns into -(b + a).
  if (l->op == negateop) {
    Tree::set_op(node, subop);
    node->left = r;
    node->right = keep(l, 1);
    return changed(node, flag);
  }
  if (r->op == negateop) {
    Tree::set_op(node, subop);
    node->right = keep(r, 1);
    return changed(node, flag);
  }
  if (is_real(l) && is_real(r)) return constant(node, l->val + r->val, flag);
  if (l->op == realzero) return take(node, 2, flag);
  if (r->op == realzero) return take(node, 1, flag);
  const PDEData* p = m.problem;
  // Without a problem, factoring of products is on and factoring of quotients below is off.
  if ((!p || p->DOMULMUL) && l->op == mulop && r->op == mulop)
    return factor_products(node, addop, flag);
  if (p && p->DODIVDIV && l->op == divop && r->op == divop)
    return factor_quotients(node, addop, flag);
  if (l->op == complexval) {
    // The other operand is simplified first, because the choice below depends on its final
    // operator and valclass. Its root may change, so it is stored back.
    node->right = r = simplify(m, r, flag);
    if (r->op == complex0) return take(node, 1, flag);
    if (r->op == complexval) return componentwise(node, addop, flag);
    if (r->valclass == Tree::Scalar) {
      // A scalar joins the real part only: (a, b) + s becomes (a + s, b), with node reused as the
      // inner sum and the complex value as the root.
      node->left = l->left;
      node->right = r;
      l->left = node;
      return changed(l, flag);
    }
    return node;
  }
  if (r->op == complexval) {
    node->left = l = simplify(m, l, flag);
    if (l->op == complex0) return take(node, 2, flag);
    if (l->valclass == Tree::Scalar) {
      node->right = r->left;
      r->left = node;
      return changed(r, flag);
    }
    return node;
  }
  if (l->op == vector && r->op == vector) {
    // componentwise walks the left count alone and relies on this check.
    if (l->nleaf != r->nleaf) Parse_Error(node, "Incompatible vector dimensions");
    return componentwise(node, addop, flag);
  }
  if (l->op == nullvector && (r->op == nullvector || r->op == vector)) return take(node, 2, flag);
  if (r->op == nullvector && l->op == vector) return take(node, 1, flag);
  if (l->op == tensor) {
    // Gives the right operand a chance to become an explicit tensor. If it does not, the sum stays
    // as it is.
    if (r->op != tensor) node->right = r = tensorize(m, r);
    if (r->op != tensor) return node;
    if (l->nleaf != r->nleaf) Parse_Error(node, "Incompatible tensor dimensions");
    return componentwise(node, addop, flag);
  }
  return node;
}

Tree* differences(Modifier& m, Tree* node, uint8_t& flag) {
  Tree* l = node->left;
  Tree* r = node->right;
  // With a missing left operand, taken as zero, what remains is the negated right one.
  if (!l) return negate(keep(node, 2));
  if (!r) return keep(node, 1);
  if (is_real(l) && is_real(r)) return constant(node, l->val - r->val, flag);
  if (l->op == realzero) return changed(negate(keep(node, 2)), flag);
  if (r->op == realzero) return take(node, 1, flag);
  if (r->op == negateop) {
    // (-a) - (-b) becomes b - a, in one step and without a sign left outside.
    if (l->op == negateop) {
      Tree* a = keep(l, 1);
      Tree* b = keep(r, 1);
      node->left = b;
      node->right = a;
      return changed(node, flag);
    }
    Tree::set_op(node, addop);
    node->right = keep(r, 1);
    return changed(node, flag);
  }
  if (l->op == negateop) {
    // (-a) - b becomes -(a + b), with the old negation as the new root.
    Tree::set_op(node, addop);
    node->left = l->left;
    l->left = node;
    return changed(l, flag);
  }
  const PDEData* p = m.problem;
  if (l->op == r->op) {
    if (l->op == mulop) {
      if (!p || p->DOMULMUL) {
        // A separate flag tells whether factoring took place. If not, control must go on to the
        // equality test below, which sums has no need of.
        uint8_t factored = 0;
        Tree* result = factor_products(node, subop, factored);
        if (factored) return changed(result, flag);
      }
    } else if (l->op == divop) {
      if (p && p->DODIVDIV) {
        uint8_t factored = 0;
        Tree* result = factor_quotients(node, subop, factored);
        if (factored) return changed(result, flag);
      }
    } else if (l->op == complexval) {
      return componentwise(node, subop, flag);
    } else if (l->op == vector) {
      if (l->nleaf != r->nleaf) Exec_Error("Incompatible vector dimensions");
      return componentwise(node, subop, flag);
    } else if (l->op == tensor) {
      if (l->nleaf != r->nleaf) Parse_Error(node, "Incompatible tensor dimensions");
      return componentwise(node, subop, flag);
    }
    if (same(l, r)) return constant(node, 0, flag);
    return node;
  }
  if (l->op == subop) {
    if (same(l->left, r)) {
      // (a - b) - a leaves 0 - b, to be reduced in a later pass.
      Tree::make_constant(l->left, 0);
      return take(node, 1, flag);
    }
    return node;
  }
  if (r->op == subop) {
    // a - (a - b) is b: the first keep yields the inner difference, the second its right operand.
    if (same(l, r->left)) return changed(keep(keep(node, 2), 2), flag);
    return node;
  }
  if (r->op == subref && r->left == l) return constant(node, 0, flag);
  if (l->op == complexval) {
    node->right = r = simplify(m, r, flag);
    if (r->op == complex0) return take(node, 1, flag);
    if (r->op == complexval) return componentwise(node, subop, flag);
    if (r->valclass == Tree::Scalar) {
      node->left = l->left;
      l->left = node;
      return changed(l, flag);
    }
    return node;
  }
  if (r->op == complexval) {
    node->left = l = simplify(m, l, flag);
    if (l->op == complex0) {
      Tree* c = keep(node, 2);
      // Zero minus a complex value negates both parts.
      c->left = negate(c->left);
      c->right = negate(c->right);
      return changed(c, flag);
    }
    if (l->valclass == Tree::Scalar) {
      // The scalar meets the real part, and the imaginary part only changes sign: 5 - (2, 3)
      // becomes (5 - 2, -3).
      node->right = r->left;
      r->left = node;
      r->right = negate(r->right);
      return changed(r, flag);
    }
    return node;
  }
  if (l->op == vector && r->op == nullvector) return take(node, 1, flag);
  if (l->op == nullvector && r->op == vector) {
    Tree* v = keep(node, 2);
    // A null vector minus v is v with each component negated, so no subtraction nodes are built.
    for (int k = 1; k <= v->nleaf; ++k) v->child(k) = negate(v->child(k));
    return changed(v, flag);
  }
  return node;
}

}  // namespace Simplifier

// Segregation by class: an equation taken apart into the terms that depend on the variables
// and the rest (200), the terms with a time derivative and the rest (201), and the terms of
// space order 2, 1 and 0 (202); and the upwind split of terms by the coordinate of their
// first derivative (203). A segregation node stands for the sum of its children and stays
// at the top of the tree: wherever one would land inside a product, quotient or function it
// is collapsed or distributed. The rewrites reuse the nodes in place.
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "symbolic/Modifier.h"

using namespace treeop;

namespace {

constexpr const char* analyzer = "Expression Analyzer";

// Depth bookkeeping of one recursive call.
struct Depth {
  int& d;
  explicit Depth(int& depth) : d(depth) { ++d; }
  ~Depth() { --d; }
};

Tree* negated(Tree* t) { return Tree::new_unop(t, negateop); }

// Special operators a segregation leaves whole; any other one cannot be placed.
bool kept_special(int op) {
  switch (op) {
    case ifthen: case swageif: case rampif: case floorop: case ceilop: case pointval:
    case nodexyz: case sumop: case evalop:
      return true;
    default:
      return false;
  }
}

// The walk every segregation shares: by operator group, each kind supplying its rules.
template <class Kind>
Tree* segregate_walk(Kind& kind, Modifier& m, Tree* node) {
  if (!node) return node;
  Depth depth(m.depth);
  switch (node->group) {
    case leafops:
      return node;
    case unops:
      if (node->op == negateop) return kind.negate(node);
      kind.collapse(node->left);
      return node;
    case binops:
      switch (node->op) {
        case addop: case subop: return kind.sum(node);
        case mulop: return kind.product(node);
        case divop: return kind.quotient(node);
        default: return kind.other_binary(node);
      }
    case integrops:
      return kind.integral(node);
    case derivops:
      return kind.derivative(node);
    case complexops:
      return kind.complex(node);
    case vectorops:
      return node;
    case weirdops:
      if (kept_special(node->op)) return node;
      [[fallthrough]];
    default:
      Tree::illegal_operator(node, analyzer);
  }
}

// The two-part segregations (200 by variable dependence, 201 by time derivative).
class TwoPart {
public:
  TwoPart(Modifier& m, int kind) : m_(m), kind_(kind) {}

  bool split(const Tree* t) const { return t && t->op == kind_; }
  bool marked(const Tree* t) const {
    if (!t) return false;
    return kind_ == kkkrhs ? t->rhsclass == Varex : t->Torder != 0;
  }
  void collapse(Tree* t) const {
    if (split(t)) Tree::set_op(t, addop);
  }

  Tree* walk(Tree* node) { return segregate_walk(*this, m_, node); }
  Tree* other_binary(Tree* node) {
    collapse(node->left);
    collapse(node->right);
    return node;
  }
  Tree* integral(Tree* node) {
    if (kind_ == kkkrhs) return operand_rule(node);
    Tree::illegal_operator(node, analyzer);
  }
  Tree* derivative(Tree* node) { return kind_ == kkktime ? operand_rule(node) : node; }
  Tree* complex(Tree* node) { return kind_ == kkktime ? complex_rule(node) : node; }

  // Rule N: -(A, B) becomes (-A, -B).
  Tree* negate(Tree* node) {
    node->left = walk(node->left);
    Tree* s = node->left;
    if (!split(s)) return node;
    node->left = s->left;
    s->left = node;
    s->right = negated(s->right);
    return s;
  }

  // Rule I: op(A, B) becomes (op(A), op(B)); the new node copies the derivative tags.
  Tree* operand_rule(Tree* node) {
    node->left = walk(node->left);
    Tree* s = node->left;
    if (!split(s)) return node;
    Tree* second = Tree::new_unop(s->right, node->op);
    second->dc1 = node->dc1;
    second->dc2 = node->dc2;
    second->dc3 = node->dc3;
    second->du1 = node->du1;
    node->left = s->left;
    s->left = node;
    s->right = second;
    return s;
  }

  // Rule S: sums and differences.
  Tree* sum(Tree* node) {
    Tree* x = node->left = walk(node->left);
    Tree* y = node->right = walk(node->right);
    const int op = node->op;
    const bool minus = op == subop;
    if (split(x) && split(y)) {
      Tree* a1 = x->left;
      Tree* b1 = x->right;
      Tree* a2 = y->left;
      Tree* b2 = y->right;
      Tree::set_op(x, op);
      x->left = a1;
      x->right = a2;
      Tree::set_op(y, op);
      y->left = b1;
      y->right = b2;
      Tree::set_op(node, kind_);
      return node;
    }
    if (split(x)) {
      const int part = marked(y) ? 1 : 2;
      node->left = x->child(part);
      x->child(part) = node;
      return x;
    }
    if (split(y)) {
      if (marked(x)) {
        node->left = x;
        node->right = y->left;
        y->left = node;
        if (minus) y->right = negated(y->right);
      } else {
        node->left = x;
        node->right = y->right;
        y->right = node;
        if (minus) y->left = negated(y->left);
      }
      return y;
    }
    if (marked(x) && !marked(y)) {
      if (minus) node->right = negated(y);
      Tree::set_op(node, kind_);
    } else if (!marked(x) && marked(y)) {
      node->left = minus ? negated(y) : y;
      node->right = x;
      Tree::set_op(node, kind_);
    }
    return node;
  }

  // Rule M: products.
  Tree* product(Tree* node) {
    Tree* x = node->left = walk(node->left);
    Tree* y = node->right = walk(node->right);
    if (split(x)) {
      if (marked(y)) {
        collapse(x);
        collapse(y);
        return node;
      }
      return Tree::distribute_right(node);
    }
    if (!marked(x)) return split(y) ? Tree::distribute_left(node) : node;
    collapse(y);
    return node;
  }

  // Rule D: quotients.
  Tree* quotient(Tree* node) {
    Tree* x = node->left = walk(node->left);
    Tree* y = node->right = walk(node->right);
    if (!split(x) || marked(y)) {
      collapse(x);
      collapse(y);
      return node;
    }
    collapse(y);
    return Tree::distribute_right(node);
  }

  // Rule C (time kind): complex operators.
  Tree* complex_rule(Tree* node) {
    switch (node->op) {
      case complex0:
        return node;
      case complexval:
        return complex_value(node);
      case cexpop2: case cargop2: case clog2: case cabs2: case csqrtop2:
        Tree::illegal_operator(node, "Invalid Complex segregation");
      case realpart:
      case imagpart: {
        node->left = walk(node->left);
        Tree* s = node->left;
        if (!split(s)) return node;
        const int op = node->op;
        Tree* kept = Tree::take_child(node, 1);
        kept->left = Tree::new_unop(kept->left, op);
        kept->right = Tree::new_unop(kept->right, op);
        return kept;
      }
      default:
        // A split operand inside Cexp, Carg, Conj, Clog, Cabs or Csqrt cannot be taken apart:
        // it is summed again so no segregation node is left inside the function.
        node->left = walk(node->left);
        collapse(node->left);
        return node;
    }
  }

  // Complex(x, y) by parts: (complex(Ax, Ay), complex(Bx, By)), an absent part being 0.
  Tree* complex_value(Tree* node) {
    Tree* x = node->left = walk(node->left);
    Tree* y = node->right = walk(node->right);
    if (!split(x) && !split(y)) return node;
    auto parts = [&](Tree* t, Tree*& a, Tree*& b) {
      if (split(t)) {
        a = t->left;
        b = t->right;
        Tree::free_node(t);
      } else if (marked(t)) {
        a = t;
        b = nullptr;
      } else {
        a = nullptr;
        b = t;
      }
      if (!a) a = Tree::make(realzero);
      if (!b) b = Tree::make(realzero);
    };
    Tree *ax, *bx, *ay, *by;
    parts(x, ax, bx);
    parts(y, ay, by);
    Tree* second = Tree::new_unop(bx, complexval);
    second->right = by;
    node->left = ax;
    node->right = ay;
    Tree* s = Tree::new_unop(node, kind_);
    s->right = second;
    return s;
  }

private:
  Modifier& m_;
  const int kind_;
};

// The order segregation (202): slots by space order 2, 1, 0.
class ThreePart {
public:
  explicit ThreePart(Modifier& m) : m_(m) {}

  static bool split(const Tree* t) { return t && t->op == kkkord; }
  // Slot of a plain term: order 2 (and above) to 1, order 1 to 2, order 0 to 3.
  static int slot(const Tree* t) {
    const int order = t ? t->Xorder : 0;
    return order >= 2 ? 1 : order == 1 ? 2 : 3;
  }
  void collapse(Tree* t) {
    if (split(t)) m_.collapse_order(t);
  }

  Tree* walk(Tree* node) { return segregate_walk(*this, m_, node); }
  Tree* other_binary(Tree* node) { return node; }
  Tree* integral(Tree* node) { Tree::illegal_operator(node, analyzer); }
  Tree* derivative(Tree* node) { return node; }
  Tree* complex(Tree* node) { return node; }
  Tree* sum(Tree* node) { return m_.segregate_xorder_addop(node); }

  // Rule N3: each of the three parts is negated.
  Tree* negate(Tree* node) {
    node->left = walk(node->left);
    if (!split(node->left)) return node;
    Tree* s = Tree::take_child(node, 1);
    for (int k = 1; k <= 3; ++k) s->child(k) = negated(s->child(k));
    return s;
  }

  // Rule S3 (after a difference became x + (-y)).
  Tree* sum_parts(Tree* node) {
    Tree* x = node->left = walk(node->left);
    Tree* y = node->right = walk(node->right);
    if (split(x) && split(y)) {
      Tree* c = Tree::make(addop);
      c->where = node->where;
      c->left = x->extra;
      c->right = y->extra;
      Tree* a2 = y->left;
      Tree* b1 = x->right;
      Tree::set_op(x, addop);
      x->right = a2;
      x->extra = nullptr;
      Tree::set_op(y, addop);
      y->left = b1;
      y->extra = nullptr;
      Tree::set_op(node, kkkord);
      node->left = x;
      node->right = y;
      node->extra = c;
      return node;
    }
    if (split(x)) {
      const int k = slot(y);
      node->left = x->child(k);
      x->child(k) = node;
      return x;
    }
    if (split(y)) {
      const int k = slot(x);
      node->right = y->child(k);
      y->child(k) = node;
      return y;
    }
    if (slot(x) == slot(y)) return node;
    Tree::set_op(node, kkkord);
    node->left = node->right = node->extra = nullptr;
    node->child(slot(x)) = x;
    node->child(slot(y)) = y;
    return node;
  }

  // Rule M3.
  Tree* product(Tree* node) {
    Tree* x = node->left = walk(node->left);
    Tree* y = node->right = walk(node->right);
    if (split(x)) {
      if (y && y->Xorder == 0 && !split(y)) return Tree::distribute_right(node);
      collapse(x);
      collapse(y);
      return node;
    }
    if (x && x->Xorder == 0) return split(y) ? Tree::distribute_left(node) : node;
    collapse(y);
    return node;
  }

  // Rule D3.
  Tree* quotient(Tree* node) {
    Tree* x = node->left = walk(node->left);
    node->right = walk(node->right);
    collapse(node->right);
    return split(x) ? Tree::distribute_right(node) : node;
  }

private:
  Modifier& m_;
};

}  // namespace

Tree* Modifier::segregate_rhs(Tree* tree) {
  TRACE_ROUTINE_AT(owner, "Modifier::segregate_rhs");
  return TwoPart(*this, kkkrhs).walk(tree);
}

Tree* Modifier::segregate_torder(Tree* tree) {
  TRACE_ROUTINE_AT(owner, "Modifier::segregate_torder");
  return TwoPart(*this, kkktime).walk(tree);
}

Tree* Modifier::segregate_xorder(Tree* tree) {
  TRACE_ROUTINE_AT(owner, "Modifier::segregate_xorder");
  return ThreePart(*this).walk(tree);
}

Tree* Modifier::segregate_rhs_addop(Tree* sum) { return TwoPart(*this, kkkrhs).sum(sum); }

Tree* Modifier::segregate_torder_addop(Tree* sum) { return TwoPart(*this, kkktime).sum(sum); }

Tree* Modifier::segregate_xorder_addop(Tree* sum) {
  if (sum->op == subop) {
    sum->right = Tree::new_unop(sum->right, negateop);
    Tree::set_op(sum, addop);
  }
  return ThreePart(*this).sum_parts(sum);
}

Tree* Modifier::collapse_order(Tree* node) {
  Tree* first = Tree::make(addop);
  first->left = node->left;
  first->right = node->right;
  if (node->left) {
    first->rhsclass = node->left->rhsclass;
    first->valclass = node->left->valclass;
    first->Xorder = node->left->Xorder;
    first->Torder = node->left->Torder;
    first->where = node->left->where;
  }
  Tree* third = node->extra;
  Tree::set_op(node, addop);
  node->left = first;
  node->right = third;
  node->extra = nullptr;
  return node;
}

void Modifier::segregate_coord(Tree* term, Tree* accumulator, int variable, bool negated) {
  if (!term) return;
  switch (term->op) {
    case negateop:
      segregate_coord(term->left, accumulator, variable, !negated);
      Tree::free_node(term);
      return;
    case addop:
    case subop:
      segregate_coord(term->left, accumulator, variable, negated);
      segregate_coord(term->right, accumulator, variable, term->op == subop ? !negated : negated);
      Tree::free_node(term);
      return;
    default:
      break;
  }
  const int coordinate =
      term->op == deriv ? term->dc1 : Tree::derivative_factor(term, variable)->dc1;
  if (coordinate < 1 || coordinate > 3) {
    // Nothing carries this term: it is dropped rather than leaked.
    Free_Tree(&term);
    return;
  }
  Tree* slot = Tree::make(negated ? subop : addop);
  slot->left = accumulator->child(coordinate);
  slot->right = term;
  accumulator->child(coordinate) = slot;
}
